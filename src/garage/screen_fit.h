// ScreenFit: the garage screens on a screen taller than wide (a phone held upright, a tall window).
// On such a screen its object's Rect takes the tall placement given here, and a Camera on it the tall
// viewport; on a wide screen the scene's own placement comes back. A camera can also keep a least
// horizontal field of view at every shape: its vertical one widens as the screen narrows, so the row
// of vehicles is not cut to the one in the middle.
//
// A camera can instead draw inside a UI rectangle (`viewportRect`): its viewport is that rectangle's
// place on the screen after each frame's layout, so an inset laid out with anchors stays clear of the
// panels beside it at every shape, which fractions of the screen cannot promise.
//
// The wide placement is the one the object has when it is created; the screen is read every frame
// the object is shown, so a window resized between the two shapes follows.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/reflect.h"
#include "platform/ui/ui.h"

namespace sk::garage {

class ScreenFit : public platform::Component {
 public:
  float tallBelowAspect = 1;  // width / height under which the screen counts as tall
  bool moveRect = false;      // the Rect takes the placement below on a tall screen
  platform::Vec2 anchorMin{0.5f, 0.5f};
  platform::Vec2 anchorMax{0.5f, 0.5f};
  platform::Vec2 pivot{0.5f, 0.5f};
  platform::Vec2 anchoredPosition{0, 0};
  platform::Vec2 sizeDelta{100, 100};
  bool moveViewport = false;  // the Camera takes this viewport on a tall screen
  platform::Vec4 viewport{0, 0, 1, 1};
  platform::Ref<platform::Rect> viewportRect;  // when set, the camera draws inside it
  float minHorizontalFov = 0;  // degrees; 0 leaves the camera's field of view alone

  // Whether the screen of this frame counts as tall (false while its size is unknown).
  bool tall() const;

  void onCreate() override;
  void onEnable() override;
  void onUpdate() override;
  void onLateUpdate() override;

  static void reflect(platform::Reflect<ScreenFit>& r);

 private:
  void placeRect();
  // After every update of the frame, so that the rectangle it may follow has its place.
  void fitCamera();

  struct Placement {
    platform::Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
  };
  Placement wide_{};
  platform::Vec4 wideViewport_{0, 0, 1, 1};
  float wideFov_ = 60;
};

// The vertical field of view (degrees) that shows at least `minHorizontal` degrees across a screen of
// this width / height, and never less than `vertical`.
float fitVerticalFov(float vertical, float minHorizontal, float aspect);

}  // namespace sk::garage
