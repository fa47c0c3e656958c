/*
 * Switches an object's Rect and Camera between a stored wide placement and a tall one, by the
 * shape of the screen. onCreate records the wide values before anything here overwrites them; each
 * frame then places the Rect in onUpdate and fits the camera in onLateUpdate. Results are worked
 * out from the recorded values, so repeated calls do not build up.
 */
#include "garage/screen_fit.h"

#include <algorithm>
#include <cmath>

#include "platform/core/app.h"
#include "platform/presentation/presentation.h"
#include "platform/ui/ui.h"

namespace sk::garage {

using namespace platform;

namespace {
// A camera wider than this sees round the back of itself; the fit stops short of it.
constexpr float kMostVerticalFov = 120;
}  // namespace

// With vertical 60 and minHorizontal 90, an aspect of 2 needs about 53 and keeps 60, an aspect of
// 1 gives 90, and 0.5 needs about 127 and is held at 120.
float fitVerticalFov(float vertical, float minHorizontal, float aspect) {
  if (!(minHorizontal > 0) || !(aspect > 0)) return vertical;
  // The cap at 179 keeps the half angle under 90 degrees, where the tangent has no finite value.
  const float halfAcross = std::tan(std::min(minHorizontal, 179.0f) * 0.5f * kDegreesToRadians);
  const float needed = 2 * std::atan(halfAcross / aspect) / kDegreesToRadians;
  return std::max(vertical, std::min(needed, kMostVerticalFov));
}

bool ScreenFit::tall() const {
  const Input& in = app().input();
  if (in.screenWidth() <= 0 || in.screenHeight() <= 0) return false;
  return static_cast<float>(in.screenWidth()) / static_cast<float>(in.screenHeight()) < tallBelowAspect;
}

void ScreenFit::onCreate() {
  if (const Rect* r = object().getComponent<Rect>())
    wide_ = {r->anchorMin, r->anchorMax, r->pivot, r->anchoredPosition, r->sizeDelta};
  if (const Camera* c = object().getComponent<Camera>()) {
    wideViewport_ = c->viewport;
    wideFov_ = c->fieldOfView;
  }
}

void ScreenFit::onEnable() {
  placeRect();
  fitCamera();
}
void ScreenFit::onUpdate() { placeRect(); }
void ScreenFit::onLateUpdate() { fitCamera(); }

void ScreenFit::placeRect() {
  Rect* r = object().getComponent<Rect>();
  if (!r || !moveRect) return;
  const Placement p = tall() ? Placement{anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta} : wide_;
  r->anchorMin = p.anchorMin;
  r->anchorMax = p.anchorMax;
  r->pivot = p.pivot;
  r->anchoredPosition = p.anchoredPosition;
  r->sizeDelta = p.sizeDelta;
}

void ScreenFit::fitCamera() {
  Camera* c = object().getComponent<Camera>();
  if (!c) return;
  const Input& in = app().input();
  const float width = static_cast<float>(in.screenWidth());
  const float height = static_cast<float>(in.screenHeight());
  if (const Rect* inset = viewportRect.get(); inset && width > 0 && height > 0) {
    // The layout is brought up to date first, so the rectangle read below is this frame's.
    ui(app()).layout();
    const UiRect& r = inset->screenRect();
    c->viewport = {r.x / width, r.y / height, r.w / width, r.h / height};
  } else if (moveViewport) {
    c->viewport = tall() ? viewport : wideViewport_;
  }
  if (minHorizontalFov > 0) {
    // The aspect is that of the viewport, not of the whole screen, so this must come after the
    // viewport is set.
    const float w = width * c->viewport.z;
    const float h = height * c->viewport.w;
    // Starts from wideFov_ rather than the current angle, so the view narrows again when the
    // screen widens.
    c->fieldOfView = h > 0 && w > 0 ? fitVerticalFov(wideFov_, minHorizontalFov, w / h) : wideFov_;
  }
}

void ScreenFit::reflect(Reflect<ScreenFit>& r) {
  using S = ScreenFit;
  r.field("tallBelowAspect", &S::tallBelowAspect)
      .field("moveRect", &S::moveRect)
      .field("anchorMin", &S::anchorMin)
      .field("anchorMax", &S::anchorMax)
      .field("pivot", &S::pivot)
      .field("anchoredPosition", &S::anchoredPosition)
      .field("sizeDelta", &S::sizeDelta)
      .field("moveViewport", &S::moveViewport)
      .field("viewport", &S::viewport)
      .field("viewportRect", &S::viewportRect)
      .field("minHorizontalFov", &S::minHorizontalFov);
}

}  // namespace sk::garage
