// Glow bars: the texture plus a 9 x 9 box blur whose spread and strength breathe with time.
precision highp float;

in vec4 Position;
in vec3 Normal;
in vec2 FragTexcoord;
in vec2 VPosition;

#include <lights>
#include <material>
#include <phong_model>

uniform float bloomTime;

out vec4 FragColor;

void main() {
    float spread = (1.0 + sin(bloomTime)) * 0.4;
    float intensity = (1.0 + sin(bloomTime)) * 1.5;
    ivec2 size = textureSize(MatTexture[0], 0);
    vec2 p = FragTexcoord;
    float u = p.x * float(size.x);
    vec4 sum = vec4(0.0);
    for (int n = 0; n < 9; n++) {
        float v = p.y * float(size.y) + spread * float(n - 4);
        vec4 row = vec4(0.0);
        for (int k = -4; k <= 4; k++) {
            // ivec2() truncates toward zero; fetches past the border are
            // undefined in GL, so they read the nearest edge texel instead.
            ivec2 at = clamp(ivec2(u + float(k) * spread, v), ivec2(0), size - 1);
            row += texelFetch(MatTexture[0], at, 0);
        }
        sum += row / 9.0;
    }
    FragColor = texture(MatTexture[0], p) + (sum / 9.0) * intensity;
}
