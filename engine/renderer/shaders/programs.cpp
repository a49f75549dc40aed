// Shader sources of the built-in programs.
#include "renderer/shaders/glsl.h"

namespace shaders {
namespace {

// This is the one program that takes colour from the vertex rather than from a material.
// VertexColor passes through unchanged, and position goes through a single MVP matrix, with no
// lighting, normals or texture coordinates.
constexpr const char* kBasicVertex = R"(
#include <attributes>
uniform mat4 MVP;

out vec3 Color;

void main() {
    Color = VertexColor;
    gl_Position = MVP * vec4(VertexPosition, 1.0);
}
)";

// Alpha is fixed at 1, so every fragment this program writes is opaque. Color arrives interpolated
// across the primitive.
constexpr const char* kBasicFragment = R"(
precision highp float;

in vec3 Color;
out vec4 FragColor;

void main() {
    FragColor = vec4(Color, 1.0);
}
)";

// Morph targets are applied first to vPosition and vNormal. Bones then multiply finalWorld, which
// transforms the morphed position in model space before MVP. Only texture 0's flip flag is read,
// and it flips the one coordinate that every texture shares. The guard exists because MatTexFlipY
// is defined only when MAT_TEXTURES is above 0.
constexpr const char* kStandardVertex = R"(
#include <attributes>
uniform mat4 ModelViewMatrix;
uniform mat3 NormalMatrix;
uniform mat4 MVP;
#include <material>
#include <morphtarget_vertex_declaration>
#include <bones_vertex_declaration>

// Camera space
out vec4 Position;
out vec3 Normal;
out vec2 FragTexcoord;

void main() {
    Position = ModelViewMatrix * vec4(VertexPosition, 1.0);
    FragTexcoord = VertexTexcoord;
#if MAT_TEXTURES > 0
    if (MatTexFlipY(0)) {
        FragTexcoord.y = 1.0 - FragTexcoord.y;
    }
#endif
    vec3 vPosition = VertexPosition;
    vec3 vNormal = VertexNormal;
    mat4 finalWorld = mat4(1.0);
    #include <morphtarget_vertex>
    #include <bones_vertex>
    Normal = normalize(NormalMatrix * vNormal);
    gl_Position = MVP * finalWorld * vec4(vPosition, 1.0);
}
)";

// The texture mix scales both the diffuse and the ambient colour, and the output alpha is
// MatOpacity times the mix's alpha. The face normal comes from screen-space derivatives of the
// camera-space position, which gives the triangle's geometric normal; when the interpolated normal
// points the other way, it is negated. Each channel is clamped to 1 and written without gamma
// conversion. With no lights compiled in, diffuse (0.8, 0.2, 0.2) and black emissive come out as
// (0.8, 0.2, 0.2) through the unlit case.
constexpr const char* kStandardFragment = R"(
precision highp float;

// Camera space
in vec4 Position;
in vec3 Normal;
in vec2 FragTexcoord;
out vec4 FragColor;

#include <lights>
#include <material>
#include <phong_model>

void main() {
    vec4 mixed = matMixTextures(FragTexcoord);
    vec4 diffuse = vec4(MatDiffuseColor, MatOpacity) * mixed;
    vec4 ambient = vec4(MatAmbientColor, MatOpacity) * mixed;

    // A back-facing fragment is lit from its own side.
    vec3 n = normalize(Normal);
    vec3 camDir = normalize(-Position.xyz);
    vec3 faceNormal = normalize(cross(dFdx(Position.xyz), dFdy(Position.xyz)));
    if (dot(n, faceNormal) < 0.0) {
        n = -n;
    }

    vec3 ambdiff;
    vec3 highlight;
    phongModel(Position, n, camDir, ambient.rgb, diffuse.rgb, ambdiff, highlight);
    FragColor = min(vec4(ambdiff + highlight, diffuse.a), vec4(1.0));
}
)";

// The camera looks down -z, so the negated z of the view-space position is a positive depth:
// MatPointSize 10 at depth 2 gives a 5-pixel point. Colour comes from the emissive slot only. The
// mat2 constructor fills columns, so (cos r, sin r) and (-sin r, cos r) make a counter-clockwise
// rotation by r radians. The matrix is passed flat, without interpolation.
constexpr const char* kPointVertex = R"(
#include <attributes>
uniform mat4 MVP;
uniform mat4 MV;
#include <material>

out vec3 Color;
flat out mat2 Rotation;

void main() {
    float r = MatPointRotationZ;
    Rotation = mat2(cos(r), sin(r), -sin(r), cos(r));
    gl_Position = MVP * vec4(VertexPosition, 1.0);
    // Points shrink with their distance from the camera.
    gl_PointSize = MatPointSize / -(MV * vec4(VertexPosition, 1.0)).z;
    Color = MatEmissiveColor;
}
)";

// gl_PointCoord runs from 0 to 1 across the sprite, and rotating it about the origin swings it
// around that corner, so parts of a rotated sprite read coordinates outside 0 to 1. Opacity is
// MatOpacity times the texture mix's alpha, clamped to 1.
constexpr const char* kPointFragment = R"(
precision highp float;

#include <material>
in vec3 Color;
flat in mat2 Rotation;
out vec4 FragColor;

void main() {
    // The sprite turns about its corner.
    vec2 uv = Rotation * gl_PointCoord;
    vec4 mixed = matMixTextures(uv);
    FragColor = min(vec4(Color, MatOpacity) * mixed, vec4(1.0));
}
)";

// ModelMatrix maps the quad straight to clip space, with no view or projection matrix. v is
// flipped, and the Panel rectangles in the fragment shader are compared against this flipped
// coordinate.
constexpr const char* kPanelVertex = R"(
#include <attributes>
// Straight to clip space
uniform mat4 ModelMatrix;

out vec2 FragTexcoord;

void main() {
    FragTexcoord = vec2(VertexTexcoord.x, 1.0 - VertexTexcoord.y);
    gl_Position = ModelMatrix * vec4(VertexPosition, 1.0);
}
)";

// The bounds test uses strict comparisons, so a fragment exactly on a bounds edge is discarded,
// while contains keeps its edges. The rectangles are tested from the inside out (content, padding,
// border), so a content fragment never takes the padding colour even if it also lies in the
// padding rectangle. Content coordinates are rescaled to 0..1 before offset and repeat are
// applied: content x 0.2, width 0.6 and t.x 0.5 give u.x 0.5. The flip and visible flags in
// MatTexinfo[2] are never read; Panel[7].x alone turns the texture on.
constexpr const char* kPanelFragment = R"(
precision highp float;

in vec2 FragTexcoord;
out vec4 FragColor;

// In texture coordinates: [0] bounds (xmin, ymin, xmax, ymax), [1] border,
// [2] padding, [3] content rectangle (x, y, width, height);
// [4] border, [5] padding, [6] content colour (RGBA); [7].x texture-valid flag
uniform vec4 Panel[8];
uniform sampler2D MatTexture;
// [0] offset, [1] repeat, [2] (flip-Y, visible)
uniform vec2 MatTexinfo[3];

// Edges included
bool contains(vec4 rect, vec2 t) {
    return t.x >= rect.x && t.x <= rect.x + rect.z && t.y >= rect.y && t.y <= rect.y + rect.w;
}

void main() {
    vec2 t = FragTexcoord;
    vec4 bounds = Panel[0];
    if (t.x <= bounds[0] || t.x >= bounds[2] || t.y <= bounds[1] || t.y >= bounds[3]) {
        discard;
    }

    vec4 content = Panel[3];
    if (contains(content, t)) {
        vec4 color = Panel[6];
        if (bool(Panel[7].x)) {
            vec2 u = (t - content.xy) * vec2(1.0 / content.z, 1.0 / content.w);
            vec4 texel = texture(MatTexture, u * MatTexinfo[1] + MatTexinfo[0]);
            // The texel over the content colour
            color.rgb *= color.a;
            texel.rgb *= texel.a;
            color = texel + color * (1.0 - texel.a);
            if (color.a > 0.0) {
                color.rgb /= color.a;
            }
        }
        FragColor = color;
    } else if (contains(Panel[2], t)) {
        FragColor = Panel[5];
    } else if (contains(Panel[1], t)) {
        FragColor = Panel[4];
    } else {
        // Margin
        FragColor = vec4(1.0, 1.0, 1.0, 0.0);
    }
}
)";

// CamDir is the normalized negated position, which is the direction to a camera at the origin. The
// fragment shader renormalizes it after interpolation and uses it as the surface's view vector.
// Unlike the standard vertex source, this one includes no material chunk and passes texture
// coordinates unflipped. The physical fragment declares its own Material uniform of three vec4.
constexpr const char* kPhysicalVertex = R"(
#include <attributes>
uniform mat4 ModelViewMatrix;
uniform mat3 NormalMatrix;
uniform mat4 MVP;
#include <morphtarget_vertex_declaration>
#include <bones_vertex_declaration>

// Camera space; the camera sits at its origin.
out vec3 Position;
out vec3 Normal;
out vec3 CamDir;
out vec2 FragTexcoord;

void main() {
    Position = (ModelViewMatrix * vec4(VertexPosition, 1.0)).xyz;
    CamDir = normalize(-Position);
    FragTexcoord = VertexTexcoord;
    vec3 vPosition = VertexPosition;
    vec3 vNormal = VertexNormal;
    mat4 finalWorld = mat4(1.0);
    #include <morphtarget_vertex>
    #include <bones_vertex>
    Normal = normalize(NormalMatrix * vNormal);
    gl_Position = MVP * finalWorld * vec4(vPosition, 1.0);
}
)";

// Metallic-roughness shading with a microfacet specular term: Schlick
// Fresnel, Smith geometric occlusion, Trowbridge-Reitz distribution.
constexpr const char* kPhysicalFragment = R"(
precision highp float;

// Camera space
in vec3 Position;
in vec3 Normal;
in vec3 CamDir;
in vec2 FragTexcoord;
out vec4 FragColor;

// [0] base colour (RGBA), [1] emissive colour (rgb), [2] (metallic, roughness) factors
uniform vec4 Material[3];

#ifdef HAS_BASECOLORMAP
uniform sampler2D uBaseColorSampler;
#endif
#ifdef HAS_METALROUGHNESSMAP
uniform sampler2D uMetallicRoughnessSampler;
#endif
#ifdef HAS_NORMALMAP
uniform sampler2D uNormalSampler;
#endif
#ifdef HAS_EMISSIVEMAP
uniform sampler2D uEmissiveSampler;
#endif
#ifdef HAS_OCCLUSIONMAP
uniform sampler2D uOcclusionSampler;
uniform float uOcclusionStrength;
#endif

#include <lights>

const float PI = 3.141592653589793;
const float MIN_ROUGHNESS = 0.04;
const vec3 F0 = vec3(0.04);

// What every light's contribution needs of the surface.
struct Surface {
    vec3 n;
    vec3 v;
    float NdotV;
    float alpha;
    vec3 diffuseColor;
    vec3 r0;
    vec3 r90;
};

vec4 SRGBtoLinear(vec4 srgb) {
    vec3 c = srgb.rgb;
    vec3 lin = mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(vec3(0.04045), c));
    return vec4(lin, srgb.a);
}

vec3 surfaceNormal(vec2 uv) {
    vec3 posDx = dFdx(Position);
    vec3 posDy = dFdy(Position);
    vec2 uvDx = dFdx(uv);
    vec2 uvDy = dFdy(uv);
    vec3 t = (uvDy.y * posDx - uvDx.y * posDy) / (uvDx.x * uvDy.y - uvDy.x * uvDx.y);
    vec3 ng = normalize(Normal);
    t = normalize(t - ng * dot(ng, t));
    vec3 b = normalize(cross(ng, t));
#ifdef HAS_NORMALMAP
    vec3 m = texture(uNormalSampler, uv).rgb;
    return normalize(mat3(t, b, ng) * (2.0 * m - 1.0));
#else
    return ng;
#endif
}

float geometricOcclusion(float NdotX, float alpha2) {
    return 2.0 * NdotX / (NdotX + sqrt(alpha2 + (1.0 - alpha2) * NdotX * NdotX));
}

// l points towards the light.
vec3 lightContribution(Surface s, vec3 l, vec3 lightColor) {
    vec3 h = normalize(l + s.v);
    float NdotL = clamp(dot(s.n, l), 0.001, 1.0);
    float NdotH = clamp(dot(s.n, h), 0.0, 1.0);
    float VdotH = clamp(dot(s.v, h), 0.0, 1.0);
    float alpha2 = s.alpha * s.alpha;

    vec3 F = s.r0 + (s.r90 - s.r0) * pow(1.0 - VdotH, 5.0);
    float G = geometricOcclusion(NdotL, alpha2) * geometricOcclusion(s.NdotV, alpha2);
    float f = (NdotH * alpha2 - NdotH) * NdotH + 1.0;
    float D = alpha2 / (PI * f * f);

    vec3 diffuse = (1.0 - F) * s.diffuseColor / PI;
    vec3 specular = F * G * D / (4.0 * NdotL * s.NdotV);
    return NdotL * lightColor * (diffuse + specular);
}

float decay(float dist, float linearDecay, float quadraticDecay) {
    return 1.0 / (1.0 + linearDecay * dist + quadraticDecay * dist * dist);
}

void main() {
    vec2 uv = FragTexcoord;

    float metallic = Material[2].x;
    float roughness = Material[2].y;
#ifdef HAS_METALROUGHNESSMAP
    vec4 mr = texture(uMetallicRoughnessSampler, uv);
    roughness *= mr.g;
    metallic *= mr.b;
#endif
    roughness = clamp(roughness, MIN_ROUGHNESS, 1.0);
    metallic = clamp(metallic, 0.0, 1.0);

    vec4 base = Material[0];
#ifdef HAS_BASECOLORMAP
    base = SRGBtoLinear(texture(uBaseColorSampler, uv)) * Material[0];
#endif

    Surface s;
    s.n = surfaceNormal(uv);
    s.v = normalize(CamDir);
    s.NdotV = abs(dot(s.n, s.v)) + 0.001;
    s.alpha = roughness * roughness;
    s.diffuseColor = base.rgb * (vec3(1.0) - F0) * (1.0 - metallic);
    // The uniform's metallic factor, not the clamped and mapped one
    vec3 specularColor = mix(F0, base.rgb, Material[2].x);
    float reflectance = max(max(specularColor.r, specularColor.g), specularColor.b);
    s.r0 = specularColor;
    s.r90 = vec3(clamp(reflectance * 25.0, 0.0, 1.0));

    vec3 color = vec3(0.0);
#if AMB_LIGHTS > 0
    for (int i = 0; i < AMB_LIGHTS; i++) {
        color += AmbientLightColor[i] * s.diffuseColor;
    }
#endif
#if DIR_LIGHTS > 0
    for (int i = 0; i < DIR_LIGHTS; i++) {
        color += lightContribution(s, normalize(DirLightPosition(i)), DirLightColor(i));
    }
#endif
#if POINT_LIGHTS > 0
    for (int i = 0; i < POINT_LIGHTS; i++) {
        vec3 l = PointLightPosition(i) - Position;
        float dist = length(l);
        l = l / dist;
        float attenuation = decay(dist, PointLightLinearDecay(i), PointLightQuadraticDecay(i));
        color += lightContribution(s, l, PointLightColor(i) * attenuation);
    }
#endif
#if SPOT_LIGHTS > 0
    for (int i = 0; i < SPOT_LIGHTS; i++) {
        vec3 l = SpotLightPosition(i) - Position;
        float dist = length(l);
        l = l / dist;
        float cosAngle = dot(-l, SpotLightDirection(i));
        if (acos(cosAngle) < radians(clamp(SpotLightCutoffAngle(i), 0.0, 90.0))) {
            float attenuation = decay(dist, SpotLightLinearDecay(i), SpotLightQuadraticDecay(i));
            vec3 c = SpotLightColor(i) * attenuation * pow(cosAngle, SpotLightAngularDecay(i));
            color += lightContribution(s, l, c);
        }
    }
#endif

#ifdef HAS_OCCLUSIONMAP
    color *= texture(uOcclusionSampler, uv).r;
#endif
    vec3 emissive = Material[1].rgb;
#ifdef HAS_EMISSIVEMAP
    emissive *= SRGBtoLinear(texture(uEmissiveSampler, uv)).rgb;
#endif
    color += emissive;

    FragColor = vec4(pow(color, vec3(1.0 / 2.2)), base.a);
}
)";

// Each program appears as a vertex entry and a fragment entry whose names share the program's
// prefix, as in standard_vertex and standard_fragment. Their #include directives name entries of
// the chunk table, such as attributes and lights.
constexpr NamedText kSources[] = {
    {"basic_vertex", kBasicVertex},       {"basic_fragment", kBasicFragment},
    {"panel_vertex", kPanelVertex},       {"panel_fragment", kPanelFragment},
    {"physical_vertex", kPhysicalVertex}, {"physical_fragment", kPhysicalFragment},
    {"point_vertex", kPointVertex},       {"point_fragment", kPointFragment},
    {"standard_vertex", kStandardVertex}, {"standard_fragment", kStandardFragment},
};

}  // namespace

// Like BuiltinChunks, this returns a view of a static array that stays valid for the program's
// whole lifetime.
std::span<const NamedText> BuiltinSources() { return kSources; }

}  // namespace shaders
