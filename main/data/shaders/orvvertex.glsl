// Common vertex stage of the demo's programs.
#include <attributes>

uniform mat4 ModelViewMatrix;
uniform mat3 NormalMatrix;
uniform mat4 MVP;

#include <material>

out vec4 Position;
out vec3 Normal;
out vec2 FragTexcoord;
// Object-space x, y: the effects stay fixed to the mesh however it is scaled or turned.
out vec2 VPosition;

void main() {
    Position = ModelViewMatrix * vec4(VertexPosition, 1.0);
    Normal = normalize(NormalMatrix * VertexNormal);
    FragTexcoord = VertexTexcoord;
    VPosition = VertexPosition.xy;
    gl_Position = MVP * vec4(VertexPosition, 1.0);
}
