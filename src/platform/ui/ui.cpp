// UI components: fields, clamping, button clicks and bindings. Layout and the pointer are in ui_layout.cpp.
#include "platform/ui/ui.h"

#include <cmath>
#include <memory>

#include "platform/core/app.h"

namespace sk::platform {

// Reads a plain float and clamps it, so 1.5 in a file loads as 1; `out` stays untouched when the
// float cannot be read.
bool Codec<Fraction>::read(const Json& v, Fraction& out, LoadContext& ctx, std::string& err) {
  float f = 0;
  if (!Codec<float>::read(v, f, ctx, err)) return false;
  out.value = Fraction::clamp(f);
  return true;
}

void Canvas::reflect(Reflect<Canvas>& r) {
  r.field("sortOrder", &Canvas::sortOrder)
      .field("renderMode", &Canvas::renderMode)
      .field("referenceResolution", &Canvas::referenceResolution)
      .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
}

void Rect::reflect(Reflect<Rect>& r) {
  r.field("anchorMin", &Rect::anchorMin)
      .field("anchorMax", &Rect::anchorMax)
      .field("pivot", &Rect::pivot)
      .field("anchoredPosition", &Rect::anchoredPosition)
      .field("sizeDelta", &Rect::sizeDelta);
}

void Text::reflect(Reflect<Text>& r) {
  r.field("text", &Text::text)
      .field("fontSize", &Text::fontSize)
      .field("colour", &Text::colour)
      .field("alignment", &Text::alignment)
      .field("bold", &Text::bold)
      .field("wrap", &Text::wrap)
      .field("raycastTarget", &Text::raycastTarget);
}

void Image::reflect(Reflect<Image>& r) {
  r.field("sprite", &Image::sprite)
      .field("colour", &Image::colour)
      .field("fillAmount", &Image::fillAmount_)
      .field("fillMethod", &Image::fillMethod)
      .field("fillOrigin", &Image::fillOrigin)
      .field("fillClockwise", &Image::fillClockwise)
      .field("raycastTarget", &Image::raycastTarget);
}

// --- buttons ---

void Button::reflect(Reflect<Button>& r) {
  r.field("interactable", &Button::interactable).field("onClick", &Button::onClick);
}

// Resolves the binding at click time: target object, then its first component whose class name
// matches, then the action by name. Later components of the same class are not tried.
void Button::runBinding(const Binding& b) {
  Object* target = b.target.get();
  if (!target) {
    app().log().write("Button \"" + object().path() + "\": the target of its " + b.component + "." +
                      b.action + " binding is gone");
    return;
  }
  for (auto& c : target->components())
    if (c->classOrNull() && c->classOrNull()->name == b.component) {
      app().callAction(*c, b.action, b.arg);  // logs one line when the class lacks the action
      return;
    }
  app().log().write("Button \"" + object().path() + "\": \"" + target->path() + "\" has no " + b.component);
}

void Button::click() {
  assert(attached() && "click on a button that is not part of an app");
  // A binding may hide, remove or reload anything, this button included: copy the list, keep a handle.
  Ref<Button> self(this);
  const std::vector<Binding> bindings = onClick;
  for (const Binding& b : bindings) {
    runBinding(b);
    // `self` turns empty when the binding removed this button, after which no member may be
    // touched.
    if (!self) return;
  }
  const std::size_t n = handlers_.list.size();  // handlers added by a handler wait for the next click
  // The second bound matters when a handler calls removeHandlers(): with three handlers and the
  // first one clearing the list, i = 1 is no longer below size 0 and the loop ends.
  for (std::size_t i = 0; i < n && i < handlers_.list.size(); ++i) {
    // Called through a copy, because a handler that adds or removes handlers can reallocate or
    // clear the list that holds the running function.
    const std::function<void()> h = handlers_.list[i];
    h();
    if (!self) return;
  }
}

// --- sliders ---

void Slider::reflect(Reflect<Slider>& r) {
  r.field("minValue", &Slider::minValue)
      .field("maxValue", &Slider::maxValue)
      .field("value", &Slider::value_)
      .field("interactable", &Slider::interactable)
      .field("direction", &Slider::direction)
      .field("fillRect", &Slider::fillRect)
      .field("handleRect", &Slider::handleRect);
}

// The ends may be given in either order: minValue 10 and maxValue 0 give the range 0 … 10. NaN
// needs its own test, since it fails both comparisons below and would be returned unchanged.
float Slider::clampToRange(float v) const {
  const float lo = std::fmin(minValue, maxValue), hi = std::fmax(minValue, maxValue);
  if (std::isnan(v)) return lo;
  return v < lo ? lo : (v > hi ? hi : v);
}

void Slider::setValue(float v) {
  // Compares clamped values, not the stored one: if the range shrank to 0 … 5 while value_ held 8,
  // value() already reads 5, so setting 9 stores 5 and runs no handler.
  const float before = value();
  value_ = clampToRange(v);
  if (value_ == before) return;
  Ref<Slider> self(this);
  // Without a slot table an empty `self` does not count as removal, so the loop below still runs
  // the handlers.
  const bool tracked = slotInfo().table != nullptr;
  const std::size_t n = handlers_.list.size();
  for (std::size_t i = 0; i < n && i < handlers_.list.size(); ++i) {
    const std::function<void(float)> h = handlers_.list[i];
    // Passes the current value_, so when a handler calls setValue() itself, the handlers after it
    // receive the newer value.
    h(value_);
    if (tracked && !self) return;
  }
}

float Slider::normalizedValue() const {
  const float range = maxValue - minValue;
  if (!(std::fabs(range) > 0)) return 0;
  return Fraction::clamp((value() - minValue) / range);
}

// The inverse mapping: on a slider from 10 to 0, t = 0.25 sets 7.5. Going through setValue() means
// handlers run on a change.
void Slider::setNormalizedValue(float t) { setValue(minValue + (maxValue - minValue) * Fraction::clamp(t)); }

// --- scroll views and grids ---

void ScrollView::reflect(Reflect<ScrollView>& r) {
  r.field("content", &ScrollView::content)
      .field("horizontal", &ScrollView::horizontal)
      .field("vertical", &ScrollView::vertical)
      .field("horizontalNormalizedPosition", &ScrollView::horizontal_)
      .field("verticalNormalizedPosition", &ScrollView::vertical_);
}

void GridLayout::reflect(Reflect<GridLayout>& r) {
  r.field("cellSize", &GridLayout::cellSize)
      .field("spacing", &GridLayout::spacing)
      .field("columns", &GridLayout::columns)
      .field("fitHeight", &GridLayout::fitHeight);
}

// --- the app's system ---

namespace {
// Owns the app's UiSystem. The wrapper can exist empty, while a UiSystem needs its App to be
// constructed.
struct UiHolder {
  std::unique_ptr<UiSystem> system;
};
}  // namespace

UiSystem& ui(App& app) {
  UiHolder& h = app.shared<UiHolder>();
  if (!h.system) {
    // Stored before it is registered: addSystem() gets only a raw pointer, and the holder keeps
    // the ownership. Later calls skip this block, so the system is added once.
    h.system = std::make_unique<UiSystem>(app);
    app.addSystem(h.system.get());
  }
  return *h.system;
}

// True means that a button was found and click() ran, not that a binding or handler did anything;
// interactable is not checked.
bool clickButton(App& app, const std::string& path) {
  Object* o = app.findObject(path);
  Button* b = o ? o->getComponent<Button>() : nullptr;
  if (!b) return false;
  b->click();
  return true;
}

}  // namespace sk::platform
