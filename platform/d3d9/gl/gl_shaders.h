// The GLSL program that reproduces Direct3D 9's fixed-function pipeline as the saver uses it:
// per-vertex lighting with one light, texture stage 0, specular added after the stage.
// Depends on gl_owners.h and d3d_gl_differences.h (the depth-range method is built in).
#pragma once

#include <string>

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

struct FixedFunctionProgram {
  GlProgram program;
  // Transforms
  GLint worldView = -1, projection = -1, normalMatrix = -1;
  // Vertex inputs present
  GLint hasNormal = -1, hasDiffuse = -1;
  // Lighting states
  GLint lighting = -1, specularEnable = -1, normalizeNormals = -1, localViewer = -1,
        colorVertex = -1, globalAmbient = -1;
  // The light, in camera space
  GLint lightOn = -1, lightType = -1, lightPosition = -1, lightDirection = -1, lightAmbient = -1,
        lightDiffuse = -1, lightSpecular = -1, lightRange = -1, lightAttenuation = -1;
  // Material
  GLint matDiffuse = -1, matAmbient = -1, matSpecular = -1, matEmissive = -1, matPower = -1;
  // Texture stage 0
  GLint stageOn = -1, colorOp = -1, colorArg1 = -1, colorArg2 = -1, alphaOp = -1, alphaArg1 = -1,
        alphaArg2 = -1, texture = -1;
};

// Compiles and links the program on the current context; on failure returns false and puts the
// compiler's log in *log.
bool BuildFixedFunctionProgram(DepthRange depthRange, FixedFunctionProgram* out, std::string* log);

}  // namespace qrx::gl
