// Hands one frame of mapped window input to the engine: the buttons the game and the UI read, the raw
// "Horizontal" axis, the pointer, the screen size, focus and pause changes. No game rule lives here.
#pragma once

#include "desktop/window/input.h"

namespace sk::platform {
class App;
}

namespace sk::desktop {

// With `overlayUp` (the advertisement or the consent question) the game gets no buttons, axis or
// pointer: the overlay takes the input.
void feedInput(platform::App& app, const MappedInput& in, bool overlayUp);

}  // namespace sk::desktop
