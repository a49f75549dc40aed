#version 330 core
// Full-screen pass: the quad comes already in clip space. What the pass
// takes from the time alone is worked out here, once per corner rather
// than once per pixel.
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aColors;
layout(location = 2) in vec2 aTexCoords;

uniform float ppTime;

out vec2 TexCoords;
flat out vec3 Lens;      // the lens strength of red, green and blue
flat out float Flicker;  // the whole picture's flicker, before its 0.0003

void main() {
    TexCoords = aTexCoords;
    float k = -0.4;
    Lens = vec3(k + 0.002 * sin(7.0 * ppTime) + 0.04, k + 0.002 * sin(5.0 * ppTime),
                k + 0.002 * sin(3.0 * ppTime) - 0.04);
    Flicker = sin(110.0 * ppTime);
    gl_Position = vec4(aPos, 1.0);
}
