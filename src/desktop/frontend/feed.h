// Hands one frame of mapped window input to the engine: the buttons the game and the UI read, the raw
// "Horizontal" axis, the pointer, the screen size, focus and pause changes. No game rule lives here.
#pragma once

#include "desktop/window/input.h"

namespace sk::platform {
class App;
}

namespace sk::desktop {

// The engine's key code for Delete (GLFW's numbering): the developer's store reset.
inline constexpr int kEngineKeyDelete = 261;

// With `overlayUp` (the advertisement or the consent question) the game gets no buttons, axis or
// pointer: the overlay takes the input.
void feedInput(platform::App& app, const MappedInput& in, bool overlayUp);

}  // namespace sk::desktop
