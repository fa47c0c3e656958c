// Keyboard and gamepad focus over the topmost open screen. The rules are written down in ui.h.
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/app.h"
#include "platform/ui/ui.h"

namespace sk::platform {

namespace {

// Direction buttons, in the order their vectors are listed.
constexpr const char* kDirButtons[] = {"Up", "Down", "Left", "Right"};
const Vec2 kDirs[] = {{0, 1}, {0, -1}, {-1, 0}, {1, 0}};
constexpr double kRepeatDelay = 0.45;  // s of unscaled time before a held direction repeats
constexpr double kRepeatPeriod = 0.15;

bool under(const Object& o, const Object& root) {
  for (const Object* p = &o; p; p = p->parent())
    if (p == &root) return true;
  return false;
}

bool sliderAlong(const Slider& s, Vec2 dir) {
  const bool vertical =
      s.direction == SliderDirection::BottomToTop || s.direction == SliderDirection::TopToBottom;
  return vertical ? dir.y != 0 : dir.x != 0;
}

}  // namespace

void UiScreen::reflect(Reflect<UiScreen>& r) {
  r.field("defaultFocus", &UiScreen::defaultFocus).field("cancelButton", &UiScreen::cancelButton);
}

void UiScreen::onEnable() { ui(app()).openScreens_.emplace_back(this); }

void UiScreen::onDisable() {
  lastFocus_ = {};
  auto& list = ui(app()).openScreens_;
  list.erase(std::remove_if(list.begin(), list.end(), [this](const Ref<UiScreen>& r) { return r.get() == this || !r; }),
             list.end());
}

bool UiSystem::anyScreenOpen() const {
  return std::any_of(openScreens_.begin(), openScreens_.end(), [](const Ref<UiScreen>& r) { return bool(r); });
}

bool UiSystem::focusVisible() const {
  const UiScreen* top = top_.get();
  Object* f = focus_.get();
  return top && f && f->shown() && under(*f, top->object());
}

std::vector<const UiSystem::Focusable*> UiSystem::focusSet(const UiScreen& screen) const {
  std::vector<const Focusable*> out;
  for (const Focusable& f : focusables_) {
    const bool usable = f.button ? f.button->interactable : f.slider->interactable;
    if (usable && under(*f.object, screen.object())) out.push_back(&f);
  }
  return out;
}

// The nearest control that way: first those whose span across the direction overlaps the focused
// one's (a row or a column), by distance along it; else any ahead, by distance with sideways steps
// counting double.
void UiSystem::navigate(Vec2 dir, const std::vector<const Focusable*>& set) {
  const Focusable* from = nullptr;
  for (const Focusable* f : set)
    if (f->object == focus_.get()) from = f;
  if (!from) return;
  if (from->slider && sliderAlong(*from->slider, dir)) {
    Slider& s = *from->slider;
    const bool reversed =
        s.direction == SliderDirection::RightToLeft || s.direction == SliderDirection::TopToBottom;
    const float step = (dir.x + dir.y) * (reversed ? -0.1f : 0.1f);
    s.setNormalizedValue(s.normalizedValue() + step);
    return;
  }
  const Vec2 c = from->rect.center();
  const Focusable* best = nullptr;
  bool bestInLine = false;
  float bestScore = std::numeric_limits<float>::infinity();
  for (const Focusable* f : set) {
    if (f == from) continue;
    const Vec2 d = f->rect.center() - c;
    const float along = d.x * dir.x + d.y * dir.y;
    if (along <= 0.5f) continue;
    const float side = std::fabs(d.x * dir.y - d.y * dir.x);
    const UiRect& a = from->rect;
    const UiRect& b = f->rect;
    const bool inLine = dir.x != 0 ? (b.y < a.y + a.h && a.y < b.y + b.h) : (b.x < a.x + a.w && a.x < b.x + b.w);
    const float score = inLine ? along : along + 2 * side;
    if ((inLine && !bestInLine) || (inLine == bestInLine && score < bestScore)) {
      best = f;
      bestInLine = inLine;
      bestScore = score;
    }
  }
  if (best) focus_ = ObjectRef(best->object);
}

UiScreen* UiSystem::settleTop() {
  const bool open = anyScreenOpen();
  // World-space canvases take neither focus nor pointer: the draw list lays them out when read.
  if (open) layoutCanvases(false);
  UiScreen* top = open && !drawnScreens_.empty() ? drawnScreens_.back() : nullptr;

  if (top != top_.get()) {
    if (UiScreen* covered = top_.get(); covered && covered->activeAndEnabled()) covered->lastFocus_ = focus_;
    top_ = Ref<UiScreen>(top);
    if (top) {
      Object* back = top->lastFocus_.get();
      focus_ = back ? top->lastFocus_ : top->defaultFocus;
    }
  }
  if (top) {
    const std::vector<const Focusable*> set = focusSet(*top);
    auto inSet = [&set](const Object* o) {
      return o && std::any_of(set.begin(), set.end(), [o](const Focusable* f) { return f->object == o; });
    };
    if (!inSet(focus_.get())) {
      // The default if it can take the focus, else the first control; nothing when the set is empty.
      Object* d = top->defaultFocus.get();
      focus_ = ObjectRef(inSet(d) ? d : (set.empty() ? nullptr : set.front()->object));
    }
  }
  return top;
}

void UiSystem::focusStep() {
  Input& in = app_.input();
  // After the pointer's clicks, which may have opened or closed a screen.
  UiScreen* top = settleTop();
  bool clicked = false;

  if (top) {
    const std::vector<const Focusable*> set = focusSet(*top);
    auto inSet = [&set](const Object* o) {
      return o && std::any_of(set.begin(), set.end(), [o](const Focusable* f) { return f->object == o; });
    };

    const Vec2 p = in.pointerPosition();
    if (pointerSeen_ && p != lastPointer_)
      if (Button* b = targetAt(p).button; b && inSet(&b->object())) focus_ = ObjectRef(&b->object());

    const double now = app_.unscaledTime();
    int dir = -1;
    for (int i = 0; i < 4; ++i)
      if (in.buttonDown(kDirButtons[i])) dir = i;
    if (dir >= 0) {
      repeatDir_ = dir;
      nextRepeat_ = now + kRepeatDelay;
    } else if (repeatDir_ >= 0 && in.button(kDirButtons[repeatDir_])) {
      if (now + 1e-9 >= nextRepeat_) {
        dir = repeatDir_;
        nextRepeat_ = now + kRepeatPeriod;
      }
    } else {
      repeatDir_ = -1;
    }
    if (dir >= 0) navigate(kDirs[dir], set);

    if (in.buttonDown("Cancel") && top->cancelButton) {
      in.takeButton("Cancel");
      Object* c = top->cancelButton.get();
      Button* b = c ? c->getComponent<Button>() : nullptr;
      if (b && c->shown() && b->enabled() && b->interactable) {
        ++clicks_;
        b->click();
        clicked = true;
      }
    }
  } else {
    repeatDir_ = -1;
  }
  lastPointer_ = in.pointerPosition();
  pointerSeen_ = true;

  if (in.buttonDown("Submit"))
    if (Object* f = focus_.get(); f && f->shown())
      if (Button* b = f->getComponent<Button>(); b && b->enabled() && b->interactable) {
        in.takeButton("Submit");
        ++clicks_;
        b->click();
        clicked = true;
      }
  // A click that closed a screen gives the focus to the one beneath now (one that opened takes it), so
  // the rest of the frame never sees the focus on a control that went away.
  if (clicked) settleTop();
}

}  // namespace sk::platform
