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

float fitVerticalFov(float vertical, float minHorizontal, float aspect) {
  if (!(minHorizontal > 0) || !(aspect > 0)) return vertical;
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

void ScreenFit::onEnable() { apply(); }
void ScreenFit::onUpdate() { apply(); }

void ScreenFit::apply() {
  const bool isTall = tall();
  if (Rect* r = object().getComponent<Rect>(); r && moveRect) {
    const Placement p = isTall ? Placement{anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta} : wide_;
    r->anchorMin = p.anchorMin;
    r->anchorMax = p.anchorMax;
    r->pivot = p.pivot;
    r->anchoredPosition = p.anchoredPosition;
    r->sizeDelta = p.sizeDelta;
  }
  if (Camera* c = object().getComponent<Camera>()) {
    if (moveViewport) c->viewport = isTall ? viewport : wideViewport_;
    if (minHorizontalFov > 0) {
      const Input& in = app().input();
      const Vec4 v = c->viewport;
      const float w = static_cast<float>(in.screenWidth()) * v.z;
      const float h = static_cast<float>(in.screenHeight()) * v.w;
      c->fieldOfView = h > 0 && w > 0 ? fitVerticalFov(wideFov_, minHorizontalFov, w / h) : wideFov_;
    }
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
      .field("minHorizontalFov", &S::minHorizontalFov);
}

}  // namespace sk::garage
