/*
 * Holds the accessibility options in one struct shared across the app and recolours objects to
 * match. Options are copied from the store on first use or when applyAccessibility runs, and each
 * read raises a generation number. PaletteColour compares that number with the last one it saw on
 * every update and repaints only when they differ, so no list of listeners is needed.
 */
#include "presentation/accessibility.h"

#include <algorithm>
#include <cmath>

#include "platform/core/app.h"
#include "platform/core/object.h"
#include "platform/presentation/presentation.h"
#include "platform/store/store.h"
#include "platform/ui/ui.h"
#include "run/keys.h"

namespace sk::presentation {

namespace p = sk::platform;
namespace keys = sk::run::keys;

std::optional<p::Colour> safeColour(std::string_view role) {
  for (const PaletteEntry& e : kSafePalette)
    if (e.role == role) return e.safe;
  return std::nullopt;
}

namespace {

Accessibility& state(p::App& app) { return app.shared<Accessibility>(); }

void readStored(p::App& app, Accessibility& a) {
  const p::Store& s = app.store();
  a.colourSafe = keys::get(s, keys::SettingsColourSafe) == 1;
  a.reducedMotion = keys::get(s, keys::SettingsReducedMotion) == 1;
  const float scale = keys::get(s, keys::SettingsTextScale);
  // A stored scale from a hand-edited or broken save stays within what the screens can hold.
  a.textScale = std::isfinite(scale) ? std::clamp(scale, 1.0f, 1.5f) : 1.0f;
  a.read = true;
  // Raised on every read, even when no value changed, so applying the options again always makes
  // the colours repaint.
  ++a.generation;
}

}  // namespace

const Accessibility& accessibility(p::App& app) {
  Accessibility& a = state(app);
  if (!a.read) readStored(app, a);
  return a;
}

void applyAccessibility(p::App& app) {
  Accessibility& a = state(app);
  readStored(app, a);
  p::ui(app).setTextScale(a.textScale);
}

// --- PaletteColour --------------------------------------------------------------------------------

void PaletteColour::onCreate() {
  // An unknown role is only logged; apply() still runs and leaves the object in its own colours,
  // since safeColour returns nothing.
  if (!safeColour(role)) app().log().write("PaletteColour: no palette role \"" + role + "\"");
  apply();
}

void PaletteColour::onUpdate() {
  if (accessibility(app()).generation != seen_) apply();
}

void PaletteColour::apply() {
  const Accessibility& a = accessibility(app());
  seen_ = a.generation;
  p::Object& o = object();
  auto* image = o.getComponent<p::Image>();
  auto* text = o.getComponent<p::Text>();
  auto* mesh = o.getComponent<p::MeshRenderer>();
  p::Material* material = mesh && !mesh->materials.empty() ? &mesh->materials.front() : nullptr;
  // The own colours are taken once, before the first repaint. Taking them again later could save
  // the safe colour as the object's own, and switching the palette off would no longer restore it.
  if (!own_) {
    if (image) image_ = image->colour;
    if (text) text_ = text->colour;
    if (material) material_ = material->colour;
    own_ = true;
  }
  const std::optional<p::Colour> safe = a.colourSafe ? safeColour(role) : std::nullopt;
  // Only red, green and blue are replaced: a "Coin" image with alpha 0.5 becomes (0.941, 0.894,
  // 0.259, 0.5), so a translucent object stays translucent.
  auto pick = [&safe](p::Colour own) { return safe ? p::Colour(safe->r, safe->g, safe->b, own.a) : own; };
  if (image) image->colour = pick(image_);
  if (text) text->colour = pick(text_);
  if (material) material->colour = pick(material_);
}

void PaletteColour::reflect(p::Reflect<PaletteColour>& r) { r.field("role", &PaletteColour::role); }

// --- RuvoAccessibility ----------------------------------------------------------------------------

void RuvoAccessibility::onCreate() { applyAccessibility(app()); }

}  // namespace sk::presentation
