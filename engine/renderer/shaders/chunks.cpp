// Include chunks. A chunk included without a repeat count ends with a line
// break: the white space after the directive is consumed with it.
#include "renderer/shaders/glsl.h"

namespace shaders {
namespace {

// Fixed locations 0 to 3 give every vertex source that includes this chunk the same slot for
// position, normal, colour and texture coordinate. A source reads only the ones it uses, so the
// basic program ignores normal and texcoord, while the point program reads only position.
constexpr const char* kAttributes = R"(
layout(location = 0) in vec3 VertexPosition;
layout(location = 1) in vec3 VertexNormal;
layout(location = 2) in vec3 VertexColor;
layout(location = 3) in vec2 VertexTexcoord;
)";

// Six vec3 slots carry the whole material, and shaders use the names defined here rather than raw
// indices. Each texture record takes three vec2, so texture 1 finds its offset at MatTexinfo[3],
// its repeat at [4] and its flags at [5]. Blend premultiplies both colours, applies the over
// operator and divides back: mixed (1,0,0,1) under color (0,0,1,0.5) gives (0.5,0,0.5,1). With no
// visible texture, matMixTextures returns opaque white, so a caller that multiplies its colour by
// the mix keeps that colour unchanged.
constexpr const char* kMaterial = R"(
// [0] ambient, [1] diffuse, [2] specular, [3] emissive colour,
// [4] (shininess, opacity, point size), [5].x point rotation about Z
uniform vec3 Material[6];
#define MatAmbientColor Material[0]
#define MatDiffuseColor Material[1]
#define MatSpecularColor Material[2]
#define MatEmissiveColor Material[3]
#define MatShininess Material[4].x
#define MatOpacity Material[4].y
#define MatPointSize Material[4].z
#define MatPointRotationZ Material[5].x

#if MAT_TEXTURES > 0
uniform sampler2D MatTexture[MAT_TEXTURES];
// Per texture a: [3a] offset, [3a+1] repeat, [3a+2] (flip-Y, visible)
uniform vec2 MatTexinfo[3 * MAT_TEXTURES];
#define MatTexOffset(a) MatTexinfo[3 * (a)]
#define MatTexRepeat(a) MatTexinfo[3 * (a) + 1]
#define MatTexFlipY(a) bool(MatTexinfo[3 * (a) + 2].x)
#define MatTexVisible(a) bool(MatTexinfo[3 * (a) + 2].y)

// Composites colour over mixed; both are straight (not premultiplied) alpha.
vec4 Blend(vec4 mixed, vec4 color) {
    mixed.rgb *= mixed.a;
    color.rgb *= color.a;
    vec4 result = color + mixed * (1.0 - color.a);
    if (result.a > 0.0) {
        result.rgb /= result.a;
    }
    return result;
}
#endif

// The visible material textures at uv: the first one replaces the white
// start, each later one is composited over the mix. Sampler arrays take only
// constant indices, hence one step per texture; a fourth or later texture is
// never sampled. The step's macro ends here, so the including source may use
// any other name.
vec4 matMixTextures(vec2 uv) {
    vec4 mixed = vec4(1.0);
#if MAT_TEXTURES > 0
    bool first = true;
#define MAT_MIX_STEP(k) if (MatTexVisible(k)) { vec4 c = texture(MatTexture[k], uv * MatTexRepeat(k) + MatTexOffset(k)); mixed = first ? c : Blend(mixed, c); first = false; }
    MAT_MIX_STEP(0)
#if MAT_TEXTURES > 1
    MAT_MIX_STEP(1)
#endif
#if MAT_TEXTURES > 2
    MAT_MIX_STEP(2)
#endif
#undef MAT_MIX_STEP
#endif
    return mixed;
}
)";

// The four counts are fixed when the source is built, and each array is sized from them, so a kind
// whose count is 0 declares no uniform at all. Records are packed back to back: with a stride of
// five vec3, spot light 2 starts at SpotLight[10]. DirLightPosition holds the direction towards
// the light, and its users normalize it, so its length does not matter.
constexpr const char* kLights = R"(
#if AMB_LIGHTS > 0
// Colour times intensity of each ambient light
uniform vec3 AmbientLightColor[AMB_LIGHTS];
#endif

#if DIR_LIGHTS > 0
// Light a: [2a] colour, [2a+1] direction towards the light (camera space)
uniform vec3 DirLight[2 * DIR_LIGHTS];
#define DirLightColor(a) DirLight[2 * (a)]
#define DirLightPosition(a) DirLight[2 * (a) + 1]
#endif

#if POINT_LIGHTS > 0
// Light a: [3a] colour, [3a+1] position (camera space), [3a+2] (linear, quadratic decay)
uniform vec3 PointLight[3 * POINT_LIGHTS];
#define PointLightColor(a) PointLight[3 * (a)]
#define PointLightPosition(a) PointLight[3 * (a) + 1]
#define PointLightLinearDecay(a) PointLight[3 * (a) + 2].x
#define PointLightQuadraticDecay(a) PointLight[3 * (a) + 2].y
#endif

#if SPOT_LIGHTS > 0
// Light a: [5a] colour, [5a+1] position, [5a+2] direction (camera space),
// [5a+3] (angular decay, cut-off angle in degrees, linear decay), [5a+4].x quadratic decay
uniform vec3 SpotLight[5 * SPOT_LIGHTS];
#define SpotLightColor(a) SpotLight[5 * (a)]
#define SpotLightPosition(a) SpotLight[5 * (a) + 1]
#define SpotLightDirection(a) SpotLight[5 * (a) + 2]
#define SpotLightAngularDecay(a) SpotLight[5 * (a) + 3].x
#define SpotLightCutoffAngle(a) SpotLight[5 * (a) + 3].y
#define SpotLightLinearDecay(a) SpotLight[5 * (a) + 3].z
#define SpotLightQuadraticDecay(a) SpotLight[5 * (a) + 4].x
#endif
)";

// The material chunk must come before this one, since this code reads MatShininess,
// MatSpecularColor and MatEmissiveColor. Attenuation for dist 2, linear 0.5 and quadratic 0.25 is
// 1 / (1 + 2 × (0.5 + 0.5)) = 1/3. A light with d at or below EPS adds neither diffuse nor
// specular, so a surface facing away gets no highlight. Whether a surface counts as unlit depends
// only on which counts are above 0, not on light colours: a single black ambient light leaves only
// the emissive colour. Emissive is added either way.
constexpr const char* kPhongModel = R"(
float phongAttenuation(float dist, float linearDecay, float quadraticDecay) {
    return 1.0 / (1.0 + dist * (linearDecay + quadraticDecay * dist));
}

// Adds the diffuse and specular terms of one light; L points towards it and
// d is dot(L, normal).
void phongLight(vec3 lightColor, vec3 L, float d, vec3 normal, vec3 camDir, vec3 matDiffuse,
                inout vec3 diffuse, inout vec3 specular) {
    diffuse += lightColor * matDiffuse * d;
#ifdef BLINN
    float s = pow(max(dot(normal, normalize(L + camDir)), 0.0), MatShininess);
#else
    float s = pow(max(dot(reflect(-L, normal), camDir), 0.0), MatShininess);
#endif
    specular += lightColor * MatSpecularColor * s;
}

// Positions and directions are in camera space. An unlit surface (no light
// kind compiled in) shows its diffuse colour.
void phongModel(vec4 position, vec3 normal, vec3 camDir, vec3 matAmbient, vec3 matDiffuse,
                out vec3 ambdiff, out vec3 specularOut) {
    vec3 ambient = vec3(0.0);
    vec3 diffuse = vec3(0.0);
    vec3 specular = vec3(0.0);
    const float EPS = 0.00001;
    bool unlit = true;

#if AMB_LIGHTS > 0
    unlit = false;
    for (int i = 0; i < AMB_LIGHTS; i++) {
        ambient += AmbientLightColor[i] * matAmbient;
    }
#endif

#if DIR_LIGHTS > 0
    unlit = false;
    for (int i = 0; i < DIR_LIGHTS; i++) {
        vec3 L = normalize(DirLightPosition(i));
        float d = dot(L, normal);
        if (d > EPS) {
            phongLight(DirLightColor(i), L, d, normal, camDir, matDiffuse, diffuse, specular);
        }
    }
#endif

#if POINT_LIGHTS > 0
    unlit = false;
    for (int i = 0; i < POINT_LIGHTS; i++) {
        vec3 L = PointLightPosition(i) - position.xyz;
        float dist = length(L);
        L = L / dist;
        float d = dot(L, normal);
        if (d > EPS) {
            float attenuation = phongAttenuation(dist, PointLightLinearDecay(i), PointLightQuadraticDecay(i));
            phongLight(PointLightColor(i) * attenuation, L, d, normal, camDir, matDiffuse, diffuse, specular);
        }
    }
#endif

#if SPOT_LIGHTS > 0
    unlit = false;
    for (int i = 0; i < SPOT_LIGHTS; i++) {
        vec3 L = SpotLightPosition(i) - position.xyz;
        float dist = length(L);
        L = L / dist;
        float cosAngle = dot(-L, SpotLightDirection(i));
        float angle = acos(cosAngle);
        float cutoff = radians(clamp(SpotLightCutoffAngle(i), 0.0, 90.0));
        float d = dot(L, normal);
        if (angle < cutoff && d > EPS) {
            float attenuation = phongAttenuation(dist, SpotLightLinearDecay(i), SpotLightQuadraticDecay(i));
            vec3 c = SpotLightColor(i) * attenuation * pow(cosAngle, SpotLightAngularDecay(i));
            phongLight(c, L, d, normal, camDir, matDiffuse, diffuse, specular);
        }
    }
#endif

    if (unlit) {
        diffuse = matDiffuse;
    }
    ambdiff = ambient + MatEmissiveColor + diffuse;
    specularOut = specular;
}
)";

// The nested #if keeps an undefined BONE_INFLUENCERS out of the expression.
constexpr const char* kBonesVertexDeclaration = R"(
#ifdef BONE_INFLUENCERS
#if BONE_INFLUENCERS > 0
uniform mat4 mBones[TOTAL_BONES];
in vec4 matricesIndices;
in vec4 matricesWeights;
#define BONE_INFLUENCE(k) (mBones[int(matricesIndices[k])] * matricesWeights[k])
#endif
#endif
)";

// Up to four influencers count; more add nothing.
constexpr const char* kBonesVertex = R"(
#ifdef BONE_INFLUENCERS
#if BONE_INFLUENCERS > 0
    mat4 influence = BONE_INFLUENCE(0);
#if BONE_INFLUENCERS > 1
    influence += BONE_INFLUENCE(1);
#endif
#if BONE_INFLUENCERS > 2
    influence += BONE_INFLUENCE(2);
#endif
#if BONE_INFLUENCERS > 3
    influence += BONE_INFLUENCE(3);
#endif
    finalWorld = finalWorld * influence;
#endif
#endif
)";

// MORPHTARGETS serves both as the switch and as the repeat count of the inner include. With
// MORPHTARGETS 2 the shader gets two influence floats and the attributes MorphPosition0 and
// MorphPosition1, plus MorphNormal0 and MorphNormal1 when MORPHTARGETS_NORMAL is defined. Without
// MORPHTARGETS nothing is declared.
constexpr const char* kMorphtargetVertexDeclaration = R"(
#ifdef MORPHTARGETS
uniform float morphTargetInfluences[MORPHTARGETS];
#include <morphtarget_vertex_declaration2> [MORPHTARGETS]
#endif
)";

// Repeated once per morph target with {i} its index.
constexpr const char* kMorphtargetVertexDeclaration2 = R"(
in vec3 MorphPosition{i};
#ifdef MORPHTARGETS_NORMAL
in vec3 MorphNormal{i};
#endif
)";

// This expands inside main, after vPosition and vNormal are declared and before bones_vertex reads
// finalWorld. Each target adds its offset scaled by its influence: offset (0, 1, 0) at influence
// 0.5 raises the vertex by 0.5, and an influence of 0 leaves it where it is.
constexpr const char* kMorphtargetVertex = R"(
#ifdef MORPHTARGETS
#include <morphtarget_vertex2> [MORPHTARGETS]
#endif
)";

// vPosition and vNormal belong to the including vertex source.
constexpr const char* kMorphtargetVertex2 = R"(
    vPosition += MorphPosition{i} * morphTargetInfluences[{i}];
#ifdef MORPHTARGETS_NORMAL
    vNormal += MorphNormal{i} * morphTargetInfluences[{i}];
#endif
)";

// Each name is what a source writes between the angle brackets of an #include, as in #include
// <phong_model>. Chunks may include other entries of this table: morphtarget_vertex and
// morphtarget_vertex_declaration each pull in their numbered second part.
constexpr NamedText kChunks[] = {
    {"attributes", kAttributes},
    {"material", kMaterial},
    {"lights", kLights},
    {"phong_model", kPhongModel},
    {"bones_vertex_declaration", kBonesVertexDeclaration},
    {"bones_vertex", kBonesVertex},
    {"morphtarget_vertex_declaration", kMorphtargetVertexDeclaration},
    {"morphtarget_vertex_declaration2", kMorphtargetVertexDeclaration2},
    {"morphtarget_vertex", kMorphtargetVertex},
    {"morphtarget_vertex2", kMorphtargetVertex2},
};

}  // namespace

// Returns a view of the static array, which lives for the whole program, so callers may keep the
// span and its text pointers.
std::span<const NamedText> BuiltinChunks() { return kChunks; }

}  // namespace shaders
