/*
 * Runs the settings screen: each control writes its value to the store at once, so closing has
 * nothing left to save. The toggles then call refresh, which rebuilds the captions from the store
 * and the app's accessibility state. Rebinding takes two steps: Rebind starts a wait, and onUpdate
 * takes the first key pressed in a later frame. The opener keeps at most one live screen, and
 * erasing progress rewrites the store with the settings alone.
 */
#include "presentation/settings.h"

#include <optional>
#include <variant>
#include <vector>

#include "platform/core/app.h"
#include "platform/store/store.h"
#include "platform/ui/ui.h"
#include "presentation/accessibility.h"
#include "presentation/audio_control.h"
#include "run/keys.h"
#include "services/ui_handler.h"

namespace sk::presentation {

namespace p = sk::platform;
namespace keys = sk::run::keys;

namespace {

// Labels are optional, so a scene may leave any of them unset.
void setText(const p::Ref<p::Text>& label, const std::string& text) {
  if (p::Text* t = label.get()) t->text = text;
}

bool storedOn(const p::Store& s, const keys::IntKey& k) { return keys::get(s, k) != 0; }

}  // namespace

void RuvoSettings::onCreate() {
  // Has to come before the sliders are set, as they take their positions from these app-wide
  // levels.
  readAudioSliders(app());
  const AudioLevels& l = audioLevels(app());
  // The stored levels first, then the handlers, so that opening the screen writes nothing.
  if (p::Slider* s = musicSlider.get()) s->setValue(l.musicLevel);
  if (p::Slider* s = effectsSlider.get()) s->setValue(l.effectsLevel);
  // The sliders hold a Ref and not this pointer, so a handler called after the screen is destroyed
  // finds nothing and returns.
  p::Ref<RuvoSettings> self(this);
  if (p::Slider* s = musicSlider.get())
    s->addHandler([self](float v) {
      if (RuvoSettings* r = self.get()) r->sliderChanged(true, v);
    });
  if (p::Slider* s = effectsSlider.get())
    s->addHandler([self](float v) {
      if (RuvoSettings* r = self.get()) r->sliderChanged(false, v);
    });
  // A phone has no window to resize and no keyboard to rebind.
  const bool desktop = !app().input().mobile();
  if (p::Object* o = displayRow.get()) o->setActive(desktop);
  if (p::Object* o = controlsRow.get()) o->setActive(desktop);
  if (p::Object* o = resetConfirm.get()) o->setActive(false);
  refresh();
}

void RuvoSettings::sliderChanged(bool music, float value) {
  AudioLevels& l = audioLevels(app());
  (music ? l.musicLevel : l.effectsLevel) = value;
  // Stored on every change and applied right below, so the player hears the new level while
  // dragging.
  keys::set(app().store(), music ? keys::SettingsMusicLevel : keys::SettingsEffectsLevel, value);
  applyAudioLevels(app());
}

void RuvoSettings::refresh() {
  const p::Store& s = app().store();
  setText(fullscreenLabel, storedOn(s, keys::SettingsFullscreen) ? "FULLSCREEN" : "WINDOWED");
  setText(vsyncLabel, storedOn(s, keys::SettingsVsync) ? "VSYNC: ON" : "VSYNC: OFF");
  // Only a stored 1 counts as consent, unlike the switches above, where any value but 0 is on.
  setText(consentLabel, keys::get(s, keys::AnalyticsConsent) == 1 ? "ANALYTICS: ON" : "ANALYTICS: OFF");
  const Accessibility& a = accessibility(app());
  setText(paletteLabel, a.colourSafe ? "COLOURS: SAFE" : "COLOURS: STANDARD");
  setText(motionLabel, a.reducedMotion ? "MOTION: REDUCED" : "MOTION: FULL");
  setText(textLabel, a.textScale > 1 ? "TEXT: LARGE" : "TEXT: NORMAL");
  const KeyBindings b = loadBindings(s);
  // Button i shows the control with value i. The scene may list fewer buttons than controls, and
  // extra ones are ignored.
  for (std::size_t i = 0; i < bindingButtons.size() && i < kControlCount; ++i) {
    p::Object* button = bindingButtons[i].get();
    p::Object* caption = button ? button->findChild("Caption") : nullptr;
    p::Text* t = caption ? caption->getComponent<p::Text>() : nullptr;
    if (!t) continue;
    const auto c = static_cast<Control>(i);
    t->text = std::string(controlName(c)) + ": " +
              (waitingFor == static_cast<int>(i) ? std::string("PRESS A KEY") : keyName(b.key(c)));
  }
  // While a key is awaited the back key is that key, not a way out.
  if (p::Button* back = backButton.get()) back->interactable = waitingFor < 0;
}

void RuvoSettings::say(const std::string& line) { setText(messageLabel, line); }

void RuvoSettings::onUpdate() {
  // The press that started the wait is not the new key.
  if (waitingFor < 0 || app().frameCount() <= waitingSince_) return;
  const std::optional<p::Key> key = app().input().firstKeyDown();
  if (!key) return;
  const int code = static_cast<int>(*key);
  // The change is made on a fresh copy, and only an accepted key is saved, so a refusal leaves the
  // stored bindings as they were.
  KeyBindings b = loadBindings(app().store());
  const RebindResult result = rebind(b, static_cast<Control>(waitingFor), code);
  if (result.ok) saveBindings(app().store(), b);
  // Accepted or refused, the wait is over; another try needs a new Rebind. It has to be cleared
  // before refresh, which would otherwise still show "PRESS A KEY" and keep the back button
  // disabled.
  waitingFor = -1;
  say(result.message);
  refresh();
}

void RuvoSettings::Close() {
  waitingFor = -1;
  object().destroy();
}

void RuvoSettings::ToggleFullscreen() {
  p::Store& s = app().store();
  // Any value but 0 counts as on and becomes 0. Only the store and the label change here, not the
  // window.
  keys::set(s, keys::SettingsFullscreen, storedOn(s, keys::SettingsFullscreen) ? 0 : 1);
  refresh();
}

void RuvoSettings::ToggleVsync() {
  p::Store& s = app().store();
  keys::set(s, keys::SettingsVsync, storedOn(s, keys::SettingsVsync) ? 0 : 1);
  refresh();
}

void RuvoSettings::Rebind(int control) {
  // The number comes in through the action's argument, so it is checked before it is used as a
  // Control.
  if (control < 0 || control >= static_cast<int>(kControlCount)) {
    app().log().write("RuvoSettings: no control " + std::to_string(control));
    return;
  }
  // A second press on the same button must not restart the wait: that would move waitingSince_ to
  // this frame, and onUpdate would skip a key pressed in it. Another control's button does take
  // the wait over.
  if (waitingFor == control) return;
  waitingFor = control;
  waitingSince_ = app().frameCount();
  say("Press a key for " + std::string(controlName(static_cast<Control>(control))));
  refresh();
}

void RuvoSettings::ResetKeys() {
  // Ends a pending wait too, or the next key pressed would change the defaults just restored.
  waitingFor = -1;
  saveBindings(app().store(), KeyBindings{});
  say("Keys are back to their defaults");
  refresh();
}

void RuvoSettings::ToggleAnalytics() {
  // Read before the change, so below it means the old state: when it was on, the message says
  // analytics are off.
  const bool on = keys::get(app().store(), keys::AnalyticsConsent) == 1;
  services::setAnalyticsConsent(app(), !on);
  say(on ? "Analytics are off: nothing more is recorded" : "Analytics are on: thank you");
  refresh();
}

void RuvoSettings::TogglePalette() {
  p::Store& s = app().store();
  keys::set(s, keys::SettingsColourSafe, storedOn(s, keys::SettingsColourSafe) ? 0 : 1);
  // Comes after the write and before the message, because both the message and refresh read the
  // app's accessibility state and not the stored key.
  applyAccessibility(app());
  say(accessibility(app()).colourSafe ? "Colours safe for colour blindness" : "Standard colours");
  refresh();
}

void RuvoSettings::ToggleMotion() {
  p::Store& s = app().store();
  keys::set(s, keys::SettingsReducedMotion, storedOn(s, keys::SettingsReducedMotion) ? 0 : 1);
  applyAccessibility(app());
  say(accessibility(app()).reducedMotion ? "No camera shake, flashing or colour cycling" : "Full motion");
  refresh();
}

void RuvoSettings::ToggleTextSize() {
  p::Store& s = app().store();
  // The choice follows the scale in use, not the stored one: above 1 it goes back to 1, otherwise
  // to the large size.
  keys::set(s, keys::SettingsTextScale, accessibility(app()).textScale > 1 ? 1.0f : kLargeTextScale);
  applyAccessibility(app());
  say(accessibility(app()).textScale > 1 ? "Larger text" : "Normal text");
  refresh();
}

void RuvoSettings::AskResetProgress() {
  // Only shows the question; nothing is erased until ResetProgress is called.
  if (p::Object* o = resetConfirm.get()) o->setActive(true);
}

void RuvoSettings::CancelResetProgress() {
  if (p::Object* o = resetConfirm.get()) o->setActive(false);
}

void RuvoSettings::ResetProgress() {
  eraseProgress(app().store());
  // Every screen shows stored progress, so the menu is loaded afresh.
  app().setTimeScale(1);
  static_cast<void>(app().loadScene(kMenuScene));  // an unknown name is logged by the app
}

void RuvoSettings::reflect(p::Reflect<RuvoSettings>& r) {
  r.field("musicSlider", &RuvoSettings::musicSlider)
      .field("effectsSlider", &RuvoSettings::effectsSlider)
      .field("displayRow", &RuvoSettings::displayRow)
      .field("controlsRow", &RuvoSettings::controlsRow)
      .field("fullscreenLabel", &RuvoSettings::fullscreenLabel)
      .field("vsyncLabel", &RuvoSettings::vsyncLabel)
      .field("bindingButtons", &RuvoSettings::bindingButtons)
      .field("consentLabel", &RuvoSettings::consentLabel)
      .field("paletteLabel", &RuvoSettings::paletteLabel)
      .field("motionLabel", &RuvoSettings::motionLabel)
      .field("textLabel", &RuvoSettings::textLabel)
      .field("messageLabel", &RuvoSettings::messageLabel)
      .field("resetConfirm", &RuvoSettings::resetConfirm)
      .field("backButton", &RuvoSettings::backButton)
      .field("waitingFor", &RuvoSettings::waitingFor);
  r.action("Close", &RuvoSettings::Close)
      .action("ToggleFullscreen", &RuvoSettings::ToggleFullscreen)
      .action("ToggleVsync", &RuvoSettings::ToggleVsync)
      .action("Rebind", &RuvoSettings::Rebind)
      .action("ResetKeys", &RuvoSettings::ResetKeys)
      .action("ToggleAnalytics", &RuvoSettings::ToggleAnalytics)
      .action("TogglePalette", &RuvoSettings::TogglePalette)
      .action("ToggleMotion", &RuvoSettings::ToggleMotion)
      .action("ToggleTextSize", &RuvoSettings::ToggleTextSize)
      .action("AskResetProgress", &RuvoSettings::AskResetProgress)
      .action("CancelResetProgress", &RuvoSettings::CancelResetProgress)
      .action("ResetProgress", &RuvoSettings::ResetProgress);
}

// --- SettingsOpener ----------------------------------------------------------------------------------

void SettingsOpener::Open() {
  // A second press while the screen is up opens no second copy. A screen already being destroyed
  // does not count, so it can be opened again straight after Close.
  if (p::Object* o = open_.get(); o && !o->dying()) return;
  p::Object* screen = settingsScreen.get();
  if (!screen) {
    app().log().write("SettingsOpener on \"" + object().path() + "\": no settings screen");
    return;
  }
  open_ = app().instantiate(*screen).ref();
}

void SettingsOpener::reflect(p::Reflect<SettingsOpener>& r) {
  r.field("settingsScreen", &SettingsOpener::settingsScreen);
  r.action("Open", &SettingsOpener::Open);
}

// --- erasing progress --------------------------------------------------------------------------------

void eraseProgress(p::Store& store) {
  // The two switch keys are named one by one, next to the kOwnKeys list. A setting that is in
  // neither place is erased along with the progress.
  auto isSetting = [](std::string_view key) {
    if (key == keys::MusicVolume.name || key == keys::SoundVolume.name) return true;
    for (const keys::KeyInfo& k : keys::kOwnKeys)
      if (k.name == key) return true;
    return false;
  };
  // A copy, taken before deleteAll empties the store; what remains in it after the filter is all
  // that is written back.
  std::vector<p::StoreEntry> kept = store.entries();
  std::erase_if(kept, [&](const p::StoreEntry& e) { return !isSetting(e.key); });
  store.deleteAll();
  for (const p::StoreEntry& e : kept) {
    // Each value goes back through the setter for the type it had, so a float level is not turned
    // into an int.
    if (const int* i = std::get_if<int>(&e.value)) store.setInt(e.key, *i);
    else if (const float* f = std::get_if<float>(&e.value)) store.setFloat(e.key, *f);
    else if (const std::string* t = std::get_if<std::string>(&e.value)) store.setText(e.key, *t);
  }
  // Committed once, after the settings are back, so the emptied store is not what this call
  // commits.
  store.commit();
}

}  // namespace sk::presentation
