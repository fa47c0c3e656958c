#include "desktop/render/shaders.h"

namespace sk::desktop {

std::string shaderSource(ShaderDialect dialect, ShaderStage stage, std::string_view body) {
  std::string source;
  if (dialect == ShaderDialect::Desktop330) {
    source = "#version 330 core\n";
  } else {
    // ES has no default float precision in fragment shaders and none for array samplers at all.
    source = "#version 300 es\nprecision highp float;\nprecision highp int;\n";
    if (stage == ShaderStage::Fragment)
      source += "precision mediump sampler2DArray;\nprecision mediump sampler2D;\n";
  }
  source += body;
  return source;
}

}  // namespace sk::desktop
