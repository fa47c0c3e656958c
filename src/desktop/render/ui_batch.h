#pragma once
// The UI pass on the CPU: one atlas (sprites and font distance fields) and the triangles of every UI item,
// in list order, so the whole overlay is a single draw call. Nothing here touches OpenGL.

#include <glm/glm.hpp>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "desktop/render/draw_list.h"
#include "desktop/render/text.h"
#include "desktop/render/textures.h"
#include "desktop/window/log.h"

namespace sk::desktop {

inline constexpr int kUiAtlasSize = 2048;
inline constexpr int kFontRegionHeight = 1536;  // sprite cells fill the rows above

struct SpriteCell {
  std::string_view name;
  glm::vec2 uvMin{0.0f};
  glm::vec2 uvMax{0.0f};
};

struct UiAtlasDef {
  std::string regularFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  std::string boldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
  float fontEmPixels = 48.0f;
  LogFn log;
};

struct UiAtlas {
  RgbaImage image;  // kUiAtlasSize square
  Font regular;
  Font bold;
  std::vector<SpriteCell> sprites;  // kSpriteNames order; "white" first

  [[nodiscard]] const SpriteCell* findSprite(std::string_view name) const;
};

[[nodiscard]] UiAtlas buildUiAtlas(const UiAtlasDef& def);

struct UiVertex {
  glm::vec2 position;  // pixels from the bottom-left
  glm::vec2 uv;
  glm::vec4 colour;
  glm::vec2 local;  // from the rect center, for rounded corners
  glm::vec2 halfSize;
  glm::vec4 clip;  // min.x, min.y, max.x, max.y
  float cornerRadius;
  float distanceField;  // 0: a sprite; 1 + d for glyphs, whose atlas alpha is a distance field cut at 0.5 − d
};

class UiBatcher {
 public:
  explicit UiBatcher(LogFn log) : log_(std::move(log)) {}

  void clear() { vertices_.clear(); }
  void add(const UiAtlas& atlas, const UiDraw& item);
  [[nodiscard]] const std::vector<UiVertex>& vertices() const { return vertices_; }

 private:
  void addRect(const UiAtlas& atlas, const UiQuad& rect);
  void addText(const UiAtlas& atlas, const UiText& text);
  const SpriteCell& sprite(const UiAtlas& atlas, const std::string& name);

  LogFn log_;
  std::vector<UiVertex> vertices_;
  std::set<std::string, std::less<>> reported_;  // unknown sprite names already logged
};

}  // namespace sk::desktop
