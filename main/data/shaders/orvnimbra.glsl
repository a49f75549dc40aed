// The triangle: a picture chosen by the timeline's scene (black, nested
// impossible triangles, a ray-marched Sierpinski tetrahedron, a flight through
// repeated glowing triangles), lit by the scene's lights so that they fade it.
precision highp float;

in vec4 Position;
in vec3 Normal;
in vec2 FragTexcoord;
in vec2 VPosition;

#include <lights>
#include <material>
#include <phong_model>

uniform float nimbraTime;       // seconds since the run started
uniform float nimbraScene;      // the timeline's scene number
uniform float nimbraSceneTime;  // seconds since the scene started

out vec4 FragColor;

const float PI = 3.14159265359;
const float TAU = 6.2831;  // the Penrose geometry's own rounding of 2 pi

const int INTRO = 0;
const int DARKNESS = 1;
const int FADEIN = 2;
const int RIP = 3;
const int TRANSIT_GLOW = 4;
const int GLOW = 5;
const int PENROSE = 6;
const int LANDS = 7;
const int TRANSIT_FRACTAL = 8;
const int FRACTAL = 9;
const int SCROLLER = 10;
const int TRANSIT_EGGS = 11;
const int EGGS = 12;
const int INFINITY = 13;
const int LIFTOFF = 14;
const int TRANSIT_WARP = 15;
const int WARP = 16;
const int CREDS = 17;
const int FADEOUT = 18;
const int THEEND = 19;

vec2 rot(vec2 v, float a) {
    float c = cos(a);
    float s = sin(a);
    return vec2(v.x * c - v.y * s, v.x * s + v.y * c);
}

float cross2(vec2 a, vec2 b) {
    return a.x * b.y - a.y * b.x;
}

// Squared distance from v to the segment from the origin along e; a
// degenerate segment is its start point.
float segment2(vec2 v, vec2 e) {
    vec2 q = v - e * clamp(dot(v, e) / max(dot(e, e), 1e-12), 0.0, 1.0);
    return dot(q, q);
}

// Signed distance to a triangle: negative inside.
float sdTri(vec2 p, vec2 p0, vec2 p1, vec2 p2) {
    vec2 e0 = p1 - p0;
    vec2 e1 = p2 - p1;
    vec2 e2 = p0 - p2;
    float d = sqrt(min(min(segment2(p - p0, e0), segment2(p - p1, e1)), segment2(p - p2, e2)));
    float o = sign(cross2(e0, p2 - p0));
    bool inside = o != 0.0 && o * cross2(e0, p - p0) >= 0.0 && o * cross2(e1, p - p1) >= 0.0 &&
                  o * cross2(e2, p - p2) >= 0.0;
    return inside ? -d : d;
}

float sdQuad(vec2 p, vec2 p1, vec2 p2, vec2 p3, vec2 p4) {
    return min(sdTri(p, p1, p2, p3), sdTri(p, p3, p4, p1));
}

float tan60() {
    return tan(TAU * 60.0 / 360.0);
}

// One of the three bent bars of an impossible triangle of circumradius r and thickness t.
float sdPenroseSide(vec2 p, float r, float t) {
    float h = t / tan60();
    float x = r * cos(30.0 / 360.0 * TAU);
    float y = r * sin(30.0 / 360.0 * TAU);
    float gap = 2.0 * h;
    vec2 a = vec2(-x + gap, -y) * r;
    vec2 b = vec2(x - gap, -y) * r;
    vec2 c = vec2(x - h, -y + t) * r;
    vec2 d = vec2(-x + 1.5 * gap, -y + t) * r;
    vec2 e = vec2(-x + 2.5 * gap, -y + t) * r;
    vec2 f = vec2(0.0, r - 4.0 * t) * r;
    vec2 g = vec2(-h, r - 3.0 * t) * r;
    return min(sdQuad(p, a, b, c, d), sdQuad(p, d, e, f, g));
}

// Inside a shape, anti-aliased over one pixel's change of its distance.
float coverage(float d) {
    return 1.0 - smoothstep(0.0, max(fwidth(d), 1e-6), d);
}

// The three sides in three grey levels.
float sdPenroseTriangle(vec2 uv, float r, float t) {
    float d1 = sdPenroseSide(uv, r, t);
    float d2 = sdPenroseSide(rot(uv, 2.0 * PI / 3.0), r, t);
    float d3 = sdPenroseSide(rot(uv, 4.0 * PI / 3.0), r, t);
    return max(max(coverage(d1), coverage(d2) * 0.8), coverage(d3) * 0.6);
}

// Seven nested impossible triangles whose bars thicken with time (negative before second 40).
vec3 scenePenrose(vec2 uv) {
    uv = rot(uv, PI / 2.0);
    float t = 0.04 * (nimbraTime - 40.0);
    float g = 1.0 - mod(sqrt(length(uv)), 1.0);
    float col = 0.0;
    for (int k = 0; k < 7; k++) {
        float shrink = pow(2.0, -float(k));
        float r = 1.0 - 10.0 * (1.0 - shrink) * t / tan60();
        col += sdPenroseTriangle(uv, r, t * shrink) * g;
    }
    return vec3(col);
}

// Direction of the ray through uv of a camera at e looking at l.
vec3 cameraRay(vec2 uv, vec3 e, vec3 l, float zoom) {
    vec3 f = normalize(l - e);
    vec3 right = normalize(cross(vec3(0.0, 1.0, 0.0), f));
    vec3 up = cross(f, right);
    return normalize(e + f * zoom + uv.x * right + uv.y * up - e);
}

// Distance estimate of the Sierpinski tetrahedron.
float fold(vec3 p) {
    for (int i = 0; i < 15; i++) {
        if (p.x + p.y < 0.0) p.xy = -p.yx;
        if (p.x + p.z < 0.0) p.xz = -p.zx;
        if (p.y + p.z < 0.0) p.yz = -p.zy;
        p = 2.0 * p - 3.0;
    }
    return length(p) * pow(2.0, -15.0);
}

// The camera circles the fractal once every 10 seconds. The colour uses the
// last march point after its two turns (fold works on a copy); steps is the
// step the march ended on, 100 when it ran out; a march that runs out is a
// miss; the final divisions apply to hits and misses alike.
vec3 sceneSierpinski(vec2 c) {
    vec2 uv = c * 0.05;
    vec3 eye = vec3(-40.0, 30.1, -10.0);
    eye.xz = rot(eye.xz, -nimbraTime * 2.0 * PI / 10.0);
    vec3 dir = cameraRay(uv, eye, vec3(0.0, 1.0, 0.0), 1.0);

    float dist = 0.0;
    float dmin = 3e18;
    vec3 pmin = eye;
    vec3 p = eye;
    int steps = 100;
    bool hit = false;
    for (int i = 0; i < 100; i++) {
        p = eye + dist * dir;
        p.yz = rot(p.yz, 0.20 * PI);
        p.yx = rot(p.yx, 0.25 * PI);
        float d = fold(p);
        if (d < dmin) {
            dmin = d;
            pmin = p;
        }
        dist += d;
        if (d < 0.01) {
            hit = true;
            steps = i;
            break;
        }
        if (d > 1000.0) {
            steps = i;
            break;
        }
    }
    // Smooth iteration count.
    float n = float(steps) + log(log(1000.0)) / log(2.0) - log(log(dot(p, p))) / log(2.0);
    vec3 col;
    if (hit) {
        col = vec3(0.8 + length(p) / 8.5, 1.0, 0.8);
    } else {
        col = vec3(0.8 + length(pmin) / 8.0, 1.0, 0.8) / dmin / (15.0 * (2.0 + sin(3.0 * nimbraTime)));
    }
    col /= n / 10.0;
    float e = distance(eye, pmin);
    col /= e * e;
    return col * 2000.0;
}

vec2 hash21(float x) {
    vec3 v = fract(x * vec3(0.2602, 0.0905, 0.2019));
    v += dot(v, v.yzx + 19.98);
    return fract((v.xx + v.yz) * v.zy);
}

// Distance to the upright triangle of size s in the plane z = 0: over the
// triangle only the height counts, beside it the nearest edge as well.
float tri3(vec3 q, float s) {
    const float D = 0.7071;
    float planar = sdTri(q.xy, vec2(0.0, s), vec2(D * s, -D * s), vec2(-D * s, -D * s));
    return planar <= 0.0 ? abs(q.z) : sqrt(planar * planar + q.z * q.z);
}

const int TRIANGLES = 14;

// The triangles' centres, placed once per fragment: every step of its march
// sees the same.
vec2 centres[TRIANGLES];

void placeTriangles() {
    for (int i = 0; i < TRIANGLES; i++) {
        vec2 h = hash21(float(i));
        centres[i] = vec2(h.x * 80.0 - 40.0, h.y * 80.0 - 40.0);
    }
}

// The copy of triangle i nearest to p, as seen from its centre.
vec3 cell(vec3 p, int i) {
    vec3 q = p - vec3(centres[i], 15.0);
    q.y = mod(q.y, 5.0);
    q.z = mod(q.z, 5.0);
    return q - vec3(0.0, 2.5, 2.5);
}

// Fourteen triangles, each repeated every 5 units along y and z, measured
// nearest in x first. A triangle spans 0.7071 radius either side of its
// centre in x: once the next one's distance in x alone, less that, exceeds
// the nearest distance found, no later one can be nearer and the search
// ends; the margin covers the rounding, so d is the minimum over all fourteen. It is a loop so that
// each pixel stops when it can (a branch that only some pixels take costs
// them all).
float field(vec3 p, float radius) {
    float halfWidth = 0.7071 * radius;
    float d = 3e18;
    float lastX = -1.0;
    int last = -1;
    for (int k = 0; k < TRIANGLES; k++) {
        // The next triangle by distance in x, then by number.
        int next = -1;
        float nextX = 3e18;
        for (int i = 0; i < TRIANGLES; i++) {
            float x = abs(p.x - centres[i].x);
            bool after = x > lastX || (x == lastX && i > last);
            if (after && x < nextX) {
                nextX = x;
                next = i;
            }
        }
        if (nextX - halfWidth > d + 1e-3) {
            break;
        }
        d = min(d, tri3(cell(p, next), radius));
        lastX = nextX;
        last = next;
    }
    return d;
}

// Flying down -z on a circle: hits are white, misses glow in a moving rainbow.
vec3 sceneInfinityMirror(vec2 c) {
    float t = 2.0 * nimbraTime;
    vec2 uv = c * 0.3;
    vec3 eye = vec3(0.0, 1.0, -15.0 * nimbraTime) + vec3(2.0 * cos(t), 2.0 * sin(t), 1.0);
    vec3 dir = cameraRay(uv, eye, vec3(0.0, 1.0, 0.0), -1.0);
    float radius = (sin(nimbraTime / 6.0) + 1.1) * 0.09;
    placeTriangles();

    float dist = 0.0;
    float dmin = 3e18;
    vec2 closest = vec2(0.0);
    for (int i = 0; i < 50; i++) {
        vec3 p = eye + dir * dist;
        float d = field(p, radius);
        dist += d;
        if (d < dmin) {
            dmin = d;
            closest = p.xy;
        }
        if (dist > 1000.0) break;
        if (d < 0.02) return vec3(1.0);
    }
    vec2 xy = (closest + 40.0) / 80.0;
    vec3 col = sin(2.0 * (xy.x + xy.y + nimbraTime) + vec3(0.0, 2.0, 4.0)) * 0.5 + 0.5;
    return col * pow(dmin + 1.0, -2.0);
}

vec3 picture(vec2 p) {
    int s = int(nimbraScene);
    if (s >= PENROSE && s <= LANDS) {
        return scenePenrose(p);
    }
    if (s == TRANSIT_FRACTAL) {
        // Clamped, not wrapped: the scene's last frame may run past its one second.
        float w = smoothstep(0.0, 1.0, clamp(nimbraSceneTime, 0.0, 1.0));
        return mix(scenePenrose(p), sceneSierpinski(p), w);
    }
    if (s >= FRACTAL && s <= EGGS) {
        return sceneSierpinski(p);
    }
    if (s >= INFINITY && s <= THEEND) {
        return sceneInfinityMirror(p);
    }
    return vec3(0.0);
}

void main() {
    vec3 camDir = normalize(-Position.xyz);
    vec4 diffuse = vec4(picture(VPosition), 1.0);
    vec4 ambient = vec4(MatAmbientColor, MatOpacity) * diffuse;
    vec3 n = gl_FrontFacing ? Normal : -Normal;
    vec3 ambdiff;
    vec3 highlight;
    phongModel(Position, n, camDir, ambient.rgb, diffuse.rgb, ambdiff, highlight);
    FragColor = min(vec4(ambdiff + highlight, 1.0), vec4(1.0));
}
