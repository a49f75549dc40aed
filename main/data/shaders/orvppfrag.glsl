#version 330 core
// Full-screen pass: a plain copy for the first nine seconds, then lens
// distortion with colour fringes, film grain and scan lines.
in vec2 TexCoords;
flat in vec3 Lens;
flat in float Flicker;

uniform sampler2D screenTexture;
uniform float ppTime;
uniform float ppYres;

out vec4 FragColor;

vec2 bend(vec2 uv, float k) {
    vec2 c = uv - 0.5;
    return c * (1.0 + dot(c, c) * k) + 0.5;
}

float random(vec2 v) {
    return fract(sin(dot(v, vec2(12.9898, 78.233))) * 43758.5453123);
}

void main() {
    vec2 uv = TexCoords;
    if (ppTime <= 9.0) {
        FragColor = vec4(texture(screenTexture, uv).rgb, 1.0);
        return;
    }
    vec3 colour;
    colour.r = texture(screenTexture, bend(uv, Lens.r)).r;
    colour.g = texture(screenTexture, bend(uv, Lens.g)).g;
    colour.b = texture(screenTexture, bend(uv, Lens.b)).b;

    float x = (uv.x + 4.0) * (uv.y + 4.0) * (10.0 * ppTime);
    float grain = (mod((mod(x, 13.0) + 1.0) * (mod(x, 123.0) + 1.0), 0.01) - 0.005) * 16.0;
    colour *= 1.0 - grain;

    float n = ppYres * 1.3;
    vec2 s = vec2(sin(TexCoords.y * n), cos(TexCoords.y * n));
    colour += colour * vec3(s.x, s.y, s.x) * 0.3;
    colour += colour * random(TexCoords * ppTime) * 0.2;
    colour += colour * Flicker * 0.0003;
    FragColor = vec4(colour, 1.0);
}
