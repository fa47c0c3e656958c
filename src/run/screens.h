// Small screen components around a run: the pause screen's confirmation for leaving a live run, HUD
// canvases that step aside while a modal screen is up, the first-run controls hint, the mini map's
// place among the HUD, and the best score on the menu.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace sk::run {

class RuvoGameController;

// On the pause screen: Restart and Menu ask once (on `confirmPanel`, a screen with Yes and No) while a
// run is live, and act at once otherwise.
class PauseMenu : public platform::Component {
 public:
  platform::ObjectRef confirmPanel;
  platform::ObjectRef question;  // a text label on the panel
  std::string restartQuestion = "RESTART THIS RUN?";
  std::string menuQuestion = "LEAVE THIS RUN FOR THE MENU?";

  void AskRestart();
  void AskMenu();
  void Confirm();
  void Decline();
  static void reflect(platform::Reflect<PauseMenu>& r);

 private:
  enum class Pending { None, Restart, Menu };
  void ask(Pending what);
  RuvoGameController* controller() const;
  Pending pending_ = Pending::None;
};

// On a HUD canvas that belongs to the run: its Canvas is switched off while any screen is open, so
// nothing of the run shows through (or takes a tap over) a pause, an offer or a game-over screen. The
// object stays shown, so that the behaviours on it keep running. With `stayWith`, the canvas stays on
// while that object is shown (the ladder's progress over the pre-run panel).
class RunHud : public platform::Component {
 public:
  platform::ObjectRef stayWith;
  void onLateUpdate() override;
  static void reflect(platform::Reflect<RunHud>& r);
};

// A panel that tells a new player the controls; any key, button or touch dismisses it for good.
class ControlsHint : public platform::Component {
 public:
  void onStart() override;
  void onUpdate() override;
  void Dismiss();
  static void reflect(platform::Reflect<ControlsHint>& r);

 private:
  int framesShown_ = 0;
};

// On a camera that draws an inset (the mini map): its viewport follows a HUD rectangle, so that the
// inset sits among the HUD's elements and keeps the rectangle's shape on every window.
class MiniMapView : public platform::Component {
 public:
  platform::ObjectRef rect;  // an object with a Rect on a screen-space canvas
  void onLateUpdate() override;
  static void reflect(platform::Reflect<MiniMapView>& r);

 private:
  int width_ = 0, height_ = 0;  // the screen size last laid out for
};

// A text label showing the stored best score of a scene; empty while there is none.
class BestScore : public platform::Component {
 public:
  std::string sceneName = "RuvoGame";
  std::string prefix = "BEST ";
  void onStart() override;
  static void reflect(platform::Reflect<BestScore>& r);
};

}  // namespace sk::run
