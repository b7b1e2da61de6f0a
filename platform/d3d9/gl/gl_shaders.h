// The GLSL program that reproduces Direct3D 9's fixed-function pipeline as the saver uses it:
// per-vertex lighting with one light, texture stage 0, specular added after the stage.
// Depends on gl_owners.h and d3d_gl_differences.h (the depth-range method is built in).
#pragma once

#include <cstdint>
#include <string>

#include "platform/d3d9/d3d9types.h"

#include "platform/d3d9/gl/d3d_gl_differences.h"
#include "platform/d3d9/gl/gl_owners.h"

namespace qrx::gl {

// Vertex attribute locations, fixed in the shader.
enum Attribute : GLuint {
  kAttrPosition = 0,
  kAttrNormal = 1,
  kAttrDiffuse = 2,
  kAttrTexCoord = 3,
};

// Light types as the shader knows them (D3D's values).
constexpr int kShaderLightPoint = 1;
constexpr int kShaderLightDirectional = 3;

// What the fragment stage is compiled for: texture stage 0 (when a texture is bound and COLOROP
// is not DISABLE) with its operations and arguments, and whether specular is added.
struct FragmentKey {
  bool stageOn = false;
  bool specular = false;
  unsigned colorOp = 0, colorArg1 = 0, colorArg2 = 0;
  unsigned alphaOp = 0, alphaArg1 = 0, alphaArg2 = 0;

  std::uint64_t Packed() const;
};
// stage: the stage-0 states indexed by D3DTEXTURESTAGESTATETYPE.
FragmentKey MakeFragmentKey(bool textureBound, bool specular, const DWORD* stage);

// What the vertex stage is compiled for: the inputs the vertices carry, the lighting states and
// the light (the lowest-numbered enabled one, or none).
struct VertexKey {
  bool hasNormal = false, hasDiffuse = false;
  bool lighting = false, specular = false, normalizeNormals = false, localViewer = false,
       colorVertex = false;
  bool lightOn = false;
  int lightType = kShaderLightPoint;

  std::uint32_t Packed() const;
};
VertexKey MakeVertexKey(const DWORD* renderStates, bool hasNormal, bool hasDiffuse,
                        const D3DLIGHT9* light);

// One linked variant and the locations of its uniforms (all in the vertex stage).
struct FixedFunctionProgram {
  GlProgram program;
  // Transforms
  GLint worldView = -1, projection = -1, normalMatrix = -1;
  // Lighting states
  GLint globalAmbient = -1;
  // The light, in camera space
  GLint lightPosition = -1, lightDirection = -1, lightAmbient = -1, lightDiffuse = -1,
        lightSpecular = -1, lightRange = -1, lightAttenuation = -1;
  // Material
  GLint matDiffuse = -1, matAmbient = -1, matSpecular = -1, matEmissive = -1, matPower = -1;
};

// Compiles and links the variant for the two keys on the current context, with the depth-range
// method built in; on failure returns false and appends the compiler's log to *log. Leaves the
// new program in use.
bool BuildFixedFunctionProgram(DepthRange depthRange, const VertexKey& vertexKey,
                               const FragmentKey& key, FixedFunctionProgram* out, std::string* log);

}  // namespace qrx::gl
