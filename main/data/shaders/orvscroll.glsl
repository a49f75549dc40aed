// Text planes: the background image shows through the letters of the text
// texture, tinted by them; everything else is transparent. Lit from both sides.
precision highp float;

in vec4 Position;
in vec3 Normal;
in vec2 FragTexcoord;

#include <lights>
#include <material>
#include <phong_model>

out vec4 FragColor;

void main() {
    vec2 f = vec2(FragTexcoord.x, 1.0 - FragTexcoord.y);
    vec2 b = FragTexcoord * 0.5;
    vec4 g = texture(MatTexture[1], f);
    vec4 m = vec4(0.0);
    if (g.r > 0.0001) {
        m = texture(MatTexture[0], b) * g;
        m.a = 1.0;
    }
    vec4 diffuse = vec4(MatDiffuseColor, MatOpacity) * m;
    vec4 ambient = vec4(MatAmbientColor, MatOpacity) * m;

    vec3 n = normalize(Normal);
    vec3 camDir = normalize(-Position.xyz);
    vec3 face = normalize(cross(dFdx(Position.xyz), dFdy(Position.xyz)));
    if (dot(n, face) < 0.0) {
        n = -n;
    }
    vec3 ambdiff;
    vec3 highlight;
    phongModel(Position, n, camDir, ambient.rgb, diffuse.rgb, ambdiff, highlight);
    FragColor = min(vec4(ambdiff + highlight, diffuse.a), vec4(1.0));
}
