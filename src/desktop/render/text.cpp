/*
 * Bakes a font file into distance-field glyphs inside a shared atlas, then turns UI text into
 * textured quads. bakeFont comes first: it fills metrics, glyph boxes and kerning, taking atlas
 * space from a ShelfPacker. layoutText then decodes the UTF-8, breaks it into lines, measures them
 * and places the quads. Metrics are stored in em units, so one bake serves every font size by
 * multiplication. Text space has y pointing up, while the font library's bitmaps run top-down,
 * which explains the flips in blit and in the glyph boxes.
 */
#include "desktop/render/text.h"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <cassert>
#include <fstream>
#include <iterator>

namespace sk::desktop {
namespace {

constexpr char32_t kKernFirst = 32;
constexpr char32_t kKernLast = 126;
// 95 characters, so the kerning table has 95 * 95 = 9025 entries.
constexpr int kKernSpan = static_cast<int>(kKernLast - kKernFirst + 1);

std::vector<unsigned char> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened looks the same as an empty one, and bakeFont rejects both.
  if (!in) return {};
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Copies a top-down 8-bit distance field into the atlas (bottom-up rows) as white with that alpha.
void blit(RgbaImage& atlas, glm::ivec2 at, const unsigned char* field, int w, int h) {
  for (int row = 0; row < h; ++row) {
    for (int x = 0; x < w; ++x) {
      // The field's first row goes to the highest atlas row: with h = 3, row 0 lands at at.y + 2.
      std::uint8_t* px = atlas.pixel(at.x + x, at.y + (h - 1 - row));
      px[0] = px[1] = px[2] = 255;
      px[3] = field[row * w + x];
    }
  }
}

}  // namespace

// Never fails for an unknown character: it returns the fallback glyph. The slot order, main range
// and then kExtraGlyphs, must match the order in which bakeFont fills the table.
const Glyph& Font::glyph(char32_t c) const {
  assert(valid());
  if (c >= kFirstGlyph && c <= kLastGlyph) return glyphs[c - kFirstGlyph];
  // The binary search requires kExtraGlyphs to be sorted in ascending order.
  const auto* extra = std::lower_bound(kExtraGlyphs.begin(), kExtraGlyphs.end(), c);
  if (extra != kExtraGlyphs.end() && *extra == c) {
    return glyphs[(kLastGlyph - kFirstGlyph + 1) + static_cast<std::size_t>(extra - kExtraGlyphs.begin())];
  }
  return glyphs[kFallbackGlyph - kFirstGlyph];
}

float Font::kern(char32_t left, char32_t right) const {
  // Also covers the start of a line, where callers pass 0 as the left character.
  if (kerning.empty() || left < kKernFirst || left > kKernLast || right < kKernFirst || right > kKernLast) {
    return 0.0f;
  }
  // Rows are left characters and columns right ones: 'A' then 'V' reads entry 33 * 95 + 54 = 3189.
  return kerning[static_cast<std::size_t>(left - kKernFirst) * kKernSpan + (right - kKernFirst)];
}

// Fills rows from left to right and opens a new shelf above the tallest piece of the current one.
// Space is never given back.
glm::ivec2 ShelfPacker::place(int w, int h) {
  if (cursor_.x + w > origin_.x + size_.x) {
    cursor_ = {origin_.x, cursor_.y + shelfHeight_};
    shelfHeight_ = 0;
  }
  // Callers must test for the negative result. A piece that was too tall takes no space, so a
  // smaller one may still fit later.
  if (w > size_.x || cursor_.y + h > origin_.y + size_.y) return {-1, -1};
  const glm::ivec2 at = cursor_;
  cursor_.x += w + 1;  // a gap so bilinear taps never reach the neighbour
  shelfHeight_ = std::max(shelfHeight_, h + 1);
  return at;
}

// Returns a default Font when the file cannot be used, and otherwise logs a full atlas once and
// carries on. `info` points into the bytes of `file`, so that vector must outlive every stbtt call
// here.
Font bakeFont(const FontBakeDef& def, RgbaImage& atlas, ShelfPacker& packer) {
  const std::vector<unsigned char> file = readFile(def.path);
  stbtt_fontinfo info;
  if (file.empty() || !stbtt_InitFont(&info, file.data(), stbtt_GetFontOffsetForIndex(file.data(), 0))) {
    logLine(def.log, "font: cannot read " + def.path + "; text will not be drawn");
    return {};
  }
  Font font;
  font.bakedEmPixels = def.emPixels;
  font.fieldSpread = static_cast<float>(def.padding) * 0.5f;  // 128 of 255 over the padding
  font.atlasSize = glm::vec2(atlas.width, atlas.height);
  const float emScale = stbtt_ScaleForMappingEmToPixels(&info, 1.0f);  // font units → em
  int ascent = 0, descent = 0, lineGap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
  font.ascent = static_cast<float>(ascent) * emScale;
  font.descent = static_cast<float>(descent) * emScale;
  font.lineGap = static_cast<float>(lineGap) * emScale;

  const float fieldScale = stbtt_ScaleForMappingEmToPixels(&info, def.emPixels);
  // The outline is stored as 128 and falls to 0 at `padding` pixels outside it.
  const float distanceScale = 128.0f / static_cast<float>(def.padding);
  std::vector<char32_t> codepoints;
  for (char32_t c = kFirstGlyph; c <= kLastGlyph; ++c) codepoints.push_back(c);
  codepoints.insert(codepoints.end(), kExtraGlyphs.begin(), kExtraGlyphs.end());
  font.glyphs.resize(codepoints.size());
  std::vector<bool> missing(font.glyphs.size(), false);
  bool atlasFull = false;
  for (std::size_t i = 0; i < codepoints.size(); ++i) {
    Glyph& g = font.glyphs[i];
    const int index = stbtt_FindGlyphIndex(&info, static_cast<int>(codepoints[i]));
    // Index 0 is the font's "no such glyph". The fallback is copied in after the loop because it
    // may not have been baked yet at this point.
    if (index == 0) {
      missing[i] = true;
      continue;
    }
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&info, index, &advance, &bearing);
    g.advance = static_cast<float>(advance) * emScale;
    int w = 0, h = 0, xoff = 0, yoff = 0;
    unsigned char* field =
        stbtt_GetGlyphSDF(&info, fieldScale, index, def.padding, 128, distanceScale, &w, &h, &xoff, &yoff);
    // The advance is already set, so a space still moves the pen.
    if (field == nullptr) continue;  // blank glyphs such as the space have no field
    const glm::ivec2 at = packer.place(w, h);
    if (at.x < 0) {
      atlasFull = true;
    } else {
      blit(atlas, at, field, w, h);
      g.atlasMin = glm::vec2(at);
      g.atlasMax = glm::vec2(at + glm::ivec2(w, h));
      // yoff is measured downwards from the baseline to the bitmap's top, hence the negation and
      // the swap of top and bottom. With yoff -30, h 36 and 48 em pixels, the box runs from -0.125
      // to 0.625 em.
      g.boxMin = glm::vec2(static_cast<float>(xoff), -static_cast<float>(yoff + h)) / def.emPixels;
      g.boxMax = glm::vec2(static_cast<float>(xoff + w), -static_cast<float>(yoff)) / def.emPixels;
    }
    stbtt_FreeSDF(field, nullptr);
  }
  if (atlasFull) logLine(def.log, "font: atlas full while baking " + def.path + "; some glyphs are blank");
  for (std::size_t i = 0; i < missing.size(); ++i) {
    if (missing[i]) font.glyphs[i] = font.glyphs[kFallbackGlyph - kFirstGlyph];
  }
  font.kerning.assign(static_cast<std::size_t>(kKernSpan) * kKernSpan, 0.0f);
  for (char32_t l = kKernFirst; l <= kKernLast; ++l) {
    for (char32_t r = kKernFirst; r <= kKernLast; ++r) {
      const int k = stbtt_GetCodepointKernAdvance(&info, static_cast<int>(l), static_cast<int>(r));
      font.kerning[static_cast<std::size_t>(l - kKernFirst) * kKernSpan + (r - kKernFirst)] =
          static_cast<float>(k) * emScale;
    }
  }
  return font;
}

// Malformed bytes become U+FFFD and decoding resumes at the next byte, so bad input cannot stop
// the loop. The two bytes C3 A9 give (0x03 << 6) | 0x29 = 0xE9.
std::u32string decodeUtf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int extra = 0;
    char32_t c = 0;
    if (lead < 0x80) {
      c = lead;
    } else if ((lead & 0xe0) == 0xc0) {
      extra = 1;
      c = lead & 0x1f;
    } else if ((lead & 0xf0) == 0xe0) {
      extra = 2;
      c = lead & 0x0f;
    } else if ((lead & 0xf8) == 0xf0) {
      extra = 3;
      c = lead & 0x07;
    } else {
      out.push_back(0xfffd);
      ++i;
      continue;
    }
    // Makes sure the last continuation byte exists before the loop reads it. A sequence cut off at
    // the end therefore yields one U+FFFD for each byte left.
    bool ok = i + static_cast<std::size_t>(extra) < text.size();
    for (int k = 1; ok && k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      ok = (next & 0xc0) == 0x80;
      c = (c << 6) | (next & 0x3f);
    }
    if (!ok) {
      out.push_back(0xfffd);
      ++i;
      continue;
    }
    out.push_back(c);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

// Has to add the same kerning and advances as the pen in layoutText, or aligned and wrapped lines
// would drift from their measured width.
float measureLine(const Font& font, std::u32string_view line, float fontSize) {
  float width = 0.0f;
  char32_t previous = 0;
  for (char32_t c : line) {
    width += (font.kern(previous, c) + font.glyph(c).advance) * fontSize;
    previous = c;
  }
  return width;
}

// Always returns at least one line. Blank paragraphs stay as empty lines so they keep their
// height.
std::vector<std::u32string> breakLines(const Font& font, const UiText& text) {
  std::vector<std::u32string> lines;
  const std::u32string all = decodeUtf8(text.text);
  std::size_t start = 0;
  // The <= lets text ending in a newline produce a final empty line; start then becomes size + 1
  // and ends the loop.
  while (start <= all.size()) {
    const std::size_t end = std::min(all.find(U'\n', start), all.size());
    const std::u32string paragraph = all.substr(start, end - start);
    start = end + 1;
    if (!text.wrap) {
      lines.push_back(paragraph);
      continue;
    }
    std::u32string current;
    std::size_t wordStart = 0;
    while (wordStart <= paragraph.size()) {
      const std::size_t wordEnd = std::min(paragraph.find(U' ', wordStart), paragraph.size());
      const std::u32string word = paragraph.substr(wordStart, wordEnd - wordStart);
      wordStart = wordEnd + 1;
      const std::u32string joined = current.empty() ? word : current + U' ' + word;
      // The first word is accepted at any width, so a word wider than the area overflows on a line
      // of its own instead of being split.
      if (!current.empty() && measureLine(font, joined, text.fontSize) > text.area.size.x) {
        lines.push_back(current);
        current = word;
      } else {
        current = joined;
      }
    }
    lines.push_back(current);
  }
  return lines;
}

std::vector<GlyphQuad> layoutText(const Font& font, const UiText& text) {
  std::vector<GlyphQuad> quads;
  if (!font.valid() || text.text.empty()) return quads;
  // A text scaled past its own size shrinks back, as far as its least size, until its lines fit unbroken;
  // only then does wrapping break them.
  UiText sized = text;
  // A widest line of 300 at size 20 in an area of 200 gives 0.99 * 20 * 200 / 300 = 13.2, unless
  // minFontSize is larger.
  if (text.minFontSize > 0 && text.minFontSize < text.fontSize) {
    UiText whole = text;
    whole.wrap = false;
    float widest = 0;
    for (const std::u32string& line : breakLines(font, whole))
      widest = std::max(widest, measureLine(font, line, text.fontSize));
    if (widest > text.area.size.x)
      // A hair under the exact fit, so that the measure in the wrap below does not round past the edge.
      sized.fontSize = std::max(text.minFontSize, 0.99f * text.fontSize * text.area.size.x / widest);
  }
  const float size = sized.fontSize;
  const std::vector<std::u32string> lines = breakLines(font, sized);
  const float lineStep = font.lineHeight() * size;
  // One line spans ascent to descent, with descent below the baseline and so negative; each
  // further line adds a full step.
  const float blockHeight =
      (font.ascent - font.descent) * size + static_cast<float>(lines.size() - 1) * lineStep;
  const glm::vec2 lo = text.area.min;
  const glm::vec2 hi = text.area.min + text.area.size;
  float blockTop = hi.y;
  // For an area from 0 to 100 and a block 40 high, the top is at 70 and the bottom at 30.
  if (text.verticalAlign == TextVAlign::Middle) blockTop = (lo.y + hi.y + blockHeight) * 0.5f;
  if (text.verticalAlign == TextVAlign::Bottom) blockTop = lo.y + blockHeight;
  // The pen rides on the baseline, one ascent below the top of the block.
  glm::vec2 pen{0.0f, blockTop - font.ascent * size};
  for (const std::u32string& line : lines) {
    const float width = measureLine(font, line, size);
    pen.x = lo.x;
    if (text.align == TextAlign::Center) pen.x = (lo.x + hi.x - width) * 0.5f;
    if (text.align == TextAlign::Right) pen.x = hi.x - width;
    char32_t previous = 0;
    for (char32_t c : line) {
      pen.x += font.kern(previous, c) * size;
      previous = c;
      const Glyph& g = font.glyph(c);
      // Glyphs without an atlas rectangle emit no quad but still advance the pen.
      if (g.atlasMax.x > g.atlasMin.x) {
        quads.push_back({pen + g.boxMin * size, pen + g.boxMax * size, g.atlasMin / font.atlasSize,
                         g.atlasMax / font.atlasSize});
      }
      pen.x += g.advance * size;
    }
    pen.y -= lineStep;
  }
  return quads;
}

}  // namespace sk::desktop
