#pragma once
// Procedural images made at start: surface textures for meshes (all one size, so they share one texture
// array on the GPU) and UI sprites (anti-aliased shapes in square cells; "white" is a plain square).

#include <array>
#include <string_view>

#include "desktop/render/image.h"

namespace sk::desktop {

inline constexpr int kSurfaceSize = 512;  // the ground tile spans a town block, so it needs the detail
inline constexpr int kSpriteSize = 256;

// Mesh textures by name, in layer order. "white" is layer 0 and the fallback for unknown names; "blob" is
// the soft disc under shadow casters; "paint_*" are vehicle bodies.
inline constexpr std::array<std::string_view, 17> kSurfaceTextureNames{
    "white",       "ground",        "road",         "checker",     "grass",          "blob",
    "paint_red",   "paint_blue",    "paint_white",  "paint_black", "paint_graphite", "paint_navy",
    "paint_green", "paint_yellow",  "paint_orange", "paint_purple", "paint_teal"};
[[nodiscard]] RgbaImage makeSurfaceTexture(std::string_view name);  // kSurfaceSize square; unknown: empty

inline constexpr std::array<std::string_view, 11> kSpriteNames{
    "white", "circle", "ring",  "pause",         "music",        "sound",
    "share", "coin",   "heart", "joystick_base", "joystick_knob"};
[[nodiscard]] RgbaImage makeSprite(std::string_view name);  // kSpriteSize square; unknown: empty

}  // namespace sk::desktop
