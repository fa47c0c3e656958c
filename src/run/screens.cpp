/*
 * Components that sit on screen objects and poll the app, the UI and the store for what they show.
 * The pause menu keeps one pending choice between the question and its answer, then hands it to
 * the run's controller. The HUD canvas and the mini map adjust themselves in the late update,
 * while the hint and the best score read the store once at start.
 */
#include "run/screens.h"

#include "platform/core/app.h"
#include "platform/presentation/presentation.h"
#include "platform/store/store.h"
#include "platform/ui/ui.h"
#include "run/keys.h"
#include "run/ruvo_game_controller.h"

namespace sk::run {

using namespace platform;

// --- pause menu ---

RuvoGameController* PauseMenu::controller() const { return app().findComponent<RuvoGameController>(); }

// Without a controller, a panel or a live run there is nothing to ask, so the choice goes straight
// through Confirm, which also copes with a missing controller.
void PauseMenu::ask(Pending what) {
  RuvoGameController* gc = controller();
  Object* panel = confirmPanel.get();
  if (!gc || !panel || !gc->runLive()) {
    pending_ = what;
    Confirm();
    return;
  }
  pending_ = what;
  if (Object* q = question.get())
    if (Text* t = q->getComponent<Text>()) t->text = what == Pending::Restart ? restartQuestion : menuQuestion;
  panel->setActive(true);
}

void PauseMenu::AskRestart() { ask(Pending::Restart); }
void PauseMenu::AskMenu() { ask(Pending::Menu); }

void PauseMenu::Confirm() {
  // The choice is copied and cleared before the controller acts, so a second press finds None and
  // only hides the panel.
  const Pending what = pending_;
  pending_ = Pending::None;
  if (Object* panel = confirmPanel.get()) panel->setActive(false);
  RuvoGameController* gc = controller();
  if (!gc) return;
  if (what == Pending::Restart) gc->Restart();
  if (what == Pending::Menu) gc->MainMenu();
}

void PauseMenu::Decline() {
  pending_ = Pending::None;
  if (Object* panel = confirmPanel.get()) panel->setActive(false);
}

void PauseMenu::reflect(Reflect<PauseMenu>& r) {
  r.field("confirmPanel", &PauseMenu::confirmPanel)
      .field("question", &PauseMenu::question)
      .field("restartQuestion", &PauseMenu::restartQuestion)
      .field("menuQuestion", &PauseMenu::menuQuestion);
  r.action("AskRestart", &PauseMenu::AskRestart)
      .action("AskMenu", &PauseMenu::AskMenu)
      .action("Confirm", &PauseMenu::Confirm)
      .action("Decline", &PauseMenu::Decline);
}

// --- run HUD ---

void RunHud::onLateUpdate() {
  Canvas* canvas = object().getComponent<Canvas>();
  const Object* stay = stayWith.get();
  // A missing or hidden stayWith leaves the decision to the open screens alone.
  const bool on = (stay && stay->shown()) || !ui(app()).anyScreenOpen();
  if (canvas && canvas->enabled() != on) canvas->setEnabled(on);
}

void RunHud::reflect(Reflect<RunHud>& r) { r.field("stayWith", &RunHud::stayWith); }

// --- controls hint ---

void ControlsHint::onStart() {
  if (keys::get(app().store(), keys::ControlsHintShown) == 1) object().setActive(false);
}

void ControlsHint::onUpdate() {
  // The frame that showed it may carry the press that opened the scene: it counts from the next one.
  if (++framesShown_ < 2) return;
  Input& in = app().input();
  bool any = in.pointerDown() || in.axisRaw("Horizontal") != 0;
  // The loop has no early exit, so when two buttons go down in one frame both are taken.
  for (const char* b : {"Submit", "Cancel", "Up", "Down", "Left", "Right"})
    if (in.buttonDown(b)) {
      any = true;
      in.takeButton(b);  // the press dismisses the hint and does nothing else
    }
  if (any) Dismiss();
}

void ControlsHint::Dismiss() {
  keys::set(app().store(), keys::ControlsHintShown, 1);
  object().setActive(false);
}

void ControlsHint::reflect(Reflect<ControlsHint>& r) { r.action("Dismiss", &ControlsHint::Dismiss); }

// --- mini map ---

void MiniMapView::onLateUpdate() {
  Camera* cam = object().getComponent<Camera>();
  Object* target = rect.get();
  const Rect* r = target ? target->getComponent<Rect>() : nullptr;
  const Input& in = app().input();
  const int w = in.screenWidth(), h = in.screenHeight();
  // A window with no area would divide by zero below; leaving here also keeps the last laid-out
  // size, so the next usable frame compares against it.
  if (!cam || !r || w <= 0 || h <= 0) return;
  // The core lays the UI out only when the pointer or a screen needs it; a new window size may not
  // have been laid out yet, and HUD rectangles do not move otherwise.
  if (w != width_ || h != height_) ui(app()).layout();
  width_ = w;
  height_ = h;
  const UiRect px = r->screenRect();
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  // The viewport is in fractions of the window: a 320 by 180 rectangle at 960, 540 in a 1280 by
  // 720 window gives 0.75, 0.75, 0.25, 0.25.
  cam->viewport = {px.x / fw, px.y / fh, px.w / fw, px.h / fh};
}

void MiniMapView::reflect(Reflect<MiniMapView>& r) { r.field("rect", &MiniMapView::rect); }

// --- best score ---

void BestScore::onStart() {
  Text* t = object().getComponent<Text>();
  if (!t) return;
  const int best = app().store().getInt(keys::highScore(sceneName), 0);
  // A missing score reads as 0 and leaves the label empty instead of showing a best of zero.
  t->text = best > 0 ? prefix + formatInt(best) : "";
}

void BestScore::reflect(Reflect<BestScore>& r) {
  r.field("sceneName", &BestScore::sceneName).field("prefix", &BestScore::prefix);
}

}  // namespace sk::run
