// Hands one frame of mapped window input to the engine: the buttons the game and the UI read, the raw
// "Horizontal" axis, the pointer, the screen size, focus and pause changes. No game rule lives here.
#pragma once

#include "desktop/window/input.h"

namespace sk::platform {
class App;
class ReplayRecorder;
}  // namespace sk::platform

namespace sk::desktop {

// With `overlayUp` (the advertisement or the consent question) the game gets no buttons, axis or
// pointer: the overlay takes the input.
void feedInput(platform::App& app, const MappedInput& in, bool overlayUp);
// The same through a recorder, which tapes what changed for the session's replay.
void feedInput(platform::ReplayRecorder& recorder, const MappedInput& in, bool overlayUp);

}  // namespace sk::desktop
