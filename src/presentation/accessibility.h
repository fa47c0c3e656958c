// Options for players who tell colours apart differently, are troubled by motion or need larger text:
// a colour-blind-safe palette for pursuers, health, combo and coins, reduced motion (no camera shake,
// no hurt blink or body shake, no colour cycling) and a larger UI text scale. They are stored under
// keys of our own and take effect at once.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/reflect.h"

namespace sk::platform {
class App;
}

namespace sk::presentation {

// Okabe and Ito's colour-blind-safe colours: apart in lightness and along the blue–orange axis that
// all three common kinds of colour blindness keep.
struct PaletteEntry {
  std::string_view role;
  platform::Colour safe;
};
inline constexpr std::array<PaletteEntry, 4> kSafePalette{{
    {"Pursuer", {0.835f, 0.369f, 0.0f, 1}},  // vermillion
    {"Health", {0.0f, 0.447f, 0.698f, 1}},   // blue
    {"Combo", {0.8f, 0.475f, 0.655f, 1}},    // reddish purple
    {"Coin", {0.941f, 0.894f, 0.259f, 1}},   // yellow
}};
// The safe colour of a role; nothing for a role the palette lacks.
std::optional<platform::Colour> safeColour(std::string_view role);

inline constexpr float kLargeTextScale = 1.25f;

struct Accessibility {
  bool colourSafe = false;
  bool reducedMotion = false;
  float textScale = 1;
  std::uint64_t generation = 0;  // counts changes, so that colours know when to follow
  bool read = false;
};

// The app run's options, read from the store on first use.
const Accessibility& accessibility(platform::App& app);
// Reads the stored options again and applies them (the UI text scale at once; colours and motion on
// their next frame).
void applyAccessibility(platform::App& app);

// Colours an object's Image, Text or first material by its palette role: its own colour normally,
// the role's safe colour (alpha kept) with the colour-blind-safe palette.
class PaletteColour : public platform::Component {
 public:
  std::string role;

  void onCreate() override;
  void onUpdate() override;

  static void reflect(platform::Reflect<PaletteColour>& r);

 private:
  void apply();
  bool own_ = false;
  platform::Colour image_{1}, text_{1}, material_{1};
  std::uint64_t seen_ = 0;
};

// In every scene: applies the stored options when the scene loads.
class RuvoAccessibility : public platform::Component {
 public:
  void onCreate() override;
  static void reflect(platform::Reflect<RuvoAccessibility>&) {}
};

}  // namespace sk::presentation
