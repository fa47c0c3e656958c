// Hands one frame of mapped window input to the engine: the buttons the game and the UI read, the raw
// "Horizontal" axis, the pointer, the screen size, focus and pause changes. No game rule lives here.
#pragma once

#include "desktop/window/input.h"

namespace sk::platform {
class App;
class ReplayRecorder;
class Store;
}  // namespace sk::platform

namespace sk::desktop {

// With `overlayUp` (the advertisement or the consent question) the game gets no buttons, axis or
// pointer: the overlay takes the input.
void feedInput(platform::App& app, const MappedInput& in, bool overlayUp);
// The same through a recorder, which tapes what changed for the session's replay.
void feedInput(platform::ReplayRecorder& recorder, const MappedInput& in, bool overlayUp);
// The mapping with the player's stored keys for the four game controls.
InputMapDef storedInputMap(const platform::Store& store);
// Every key the window saw, as the engine's keys: the settings screen waits for a key to bind.
void feedKeys(platform::App& app, const RawInput& raw);
// The same through a recorder (which tapes only the keys a replay needs).
void feedKeys(platform::ReplayRecorder& recorder, const RawInput& raw);

}  // namespace sk::desktop
