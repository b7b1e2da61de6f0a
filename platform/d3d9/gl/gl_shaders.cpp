/*
 * Builds GLSL programs that stand in for Direct3D 9's fixed-function pipeline, one program per
 * combination of state. MakeVertexKey and MakeFragmentKey reduce device state to small keys, and
 * BuildFixedFunctionProgram prints those keys as #define lines ahead of the shared shader text,
 * compiles, links and looks up the uniforms. The lighting result reaches the fragment stage
 * through v_diffuse and v_specular. Packed turns a key into one integer with a separate bit field
 * for each member. Building needs a current GL context, while making and packing keys touches no
 * GL at all.
 */
#include "platform/d3d9/gl/gl_shaders.h"

#include <cstdio>

namespace qrx::gl {

namespace {

// Lighting follows D3D9's per-vertex formula in camera space: emissive, ambient (global and the
// light's), diffuse N.L and Blinn specular with a local viewer, all scaled by the light's
// attenuation; colours are clamped per vertex and then interpolated (Gouraud). The switches
// (which inputs the vertices carry, the lighting states, the light's type) are compile-time
// constants of each variant, so a software renderer runs only the branch taken.
constexpr const char* kVertexShaderHead = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_diffuse;
layout(location = 3) in vec2 a_texCoord;

uniform mat4 u_worldView;
uniform mat4 u_projection;
uniform mat3 u_normalMatrix;
uniform vec3 u_globalAmbient;
uniform vec3 u_lightPosition;
uniform vec3 u_lightDirection;
uniform vec3 u_lightAmbient;
uniform vec3 u_lightDiffuse;
uniform vec3 u_lightSpecular;
uniform float u_lightRange;
uniform vec3 u_lightAttenuation;

uniform vec4 u_matDiffuse;
uniform vec4 u_matAmbient;
uniform vec4 u_matSpecular;
uniform vec4 u_matEmissive;
uniform float u_matPower;

out vec4 v_diffuse;
out vec3 v_specular;
out vec2 v_texCoord;

void main() {
  vec4 V = u_worldView * vec4(a_position, 1.0);
  gl_Position = u_projection * V;
)";

// Continues the main() that the head opens, so it can use V and must supply the closing brace.
// u_lightDirection is used as L unchanged, so it has to point from the surface towards the light
// and have unit length. For a point light with attenuation (1, 0, 0.25) at distance 2, denom is 1
// + 0 + 1 = 2 and atten is 0.5; the max() keeps three zero factors from dividing by zero. Without
// normals N stays zero, so only the emissive and ambient terms remain.
constexpr const char* kVertexShaderTail = R"(
  v_texCoord = a_texCoord;
  v_specular = vec3(0.0);
  if (!LIGHTING) {
    v_diffuse = HAS_DIFFUSE ? a_diffuse : vec4(1.0);
    return;
  }
  vec4 cd = (HAS_DIFFUSE && COLOR_VERTEX) ? a_diffuse : u_matDiffuse;
  vec3 N = vec3(0.0);
  if (HAS_NORMAL) {
    N = u_normalMatrix * a_normal;
    if (NORMALIZE_NORMALS && dot(N, N) > 0.0) N = normalize(N);
  }
  vec3 diffuse = u_matEmissive.rgb + u_matAmbient.rgb * u_globalAmbient;
  vec3 specular = vec3(0.0);
  if (LIGHT_ON) {
    vec3 L;
    float atten;
    if (LIGHT_TYPE == 3) {
      L = u_lightDirection;
      atten = 1.0;
    } else {
      vec3 toLight = u_lightPosition - V.xyz;
      float d = length(toLight);
      L = d > 0.0 ? toLight / d : vec3(0.0);
      float denom = u_lightAttenuation.x + u_lightAttenuation.y * d +
                    u_lightAttenuation.z * d * d;
      atten = d > u_lightRange ? 0.0 : 1.0 / max(denom, 1e-20);
    }
    float NdotL = max(dot(N, L), 0.0);
    diffuse += u_matAmbient.rgb * u_lightAmbient * atten + cd.rgb * u_lightDiffuse * NdotL * atten;
    if (SPECULAR_ENABLE && NdotL > 0.0) {
      vec3 toEye = dot(V.xyz, V.xyz) > 0.0 ? normalize(-V.xyz) : vec3(0.0, 0.0, -1.0);
      vec3 H = LOCAL_VIEWER ? toEye + L : vec3(0.0, 0.0, 1.0) + L;
      H = dot(H, H) > 0.0 ? normalize(H) : vec3(0.0);
      float NdotH = max(dot(N, H), 0.0);
      // pow(0, 0) is undefined in GLSL; x^0 is 1.
      float highlight = u_matPower <= 0.0 ? 1.0 : (NdotH > 0.0 ? pow(NdotH, u_matPower) : 0.0);
      specular = u_matSpecular.rgb * u_lightSpecular * highlight * atten;
    }
  }
  v_diffuse = vec4(clamp(diffuse, 0.0, 1.0), clamp(cd.a, 0.0, 1.0));
  v_specular = clamp(specular, 0.0, 1.0);
}
)";

// Texture stage 0 and the specular sum, specialised per state combination: the operations and
// arguments are compile-time constants, so the compiler folds the stage to what it does (and a
// draw without a texture never samples one; a software rasteriser pays for every sample). With no
// texture, or COLOROP DISABLE, the stage is skipped and the output is the diffuse colour. At
// stage 0 CURRENT is DIFFUSE. Specular is added after the stage, RGB only.
constexpr const char* kFragmentShaderBody = R"(
in vec4 v_diffuse;
in vec3 v_specular;
in vec2 v_texCoord;

uniform sampler2D u_texture;

out vec4 fragColor;

vec4 Arg(int arg, vec4 tex) {
  vec4 v = (arg & 15) == 2 ? tex : v_diffuse;   // D3DTA_TEXTURE; DIFFUSE and CURRENT = diffuse
  if ((arg & 32) != 0) v = vec4(v.a);           // D3DTA_ALPHAREPLICATE
  if ((arg & 16) != 0) v = vec4(1.0) - v;       // D3DTA_COMPLEMENT
  return v;
}

vec4 Op(int op, int arg1, int arg2, vec4 tex) {
  if (op == 2) return Arg(arg1, tex);                    // SELECTARG1
  if (op == 3) return Arg(arg2, tex);                    // SELECTARG2
  if (op == 4) return Arg(arg1, tex) * Arg(arg2, tex);   // MODULATE
  return v_diffuse;
}

void main() {
  vec4 color = v_diffuse;
#if STAGE_ON
  vec4 tex = texture(u_texture, v_texCoord);
  color.rgb = Op(COLOR_OP, COLOR_ARG1, COLOR_ARG2, tex).rgb;
  color.a = Op(ALPHA_OP, ALPHA_ARG1, ALPHA_ARG2, tex).a;
#endif
#if SPECULAR_ON
  color.rgb = min(color.rgb + v_specular, vec3(1.0));
#endif
  fragColor = color;
}
)";

// GL joins the count strings into one source, and the null length array means that each must end
// in NUL. On failure the driver's message is appended to *log and an empty GlShader comes back,
// which the caller detects with operator!.
GlShader Compile(GLenum type, const char* const* sources, GLsizei count, std::string* log) {
  GlShader shader(glCreateShader(type));
  glShaderSource(shader.get(), count, sources, nullptr);
  glCompileShader(shader.get());
  GLint ok = GL_FALSE;
  glGetShaderiv(shader.get(), GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    GLint length = 0;
    glGetShaderiv(shader.get(), GL_INFO_LOG_LENGTH, &length);
    // GL's reported length includes the terminating NUL, so this buffer takes the whole message. A
    // driver that reports 0 still gets a valid one-character string.
    std::string text(static_cast<size_t>(length > 0 ? length : 1), '\0');
    glGetShaderInfoLog(shader.get(), length, nullptr, text.data());
    *log += text;
    return GlShader();
  }
  return shader;
}

// Returns true on failure, the reverse of GL's own status, and only then appends to *log. A link
// can fail although both shaders compiled, for instance when an input of one stage does not match
// the other's output.
bool LinkFailed(GLuint program, std::string* log) {
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok == GL_TRUE) return false;
  GLint length = 0;
  glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
  std::string text(static_cast<size_t>(length > 0 ? length : 1), '\0');
  glGetProgramInfoLog(program, length, nullptr, text.data());
  *log += text;
  return true;
}

}  // namespace

// With the stage off, the operations and arguments keep their zero defaults, so states that cannot
// affect the picture do not produce different keys. The stage array is not read when no texture is
// bound.
FragmentKey MakeFragmentKey(bool textureBound, bool specular, const DWORD* stage) {
  FragmentKey k;
  k.stageOn = textureBound && stage[D3DTSS_COLOROP] != D3DTOP_DISABLE;
  k.specular = specular;
  if (k.stageOn) {
    // Operations the shader does not know behave as DISABLE (the diffuse colour).
    auto op = [](DWORD v) { return v >= D3DTOP_SELECTARG1 && v <= D3DTOP_MODULATE ? v : 1u; };
    // D3DTOP_SELECTARG1 to D3DTOP_MODULATE are 2 to 4, the values Op() tests for. D3DTOP_ADD,
    // which is 7, becomes 1 and takes Op()'s final return.
    k.colorOp = op(stage[D3DTSS_COLOROP]);
    // Six bits are kept: the low four choose the source, 16 is complement and 32 is alpha
    // replicate. An inverted texture argument is 2 + 16 = 18. Packed relies on this mask, because
    // it does not mask the arguments itself.
    k.colorArg1 = stage[D3DTSS_COLORARG1] & 0x3F;
    k.colorArg2 = stage[D3DTSS_COLORARG2] & 0x3F;
    k.alphaOp = op(stage[D3DTSS_ALPHAOP]);
    k.alphaArg1 = stage[D3DTSS_ALPHAARG1] & 0x3F;
    k.alphaArg2 = stage[D3DTSS_ALPHAARG2] & 0x3F;
  }
  return k;
}

// Bits 0 and 1 hold the flags, the two operations take four bits each from 2 and 6, and the four
// arguments take six bits each from 10, 16, 22 and 28. The last field ends at bit 33, so the
// operands are widened to 64 bits before shifting. A new member needs bits of its own, or
// different variants would share a value.
std::uint64_t FragmentKey::Packed() const {
  std::uint64_t v = (stageOn ? 1u : 0u) | (specular ? 2u : 0u);
  v |= std::uint64_t{colorOp & 0xF} << 2 | std::uint64_t{alphaOp & 0xF} << 6;
  v |= std::uint64_t{colorArg1} << 10 | std::uint64_t{colorArg2} << 16;
  v |= std::uint64_t{alphaArg1} << 22 | std::uint64_t{alphaArg2} << 28;
  return v;
}

// A null light means none is enabled; the type then stays at point, so it does not split the unlit
// keys. The specular flag here only decides whether v_specular is computed: the fragment key has
// its own flag for adding it to the colour.
VertexKey MakeVertexKey(const DWORD* renderStates, bool hasNormal, bool hasDiffuse,
                        const D3DLIGHT9* light) {
  VertexKey k;
  k.hasNormal = hasNormal;
  k.hasDiffuse = hasDiffuse;
  k.lighting = renderStates[D3DRS_LIGHTING] != FALSE;
  k.specular = renderStates[D3DRS_SPECULARENABLE] != FALSE;
  k.normalizeNormals = renderStates[D3DRS_NORMALIZENORMALS] != FALSE;
  k.localViewer = renderStates[D3DRS_LOCALVIEWER] != FALSE;
  k.colorVertex = renderStates[D3DRS_COLORVERTEX] != FALSE;
  k.lightOn = light != nullptr;
  // Spot lights are lit as point lights (no cone); the saver uses a point light.
  k.lightType = light != nullptr && light->Type == D3DLIGHT_DIRECTIONAL ? kShaderLightDirectional
                                                                        : kShaderLightPoint;
  return k;
}

// The eight flags fill bits 0 to 7 and the light type starts at bit 8. Normals, lighting and a
// directional light give 1 + 4 + 128 + 768 = 901.
std::uint32_t VertexKey::Packed() const {
  return (hasNormal ? 1u : 0u) | (hasDiffuse ? 2u : 0u) | (lighting ? 4u : 0u) |
         (specular ? 8u : 0u) | (normalizeNormals ? 16u : 0u) | (localViewer ? 32u : 0u) |
         (colorVertex ? 64u : 0u) | (lightOn ? 128u : 0u) |
         (static_cast<std::uint32_t>(lightType) << 8);
}

// *out is written only after the link has succeeded, so a failed build leaves it as it was.
bool BuildFixedFunctionProgram(DepthRange depthRange, const VertexKey& vertexKey,
                               const FragmentKey& key, FixedFunctionProgram* out,
                               std::string* log) {
  auto flag = [](bool on) { return on ? "true" : "false"; };
  char vertexDefines[512];
  // GLSL wants #version before everything else, so this text goes first in the source list. The
  // flags print as true or false because the vertex shader tests them in ordinary if statements.
  // snprintf truncates silently, so check the buffer size when adding defines.
  std::snprintf(vertexDefines, sizeof vertexDefines,
                "#version 330 core\n#define HAS_NORMAL %s\n#define HAS_DIFFUSE %s\n"
                "#define LIGHTING %s\n#define SPECULAR_ENABLE %s\n#define NORMALIZE_NORMALS %s\n"
                "#define LOCAL_VIEWER %s\n#define COLOR_VERTEX %s\n#define LIGHT_ON %s\n"
                "#define LIGHT_TYPE %d\n",
                flag(vertexKey.hasNormal), flag(vertexKey.hasDiffuse), flag(vertexKey.lighting),
                flag(vertexKey.specular), flag(vertexKey.normalizeNormals),
                flag(vertexKey.localViewer), flag(vertexKey.colorVertex), flag(vertexKey.lightOn),
                vertexKey.lightType);
  // The order matters: the depth-range text lands inside main(), after gl_Position is set and
  // before the lighting code.
  const char* vertexSources[] = {vertexDefines, kVertexShaderHead, DepthRemapGlsl(depthRange),
                                 kVertexShaderTail};
  GlShader vs = Compile(GL_VERTEX_SHADER, vertexSources, 4, log);
  if (!vs) return false;

  char defines[512];
  // These switches print as 1 or 0 because the fragment shader tests them with #if, where true and
  // false are not GLSL preprocessor values.
  std::snprintf(defines, sizeof defines,
                "#version 330 core\n#define STAGE_ON %d\n#define SPECULAR_ON %d\n"
                "#define COLOR_OP %u\n#define COLOR_ARG1 %u\n#define COLOR_ARG2 %u\n"
                "#define ALPHA_OP %u\n#define ALPHA_ARG1 %u\n#define ALPHA_ARG2 %u\n",
                key.stageOn ? 1 : 0, key.specular ? 1 : 0, key.colorOp, key.colorArg1,
                key.colorArg2, key.alphaOp, key.alphaArg1, key.alphaArg2);
  const char* fragmentSources[] = {defines, kFragmentShaderBody};
  GlShader fs = Compile(GL_FRAGMENT_SHADER, fragmentSources, 2, log);
  if (!fs) return false;

  GlProgram program = GlProgram::Create();
  glAttachShader(program.get(), vs.get());
  glAttachShader(program.get(), fs.get());
  glLinkProgram(program.get());
  if (LinkFailed(program.get(), log)) return false;
  // The linked program no longer needs the shader objects. While attached, a deleted shader is
  // only marked for deletion, so detaching lets GL release it.
  glDetachShader(program.get(), vs.get());
  glDetachShader(program.get(), fs.get());

  const GLuint p = program.get();
  // A uniform that the variant does not use, such as the light's in an unlit one, yields -1. GL
  // ignores glUniform calls on -1, so callers can set every uniform without checking the variant.
  auto at = [p](const char* name) { return glGetUniformLocation(p, name); };
  FixedFunctionProgram& f = *out;
  f.worldView = at("u_worldView");
  f.projection = at("u_projection");
  f.normalMatrix = at("u_normalMatrix");
  f.globalAmbient = at("u_globalAmbient");
  f.lightPosition = at("u_lightPosition");
  f.lightDirection = at("u_lightDirection");
  f.lightAmbient = at("u_lightAmbient");
  f.lightDiffuse = at("u_lightDiffuse");
  f.lightSpecular = at("u_lightSpecular");
  f.lightRange = at("u_lightRange");
  f.lightAttenuation = at("u_lightAttenuation");
  f.matDiffuse = at("u_matDiffuse");
  f.matAmbient = at("u_matAmbient");
  f.matSpecular = at("u_matSpecular");
  f.matEmissive = at("u_matEmissive");
  f.matPower = at("u_matPower");
  // glUniform1i acts on the program in use, so this has to come before the sampler is set.
  glUseProgram(p);
  glUniform1i(at("u_texture"), 0);  // texture unit 0
  f.program = std::move(program);
  return true;
}

}  // namespace qrx::gl
