/*
 * Passes a frame of window input to either the live app or a replay recorder. Both go through the
 * same templates, so they get the same calls in the same order. feedInput sends the mapped
 * controls, feedKeys the raw keys, and storedInputMap supplies the key bindings for mapping window
 * input.
 */
#include "desktop/frontend/feed.h"

#include <utility>

#include "platform/automation/replay.h"
#include "platform/core/app.h"
#include "presentation/key_bindings.h"

namespace sk::desktop {

namespace {

// The app's own input as a sink with the recorder's calls.
struct AppSink {
  // Borrowed: a sink lives only for the feeding call that makes it.
  platform::App& app;
  void button(const std::string& name, bool held) { app.input().setButton(name, held); }
  void axis(const std::string& name, float raw) { app.input().setAxisRaw(name, raw); }
  void pointer(platform::PointerPhase phase, platform::Vec2 p) { app.input().setPointer(phase, p); }
  void wheel(float notches) { app.input().addWheel(notches); }
  void key(platform::Key key, bool held) { app.input().setKey(key, held); }
  void screen(int width, int height) { app.input().setScreen(width, height); }
  void focus(bool focused) { app.reportFocus(focused); }
  void pause(bool paused) { app.reportPause(paused); }
};

template <class Sink>
void feed(Sink& engine, const MappedInput& in, bool overlayUp) {
  // Sent before the overlay check, so the engine's screen size stays current while an overlay is
  // up.
  engine.screen(in.screenSize.x, in.screenSize.y);
  engine.key(platform::Key::Delete, in.deleteHeld);
  const std::pair<const char*, const MappedButton*> buttons[] = {
      {"Submit", &in.submit}, {"Cancel", &in.cancel}, {"Up", &in.up},
      {"Down", &in.down},     {"Left", &in.left},     {"Right", &in.right}};
  if (overlayUp) {
    // Zero and releases are sent, not silence: a button held when the overlay appeared would
    // otherwise stay held in the engine.
    engine.axis("Horizontal", 0);
    for (const auto& [name, b] : buttons) engine.button(name, false);
    return;
  }
  engine.axis("Horizontal", in.horizontalRaw);
  // A tap that begins and ends between two polls has held false but wentDown true. It counts as
  // held for this frame, and the next frame releases it.
  for (const auto& [name, b] : buttons) engine.button(name, b->held || b->wentDown);
  // Down goes before Up, so a click within a single frame arrives as a press and then a release.
  // Move is sent only when neither happened, since both carry the position already.
  if (in.pointer.wentDown) engine.pointer(platform::PointerPhase::Down, in.pointerPosition);
  if (in.pointer.wentUp) engine.pointer(platform::PointerPhase::Up, in.pointerPosition);
  if (!in.pointer.wentDown && !in.pointer.wentUp) engine.pointer(platform::PointerPhase::Move, in.pointerPosition);
  if (in.wheel != 0.0f) engine.wheel(in.wheel);
  // Passed on one by one, so focus lost and regained within a frame reaches the engine as two
  // changes.
  for (bool focused : in.focusChanges) engine.focus(focused);
  for (bool paused : in.pauseChanges) engine.pause(paused);
}

}  // namespace

void feedInput(platform::App& app, const MappedInput& in, bool overlayUp) {
  AppSink sink{app};
  feed(sink, in, overlayUp);
}

void feedInput(platform::ReplayRecorder& recorder, const MappedInput& in, bool overlayUp) {
  feed(recorder, in, overlayUp);
}

InputMapDef storedInputMap(const platform::Store& store) {
  using presentation::Control;
  const presentation::KeyBindings bound = presentation::loadBindings(store);
  return {.bindings = {.steerLeft = bound.key(Control::SteerLeft),
                       .steerRight = bound.key(Control::SteerRight),
                       .pause = bound.key(Control::Pause),
                       .confirm = bound.key(Control::Confirm)}};
}

namespace {

template <class Sink>
void feedAllKeys(Sink& engine, const RawInput& raw) {
  auto one = [&engine](int code, const ButtonState& k) {
    // Codes the engine does not know are dropped before the cast. A press counts even if the key
    // is up again by now, so quick taps are not lost.
    if (platform::isKey(code)) engine.key(static_cast<platform::Key>(code), k.held || k.presses > 0);
  };
  // Keys that are up are sent too, which is how the engine learns of a release. These are indexed
  // by the window's own Key and need keyCode; otherKeys already carry their codes.
  for (int i = 0; i < kKeyCount; ++i) one(keyCode(static_cast<Key>(i)), raw.keys[static_cast<std::size_t>(i)]);
  for (const auto& [code, k] : raw.otherKeys) one(code, k);
}

}  // namespace

void feedKeys(platform::App& app, const RawInput& raw) {
  AppSink sink{app};
  feedAllKeys(sink, raw);
}

void feedKeys(platform::ReplayRecorder& recorder, const RawInput& raw) { feedAllKeys(recorder, raw); }

}  // namespace sk::desktop
