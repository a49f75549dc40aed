// Rocks: the texture with a pulsing glow around a centre; near-black texels are cut out.
precision highp float;

in vec4 Position;
in vec3 Normal;
in vec2 FragTexcoord;
in vec2 VPosition;

#include <lights>
#include <material>
#include <phong_model>

uniform float heartbeatTime;
uniform float heartbeatHue;
uniform float heartbeatSpeed;
uniform float heartbeatSize;
uniform vec2 heartbeatCenter;

out vec4 FragColor;

const float PI = 3.1415926535897932384626433832795;

void main() {
    vec2 p = vec2(FragTexcoord.x, 1.0 - FragTexcoord.y);
    vec2 q = VPosition;
    float a = mod(heartbeatTime * heartbeatSpeed, 4.0 * PI);
    float beat = a < 2.0 * PI ? 1.0 : 0.0;
    // Swells and shrinks twice in the first half of each cycle, rests in the second.
    float ring = abs(sin(a) / 1.5) * beat;
    float glow = pow(0.001, (distance(q, heartbeatCenter) - ring) * 0.6);
    float c = heartbeatSize * glow;
    vec4 t = texture(MatTexture[0], p);

    // Hues between the red and the white mode have no glow of their own.
    vec4 result = t;
    if (heartbeatHue < 0.34) {
        result = vec4(c, 0.0, 0.0, 1.0) + t;
    } else if (heartbeatHue > 0.9) {
        float w = pow(1.0 - exp(-c), 1.0 / 3.0);
        result = vec4(w, w, w, 1.0) + t / 2.0;
    }
    if (all(lessThan(t.rgb, vec3(0.01)))) {
        result.a = 0.0;
    }
    FragColor = heartbeatTime < 0.001 ? t : result;
}
