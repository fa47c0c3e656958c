/*
 * Turns UI items into one flat list of textured triangles and builds the atlas image they sample.
 * buildUiAtlas puts glyph distance fields in the lower rows and sprite cells above them;
 * UiBatcher::add then passes an item to addRect or addText. Both describe a rectangle as a
 * RectFrame and cut it into triangles whose vertices take their uv from their place in that frame.
 * Vertices pile up in call order until clear(), so the order of add calls is the paint order. The
 * atlas must hold its sprites before the first add, because unknown names fall back to the first
 * one.
 */
#include "desktop/render/ui_batch.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>

namespace sk::desktop {
namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
// Bounds far beyond any screen, so an unclipped item can fill the same vertex field as a clipped
// one.
constexpr glm::vec4 kNoClip{-1e9f, -1e9f, 1e9f, 1e9f};

glm::vec4 clipOf(const std::optional<PixelRect>& clip) {
  if (!clip) return kNoClip;
  return {clip->min, clip->min + clip->size};
}

// Goes row by row because atlas rows are longer than sprite rows. Nothing checks bounds: the
// caller keeps at plus the sprite's size inside the atlas.
void copySprite(RgbaImage& atlas, const RgbaImage& sprite, glm::ivec2 at) {
  for (int y = 0; y < sprite.height; ++y) {
    std::copy_n(sprite.pixel(0, y), 4 * sprite.width, atlas.pixel(at.x, at.y + y));
  }
}

// What every vertex of one rect shares; positions map linearly onto the sprite's uv.
struct RectFrame {
  glm::vec2 lo;
  glm::vec2 hi;
  glm::vec2 uvLo;
  glm::vec2 uvHi;
  glm::vec4 colour;
  glm::vec4 clip;
  float radius;
  float distanceField;
};

// The uv follows from where p lies in the whole rect, so a partial fill crops the sprite instead
// of squeezing it: the right edge of a half fill gets t.x = 0.5. The local position and half size
// also describe the whole rect, which keeps rounded corners in place.
UiVertex vertexAt(const RectFrame& f, glm::vec2 p) {
  // addRect rejects empty rects but glyph quads arrive unchecked; the floor keeps a zero-sized one
  // from dividing by zero.
  const glm::vec2 size = glm::max(f.hi - f.lo, glm::vec2(1e-6f));
  const glm::vec2 t = (p - f.lo) / size;
  const glm::vec2 center = (f.lo + f.hi) * 0.5f;
  return {p,
          glm::mix(f.uvLo, f.uvHi, t),
          f.colour,
          p - center,
          (f.hi - f.lo) * 0.5f,
          f.clip,
          f.radius,
          f.distanceField};
}

void pushTriangle(std::vector<UiVertex>& out, const RectFrame& f, glm::vec2 a, glm::vec2 b, glm::vec2 c) {
  out.push_back(vertexAt(f, a));
  out.push_back(vertexAt(f, b));
  out.push_back(vertexAt(f, c));
}

// Both triangles run counter-clockwise with y up. A clockwise pushRadial fan winds the other way,
// so face culling would drop it.
void pushBox(std::vector<UiVertex>& out, const RectFrame& f, glm::vec2 lo, glm::vec2 hi) {
  pushTriangle(out, f, lo, {hi.x, lo.y}, hi);
  pushTriangle(out, f, lo, hi, {lo.x, hi.y});
}

// Where a ray from the center at `angle` leaves the rect (angles measured in the rect's own square).
glm::vec2 rimPoint(const RectFrame& f, float angle) {
  const glm::vec2 d{std::cos(angle), std::sin(angle)};
  // Dividing by the larger component moves the point from the unit circle to the unit square:
  // (0.71, 0.71) becomes the corner (1, 1). That component is at least 0.7, so it is never zero.
  const glm::vec2 onSquare = d / std::max(std::abs(d.x), std::abs(d.y));
  return (f.lo + f.hi) * 0.5f + onSquare * (f.hi - f.lo) * 0.5f;
}

// A fan from the center over the swept part of the rim; corners split the rim so every piece is exact.
void pushRadial(std::vector<UiVertex>& out, const RectFrame& f, float amount, int origin, bool clockwise) {
  // Origin 0 starts at the bottom, 1 right, 2 top, 3 left. The double modulo folds other values
  // in, so -1 counts as 3.
  const float start = std::numbers::pi_v<float> * 0.5f * static_cast<float>((origin % 4 + 4) % 4 - 1);
  const float sign = clockwise ? -1.0f : 1.0f;
  const float sweep = amount * kTwoPi;
  std::vector<float> steps{0.0f};
  for (int k = 0; k < 4; ++k) {
    const float corner = std::numbers::pi_v<float> * (0.25f + 0.5f * static_cast<float>(k));
    // How far the sweep travels before it meets this corner; the two added turns keep fmod's
    // argument positive. Clockwise from the top, the corners lie at 45, 135, 225 and 315 degrees,
    // so an amount of 0.65 (234 degrees) keeps three of them and yields four triangles.
    const float t = std::fmod(sign * (corner - start) + 2.0f * kTwoPi, kTwoPi);
    if (t > 0.0f && t < sweep) steps.push_back(t);
  }
  // The loop visits corners counter-clockwise from 45 degrees, whatever the start and direction,
  // so their distances come unsorted.
  std::sort(steps.begin(), steps.end());
  steps.push_back(sweep);
  const glm::vec2 center = (f.lo + f.hi) * 0.5f;
  for (std::size_t i = 0; i + 1 < steps.size(); ++i) {
    pushTriangle(out, f, center, rimPoint(f, start + sign * steps[i]),
                 rimPoint(f, start + sign * steps[i + 1]));
  }
}

}  // namespace

// The result points into the sprites vector and dies when that vector grows or the atlas goes.
const SpriteCell* UiAtlas::findSprite(std::string_view name) const {
  for (const SpriteCell& cell : sprites) {
    if (cell.name == name) return &cell;
  }
  return nullptr;
}

UiAtlas buildUiAtlas(const UiAtlasDef& def) {
  UiAtlas atlas;
  atlas.image.width = kUiAtlasSize;
  atlas.image.height = kUiAtlasSize;
  atlas.image.rgba.assign(static_cast<std::size_t>(kUiAtlasSize) * kUiAtlasSize * 4, 0);
  // Transparent white everywhere, so filtering at glyph edges never darkens the tint.
  for (std::size_t i = 0; i < atlas.image.rgba.size(); i += 4) {
    atlas.image.rgba[i] = atlas.image.rgba[i + 1] = atlas.image.rgba[i + 2] = 255;
  }
  // Both fonts share this packer, so bold glyphs continue where the regular ones stop, and its
  // height keeps them out of the sprite rows.
  ShelfPacker packer({0, 0}, {kUiAtlasSize, kFontRegionHeight});
  atlas.regular = bakeFont({def.regularFont, def.fontEmPixels, 6, def.log}, atlas.image, packer);
  atlas.bold = bakeFont({def.boldFont, def.fontEmPixels, 6, def.log}, atlas.image, packer);
  // Bold text still draws when only the bold file fails; if both fail, addText skips all text.
  if (!atlas.bold.valid()) atlas.bold = atlas.regular;

  // 2048 / 256 gives 8 cells a row, and two rows fit above the fonts: 16 cells for 11 names.
  constexpr int kPerRow = kUiAtlasSize / kSpriteSize;
  static_assert(kSpriteNames.size() <= kPerRow * ((kUiAtlasSize - kFontRegionHeight) / kSpriteSize));
  const glm::vec2 texel(1.0f / kUiAtlasSize);
  for (std::size_t i = 0; i < kSpriteNames.size(); ++i) {
    const glm::ivec2 at{static_cast<int>(i % kPerRow) * kSpriteSize,
                        kFontRegionHeight + static_cast<int>(i / kPerRow) * kSpriteSize};
    const RgbaImage sprite = makeSprite(kSpriteNames[i]);
    assert(sprite.width == kSpriteSize && "every listed sprite is drawn");
    copySprite(atlas.image, sprite, at);
    // Half a texel in from the cell's edge so filtering never samples the next cell.
    atlas.sprites.push_back(
        {kSpriteNames[i], (glm::vec2(at) + 1.0f) * texel, (glm::vec2(at + kSpriteSize) - 1.0f) * texel});
  }
  return atlas;
}

const SpriteCell& UiBatcher::sprite(const UiAtlas& atlas, const std::string& name) {
  if (const SpriteCell* cell = atlas.findSprite(name.empty() ? "white" : name)) return *cell;
  // The set outlives clear(), so a bad name drawn every frame is logged once per batcher.
  if (reported_.insert(name).second) logLine(log_, "ui: unknown sprite '" + name + "', drawn plain");
  return atlas.sprites.front();
}

void UiBatcher::add(const UiAtlas& atlas, const UiDraw& item) {
  if (const auto* rect = std::get_if<UiQuad>(&item)) {
    addRect(atlas, *rect);
  } else {
    addText(atlas, std::get<UiText>(item));
  }
}

void UiBatcher::addRect(const UiAtlas& atlas, const UiQuad& rect) {
  // std::clamp lets NaN through and NaN <= 0 is false, so without this test a NaN fill would reach
  // the vertices.
  const float amount = std::isnan(rect.fillAmount) ? 0.0f : std::clamp(rect.fillAmount, 0.0f, 1.0f);
  if (amount <= 0.0f || rect.colour.a <= 0.0f || rect.area.size.x <= 0.0f || rect.area.size.y <= 0.0f) return;
  const SpriteCell& cell = sprite(atlas, rect.sprite);
  const glm::vec2 lo = rect.area.min;
  const glm::vec2 hi = rect.area.min + rect.area.size;
  // A radius of 30 on a 100 × 40 rect becomes 20, which gives fully round ends; a negative one
  // becomes 0 below.
  const float radius = std::min(rect.cornerRadius, 0.5f * std::min(rect.area.size.x, rect.area.size.y));
  const RectFrame frame{
      lo, hi, cell.uvMin, cell.uvMax, rect.colour, clipOf(rect.clip), std::max(radius, 0.0f), 0.0f};
  switch (rect.fillMethod) {
    case QuadFill::Horizontal: {
      // Origin 1 anchors the fill at the right edge, any other value at the left; the vertical
      // case does the same with top and bottom.
      const float w = rect.area.size.x * amount;
      if (rect.fillOrigin == 1) {
        pushBox(vertices_, frame, {hi.x - w, lo.y}, hi);
      } else {
        pushBox(vertices_, frame, lo, {lo.x + w, hi.y});
      }
      break;
    }
    case QuadFill::Vertical: {
      const float h = rect.area.size.y * amount;
      if (rect.fillOrigin == 1) {
        pushBox(vertices_, frame, {lo.x, hi.y - h}, hi);
      } else {
        pushBox(vertices_, frame, lo, {hi.x, lo.y + h});
      }
      break;
    }
    case QuadFill::Radial360:
      // A full turn is the plain rect, so two triangles replace the fan.
      if (amount >= 1.0f) {
        pushBox(vertices_, frame, lo, hi);
      } else {
        pushRadial(vertices_, frame, amount, rect.fillOrigin, rect.fillClockwise);
      }
      break;
  }
}

void UiBatcher::addText(const UiAtlas& atlas, const UiText& text) {
  const Font& font = text.bold ? atlas.bold : atlas.regular;
  if (!font.valid() || text.fontSize <= 0.0f) return;
  const std::vector<GlyphQuad> quads = layoutText(font, text);
  const glm::vec4 clip = clipOf(text.clip);
  auto emit = [&](glm::vec2 offset, glm::vec4 colour, float grow) {
    for (const GlyphQuad& q : quads) {
      const RectFrame frame{q.min + offset, q.max + offset, q.uvMin, q.uvMax,
                            colour,         clip,           0.0f,    1.0f + grow};
      pushBox(vertices_, frame, frame.lo, frame.hi);
    }
  };
  // An outline cuts the distance field further out: pixels on screen → atlas pixels → field units. The
  // field only reaches half a unit out, so wider outlines are capped there.
  const bool outlined = text.outlineColour.a > 0.0f && text.outlineWidth > 0.0f;
  // A 4 pixel outline on 64 pixel text baked at 48 is 3 atlas pixels; with a fieldSpread of 6 it
  // grows the cut by 0.25.
  const float atlasPixels = text.outlineWidth * font.bakedEmPixels / text.fontSize;
  const float grow =
      outlined ? std::min(atlasPixels * 0.5f / std::max(font.fieldSpread, 1e-3f), 0.45f) : 0.0f;
  // The shadow grows with the outline so that it matches the outlined shape. Shadow, outline and
  // fill go in this order because later triangles cover earlier ones.
  if (text.shadowColour.a > 0.0f) emit(text.shadowOffset, text.shadowColour, grow);
  if (outlined) emit({0.0f, 0.0f}, text.outlineColour, grow);
  if (text.colour.a > 0.0f) emit({0.0f, 0.0f}, text.colour, 0.0f);
}

}  // namespace sk::desktop
