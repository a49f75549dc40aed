// Warp plane: roaming stars, a noise tunnel, a white flash, then an endless
// fractal star field. Nearly black fragments are transparent.
// The star field keeps its additions apart with "precise"; a GL without it
// may merge them and round the sums a little otherwise.
#extension GL_ARB_gpu_shader5 : enable
#ifndef GL_ARB_gpu_shader5
#define precise
#endif
precision highp float;

in vec4 Position;
in vec3 Normal;
in vec2 FragTexcoord;
in vec2 VPosition;

#include <lights>
#include <material>
#include <phong_model>

uniform float warpTime;
uniform float warpFade;

out vec4 FragColor;

const float PI = 3.14159265;
const float ATAN5 = 1.37340076695;  // atan(5): jump's curve spans -5..5
const vec3 WHITE = vec3(1.0);
const vec3 FLASH = vec3(0.9, 0.95, 1.0);

vec2 polar(vec2 v) {
    return vec2(atan(v.y, v.x), length(v));
}

vec3 hash33(vec3 p) {
    p = fract(p * vec3(0.1031, 0.11369, 0.13787));
    p += dot(p, p.yxz + 19.19);
    return -1.0 + 2.0 * fract(vec3((p.x + p.y) * p.z, (p.x + p.z) * p.y, (p.y + p.z) * p.x));
}

// 3D simplex noise.
float noise(vec3 p) {
    const float K1 = 0.333333333;
    const float K2 = 0.166666667;
    vec3 i = floor(p + (p.x + p.y + p.z) * K1);
    vec3 d0 = p - (i - (i.x + i.y + i.z) * K2);
    vec3 e = step(vec3(0.0), d0 - d0.yzx);
    vec3 i1 = e * (1.0 - e.zxy);
    vec3 i2 = 1.0 - e.zxy * (1.0 - e);
    vec3 d1 = d0 - i1 + K2;
    vec3 d2 = d0 - i2 + 2.0 * K2;
    vec3 d3 = d0 - 1.0 + 3.0 * K2;
    vec4 h = max(0.6 - vec4(dot(d0, d0), dot(d1, d1), dot(d2, d2), dot(d3, d3)), 0.0);
    vec4 n = h * h * h * h *
             vec4(dot(d0, hash33(i)), dot(d1, hash33(i + i1)), dot(d2, hash33(i + i2)), dot(d3, hash33(i + 1.0)));
    return 31.316 * (n.x + n.y + n.z + n.w);
}

float linear(float lo, float hi, float v) {
    return clamp((v - lo) / (hi - lo), 0.0, 1.0);
}

// An S-curve from lo to the midpoint, a straight line (unclamped) after it.
float jump(float lo, float hi, float v) {
    float u = 10.0 * (v - lo) / (hi - lo) - 5.0;
    if (2.0 * v < hi + lo) {
        return clamp(atan(u) / (2.0 * ATAN5) + 0.5, 0.0, 1.0);
    }
    return u / (2.0 * ATAN5) + 0.5;
}

// Stars, tunnel and flash, up to t = 4.5.
vec3 warpIn(vec2 coord, float t) {
    vec3 col = vec3(0.0);
    vec2 ad = polar(coord * 0.2);
    float a = ad.x;
    float d = ad.y;
    if (t < 3.5) {
        float r = d / (1.0 + 0.042 * t);
        float w = smoothstep(0.7, 1.0, noise(vec3(60.0 * a, 50.0 * r, 0.0))) * (1.0 - smoothstep(2.8, 3.5, t));
        col = mix(col, WHITE, w);
    }
    if (t >= 2.8 && t < 4.5) {
        float blue = 1.0 - smoothstep(2.8, 5.0, t);
        float whiteT = 1.0 - 0.6 * smoothstep(3.0, 5.0, t);
        float r = d / (1.0 + 0.15 * linear(0.0, 3.5, t)) * 40.0 / (3.0 + 20.0 * jump(2.8, 6.0, 0.5 * pow(t, 1.5)));
        float n = noise(vec3(40.0 * a, r, 0.0));
        float e = smoothstep(2.8, 3.5, t);
        col = mix(col, vec3(0.5, 0.7, 1.0), e * smoothstep(0.4 * blue, blue, n));
        col = mix(col, WHITE, e * smoothstep(0.7 * whiteT, whiteT, n));
        col = mix(col, vec3(0.0), smoothstep(2.8, 3.4, t) * (1.0 - d));  // dark centre
    }
    if (t > 4.2 && t < 4.5) {
        col = mix(col, FLASH, smoothstep(4.2, 4.5, t));
    }
    return col;
}

// One fold of the star field's fractal.
vec3 fold(vec3 p) {
    return abs(2.04 * p) / dot(p, p) - 0.75;
}

// The star field after t = 4.5, emerging from the flash. It reads the
// fragment's own position only, so all samples of a fragment agree.
vec3 starField(float t) {
    vec3 col = vec3(0.0);
    float T = (t + 29.0) * 60.0;
    precise float s = 0.0;
    float v = 0.0;
    vec2 w = VPosition * 0.2;
    float k = T * 0.005;
    w = vec2(w.x * cos(k) + w.y * sin(1.5 * k), -w.x * sin(1.5 * k) + w.y * cos(k));
    vec3 start = vec3(0.25, 0.25 + 0.1 * sin(0.001 * T), 0.0008 * T);
    vec3 tint = vec3(0.8 + cos(t), 1.1 + sin(t), 0.7 + cos(t));
    // The 100 points four at a time, so that their chains of folds overlap;
    // they are summed one after another as before. Each s is the previous
    // plus 0.01, rounded each time (precise: the additions are not merged).
    // A point of weight 0 adds nothing and is not folded; the weight falls
    // with s, so a group whose first weight is 0 has no other.
    for (int r = 0; r < 100; r += 4) {
        precise float sr[4];
        sr[0] = s;
        sr[1] = sr[0] + 0.01;
        sr[2] = sr[1] + 0.01;
        sr[3] = sr[2] + 0.01;
        s = sr[3] + 0.01;
        float weight[4];
        vec3 p[4];
        for (int j = 0; j < 4; j++) {
            weight[j] = smoothstep(0.0, 0.5, 0.9 - sr[j]);
            p[j] = start + sr[j] * vec3(w, 0.143);
            p[j].z = mod(p[j].z, 2.0);
        }
        if (weight[0] > 0.0) {
            for (int i = 0; i < 10; i++) {
                p[0] = fold(p[0]);
                p[1] = fold(p[1]);
                p[2] = fold(p[2]);
                p[3] = fold(p[3]);
            }
        }
        for (int j = 0; j < 4; j++) {
            if (weight[j] > 0.0) {
                v += length(p[j] * p[j]) * weight[j] * 0.002;
            }
            col += vec3(v * tint.x, tint.y - 0.5 * sr[j], tint.z + 0.5 * v) * v * 0.013;
        }
    }
    return mix(FLASH, col, smoothstep(4.5, 5.0, t));
}

void main() {
    float t = warpTime;
    vec3 avg;
    if (t > 4.5) {
        avg = starField(t);  // the four samples would be identical: computed once
    } else {
        // At exactly 4.5 neither the flash nor the star field runs.
        vec2 c = 2.0 * VPosition;
        avg = (warpIn(c, t) + warpIn(c + vec2(0.0, 1.0), t) + warpIn(c + vec2(1.0, 0.0), t) +
               warpIn(c + vec2(1.0, 1.0), t)) / 4.0;
    }
    avg *= warpFade;
    FragColor = all(lessThan(avg, vec3(0.005))) ? vec4(0.0) : vec4(avg, 1.0);
}
