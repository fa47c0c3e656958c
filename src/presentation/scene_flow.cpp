/*
 * Loads scenes after a delay, opens links, cycles colours and hands out focus, as components
 * driven by start, update and enable calls or by named actions. The delayed steps go through
 * invoke with a method's name, so a load is split into a method that schedules and an Execute
 * method that does the work. The loader resets the app's time scale before it schedules anything.
 * Colour cycling is separate: it picks a target from its list and blends every colour on its
 * object toward it, frame by frame.
 */
#include "presentation/scene_flow.h"

#include "platform/core/app.h"
#include "platform/presentation/presentation.h"
#include "platform/sdk/sdk.h"
#include "platform/store/store.h"
#include "platform/ui/ui.h"
#include "presentation/accessibility.h"
#include "run/keys.h"

namespace sk::presentation {

namespace p = sk::platform;
namespace keys = sk::run::keys;

// --- Splash ------------------------------------------------------------------------------------------

void Splash::onStart() { invoke("Sceneload", kSplashSeconds); }

// A missing build index is logged by the app.
void Splash::Sceneload() { static_cast<void>(app().loadScene(kSplashNextBuildIndex)); }

// The string has to stay the same as the one onStart gives to invoke.
void Splash::reflect(p::Reflect<Splash>& r) { r.action("Sceneload", &Splash::Sceneload); }

// --- RuvoLoadLevel -----------------------------------------------------------------------------------

void RuvoLoadLevel::onStart() {
  // Without loadOnClick the loader waits for one of its actions to be called.
  if (!loadOnClick) return;
  if (auto* button = object().getComponent<p::Button>()) {
    // The handler keeps a Ref instead of a bare pointer and asks it on each click, so a click that
    // comes after this component is gone does nothing.
    p::Ref<RuvoLoadLevel> self(this);
    button->addHandler([self] {
      if (RuvoLoadLevel* l = self.get()) l->LoadLevel();
    });
  }
}

void RuvoLoadLevel::playLoadSound() {
  // The sound is optional: no source object, no AudioSource on it or an empty clip name leaves the
  // load silent.
  p::Object* o = soundSource.get();
  p::AudioSource* src = o ? o->getComponent<p::AudioSource>() : nullptr;
  if (src && !soundLoad.empty()) src->playOneShot(soundLoad);
}

void RuvoLoadLevel::LoadLevel() {
  // The time scale belongs to the app and not to the scene, so a paused or slowed game would
  // otherwise carry it along.
  app().setTimeScale(1);
  playLoadSound();
  // A delay under the lead gives a negative delay: the copy then appears on the next frame.
  if (transition.get()) invoke("ShowTransition", loadDelay - kTransitionLead);
  // With a loadDelay of 3 the transition appears after 2 seconds and the scene loads after 3; with
  // the default of 1 they are due after 0 and 1.
  invoke("ExecuteLoadLevel", loadDelay);
}

void RuvoLoadLevel::ShowTransition() {
  if (p::Object* t = transition.get()) app().instantiate(*t);
}

// An unknown name loads nothing; the engine logs the line.
void RuvoLoadLevel::ExecuteLoadLevel() { static_cast<void>(app().loadScene(levelName)); }

void RuvoLoadLevel::LoadURL() {
  app().setTimeScale(1);
  playLoadSound();
  invoke("ExecuteLoadURL", loadDelay);
}

// The bridge refuses anything but http and https, with a line in the log.
void RuvoLoadLevel::ExecuteLoadURL() { app().share().openUrl(urlName); }

void RuvoLoadLevel::RestartLevel() {
  // A restart has no delay, sound or transition. This marker is stored before the load is
  // requested and Singlerun after it; calling ExecuteRestartLevel directly sets neither.
  keys::set(app().store(), keys::RestartLevel, keys::kMarkerSet);
  app().setTimeScale(1);
  ExecuteRestartLevel();
  keys::set(app().store(), keys::Singlerun, keys::kMarkerSet);
}

void RuvoLoadLevel::ExecuteRestartLevel() { static_cast<void>(app().loadScene(app().sceneName())); }

void RuvoLoadLevel::reflect(p::Reflect<RuvoLoadLevel>& r) {
  r.field("loadDelay", &RuvoLoadLevel::loadDelay)
      .field("urlName", &RuvoLoadLevel::urlName)
      .field("levelName", &RuvoLoadLevel::levelName)
      .field("soundLoad", &RuvoLoadLevel::soundLoad)
      .field("soundSource", &RuvoLoadLevel::soundSource)
      .field("transition", &RuvoLoadLevel::transition)
      .field("loadOnClick", &RuvoLoadLevel::loadOnClick);
  // The Execute methods and ShowTransition are listed too, because the delayed calls refer to them
  // by these names.
  r.action("LoadLevel", &RuvoLoadLevel::LoadLevel)
      .action("LoadURL", &RuvoLoadLevel::LoadURL)
      .action("RestartLevel", &RuvoLoadLevel::RestartLevel)
      .action("ShowTransition", &RuvoLoadLevel::ShowTransition)
      .action("ExecuteLoadLevel", &RuvoLoadLevel::ExecuteLoadLevel)
      .action("ExecuteLoadURL", &RuvoLoadLevel::ExecuteLoadURL)
      .action("ExecuteRestartLevel", &RuvoLoadLevel::ExecuteRestartLevel);
}

// --- RuvoAnimateColors -------------------------------------------------------------------------------

template <class F>
void RuvoAnimateColors::eachColour(F&& f) {
  // An object may carry several of these components, and each one found is passed on. The colour
  // goes by reference, so the callback changes it in place.
  p::Object& o = object();
  if (auto* mesh = o.getComponent<p::MeshRenderer>()) f(mesh->material().colour);
  if (auto* text = o.getComponent<p::TextMesh>()) f(text->colour);
  if (auto* sprite = o.getComponent<p::SpriteRenderer>()) f(sprite->colour);
  if (auto* image = o.getComponent<p::Image>()) f(image->colour);
}

void RuvoAnimateColors::onStart() { SetColor(); }

void RuvoAnimateColors::SetColor() {
  if (colorList.empty()) return;
  const int n = static_cast<int>(colorList.size());
  // Without randomColor this is the first entry, whatever colorIndex says.
  const int i = randomColor ? app().random().range(0, n) : 0;
  const p::Colour c = colorList[static_cast<std::size_t>(i)];
  eachColour([c](p::Colour& target) { target = c; });
}

void RuvoAnimateColors::onUpdate() {
  if (colorList.empty()) return;
  // Reduced motion holds the colour it has: no cycling.
  if (isPaused || accessibility(app()).reducedMotion) {
    SetColor();
    return;
  }
  const int last = static_cast<int>(colorList.size()) - 1;
  const float dt = app().deltaTime();
  // The count starts at 0, so the first update already moves on to the next colour. With a
  // changeTime of 1 and frames of 0.25 s, that update sets the count to 1, four more bring it to 0
  // and the sixth steps again. Without looping the index stays on the last colour.
  if (changeTime > 0) {
    if (changeTimeCount > 0) {
      changeTimeCount -= dt;
    } else {
      changeTimeCount = changeTime;
      if (colorIndex < last) ++colorIndex;
      else if (isLooping) colorIndex = 0;
    }
  }
  // A scene may give an index past the list; blend toward the nearest end then.
  const int index = colorIndex < 0 ? 0 : (colorIndex > last ? last : colorIndex);
  const p::Colour goal = colorList[static_cast<std::size_t>(index)];
  float t = changeSpeed * dt;
  // The share of the remaining distance covered this frame, held to 0 … 1. A speed of 1 at 0.02 s
  // moves 2% of the way; a long frame lands on the goal instead of overshooting it, and a negative
  // speed stands still.
  t = t > 0 ? (t < 1 ? t : 1) : 0;
  eachColour([goal, t](p::Colour& c) { c = c + (goal - c) * t; });
}

void RuvoAnimateColors::Pause(bool pauseState) { isPaused = pauseState; }

void RuvoAnimateColors::reflect(p::Reflect<RuvoAnimateColors>& r) {
  r.field("colorList", &RuvoAnimateColors::colorList)
      .field("colorIndex", &RuvoAnimateColors::colorIndex)
      .field("changeTime", &RuvoAnimateColors::changeTime)
      .field("changeTimeCount", &RuvoAnimateColors::changeTimeCount)
      .field("changeSpeed", &RuvoAnimateColors::changeSpeed)
      .field("isPaused", &RuvoAnimateColors::isPaused)
      .field("isLooping", &RuvoAnimateColors::isLooping)
      .field("randomColor", &RuvoAnimateColors::randomColor);
  r.action("SetColor", &RuvoAnimateColors::SetColor).action("Pause", &RuvoAnimateColors::Pause);
}

// --- RuvoSelectButton, All_Button_Click --------------------------------------------------------------

void RuvoSelectButton::onEnable() {
  // Done on enable and not on start, so a screen that is hidden and shown again gets its focus
  // back.
  if (p::Object* target = selectedButton.get()) p::ui(app()).setFocus(target);
}

void RuvoSelectButton::reflect(p::Reflect<RuvoSelectButton>& r) {
  r.field("selectedButton", &RuvoSelectButton::selectedButton);
}

void All_Button_Click::Setting() {
  // Only the first entry is ever opened; further ones have no effect here.
  if (AllCanvse.empty()) return;
  if (p::Object* o = AllCanvse[0].get()) o->setActive(true);
}

void All_Button_Click::reflect(p::Reflect<All_Button_Click>& r) {
  r.field("AllCanvse", &All_Button_Click::AllCanvse);
  r.action("Setting", &All_Button_Click::Setting);
}

}  // namespace sk::presentation
