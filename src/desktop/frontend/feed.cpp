#include "desktop/frontend/feed.h"

#include <utility>

#include "platform/core/app.h"

namespace sk::desktop {

void feedInput(platform::App& app, const MappedInput& in, bool overlayUp) {
  platform::Input& engine = app.input();
  engine.setScreen(in.screenSize.x, in.screenSize.y);
  engine.setKey(platform::Key::Delete, in.deleteHeld);  // the developer's store reset
  const std::pair<const char*, const MappedButton*> buttons[] = {
      {"Submit", &in.submit}, {"Cancel", &in.cancel}, {"Up", &in.up},
      {"Down", &in.down},     {"Left", &in.left},     {"Right", &in.right}};
  if (overlayUp) {
    engine.setAxisRaw("Horizontal", 0);
    for (const auto& [name, b] : buttons) engine.setButton(name, false);
    return;
  }
  engine.setAxisRaw("Horizontal", in.horizontalRaw);
  for (const auto& [name, b] : buttons) engine.setButton(name, b->held || b->wentDown);
  if (in.pointer.wentDown) engine.setPointer(platform::PointerPhase::Down, in.pointerPosition);
  if (in.pointer.wentUp) engine.setPointer(platform::PointerPhase::Up, in.pointerPosition);
  if (!in.pointer.wentDown && !in.pointer.wentUp)
    engine.setPointer(platform::PointerPhase::Move, in.pointerPosition);
  if (in.wheel != 0.0f) engine.addWheel(in.wheel);
  for (bool focused : in.focusChanges) app.reportFocus(focused);
  for (bool paused : in.pauseChanges) app.reportPause(paused);
}

}  // namespace sk::desktop
