#pragma once
// Fonts baked once at start as signed-distance glyphs into the UI atlas (so one bake serves every size),
// and text layout into glyph quads. Layout is pure: tests run it without a display.

#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/render/draw_list.h"
#include "desktop/render/textures.h"
#include "desktop/window/log.h"

namespace sk::desktop {

inline constexpr char32_t kFirstGlyph = 32;  // space
inline constexpr char32_t kLastGlyph = 255;  // basic Latin and Latin-1
inline constexpr char32_t kFallbackGlyph = '?';
// Beyond Latin-1, the marks a game's texts tend to use: dashes, quotes, bullet, ellipsis, euro, trade mark,
// arrows, star, ticks. Sorted.
inline constexpr std::array<char32_t, 19> kExtraGlyphs{0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                                       0x2026, 0x20AC, 0x2122, 0x2190, 0x2191, 0x2192, 0x2193,
                                                       0x2605, 0x2606, 0x2713, 0x2714, 0x2716};

struct Glyph {
  glm::vec2 atlasMin{0.0f};  // atlas pixels, bottom-left of the glyph's distance field
  glm::vec2 atlasMax{0.0f};
  glm::vec2 boxMin{0.0f};  // em units from the pen on the baseline, y up
  glm::vec2 boxMax{0.0f};
  float advance = 0.0f;  // em units
};

struct Font {
  float ascent = 0.0f;  // em units; descent is negative
  float descent = 0.0f;
  float lineGap = 0.0f;
  std::vector<Glyph> glyphs;   // kFirstGlyph .. kLastGlyph, then kExtraGlyphs
  std::vector<float> kerning;  // em units, printable ASCII pairs [left - 32][right - 32]
  float bakedEmPixels = 0.0f;  // em size in atlas pixels of the distance fields
  float fieldSpread = 0.0f;    // atlas pixels over which a field runs from its edge (0.5) to 0 or 1
  glm::vec2 atlasSize{1.0f};   // for uv

  [[nodiscard]] bool valid() const { return !glyphs.empty(); }
  [[nodiscard]] const Glyph& glyph(char32_t c) const;
  [[nodiscard]] float kern(char32_t left, char32_t right) const;
  [[nodiscard]] float lineHeight() const { return ascent - descent + lineGap; }
};

// Places glyph bitmaps left to right in rows, inside [origin, origin + size) of an atlas image.
class ShelfPacker {
 public:
  ShelfPacker(glm::ivec2 origin, glm::ivec2 size) : origin_(origin), size_(size), cursor_(origin) {}
  // Bottom-left corner of a free w × h area, or -1s when the region is full.
  glm::ivec2 place(int w, int h);

 private:
  glm::ivec2 origin_;
  glm::ivec2 size_;
  glm::ivec2 cursor_;
  int shelfHeight_ = 0;
};

struct FontBakeDef {
  std::string path;
  float emPixels = 48.0f;  // size of the distance fields; larger is sharper and costs atlas space
  int padding = 6;         // distance-field spread around each glyph, atlas pixels
  LogFn log;
};

// Writes glyph distance fields into atlas alpha (rgb set to white). An unreadable file gives an invalid
// Font and one log line naming the file.
[[nodiscard]] Font bakeFont(const FontBakeDef& def, RgbaImage& atlas, ShelfPacker& packer);

// Decodes UTF-8; malformed bytes become U+FFFD.
[[nodiscard]] std::u32string decodeUtf8(std::string_view text);

struct GlyphQuad {
  glm::vec2 min{0.0f};  // pixels
  glm::vec2 max{0.0f};
  glm::vec2 uvMin{0.0f};
  glm::vec2 uvMax{0.0f};
};

[[nodiscard]] float measureLine(const Font& font, std::u32string_view line, float fontSize);
// Breaks at '\n', and at spaces when text.wrap is set; lines are placed by the text's alignments.
[[nodiscard]] std::vector<std::u32string> breakLines(const Font& font, const UiText& text);
[[nodiscard]] std::vector<GlyphQuad> layoutText(const Font& font, const UiText& text);

}  // namespace sk::desktop
