// The settings screen, opened from the menu and from the pause screen: music and effects switches
// with their volume sliders, fullscreen and vsync on the desktop, the keyboard bindings, the analytics
// consent, and erasing all progress behind a confirmation. Everything is stored at once under keys of
// our own (run/keys.h); the desktop front end reads the display and key settings from the store.
//
// The screen is a template ("SettingsScreen"); SettingsOpener makes one copy of it on demand, and the
// screen removes itself when closed, so every opening shows the stored state afresh.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"
#include "presentation/key_bindings.h"

namespace sk::platform {
class Slider;
class Text;
class Button;
}  // namespace sk::platform

namespace sk::presentation {

inline constexpr const char* kMenuScene = "StartMenu";

class RuvoSettings : public platform::Component {
 public:
  platform::Ref<platform::Slider> musicSlider;
  platform::Ref<platform::Slider> effectsSlider;
  platform::ObjectRef displayRow;   // fullscreen and vsync: desktop only
  platform::ObjectRef controlsRow;  // key bindings: desktop only
  platform::Ref<platform::Text> fullscreenLabel;
  platform::Ref<platform::Text> vsyncLabel;
  std::vector<platform::ObjectRef> bindingButtons;  // in Control order, each with a "Caption" label
  platform::Ref<platform::Text> consentLabel;
  platform::Ref<platform::Text> paletteLabel;  // accessibility: colours, motion, text size
  platform::Ref<platform::Text> motionLabel;
  platform::Ref<platform::Text> textLabel;
  platform::Ref<platform::Text> messageLabel;
  platform::ObjectRef resetConfirm;  // the "erase everything?" question
  platform::Ref<platform::Button> backButton;
  int waitingFor = -1;  // the control waiting for its new key, -1 none

  void onCreate() override;
  void onUpdate() override;

  void Close();
  void ToggleFullscreen();
  void ToggleVsync();
  void Rebind(int control);
  void ResetKeys();
  void ToggleAnalytics();
  void TogglePalette();
  void ToggleMotion();
  void ToggleTextSize();
  void AskResetProgress();
  void CancelResetProgress();
  void ResetProgress();

  static void reflect(platform::Reflect<RuvoSettings>& r);

 private:
  void refresh();
  void say(const std::string& line);
  void sliderChanged(bool music, float value);
  std::uint64_t waitingSince_ = 0;
};

class SettingsOpener : public platform::Component {
 public:
  platform::TemplateRef settingsScreen;

  void Open();
  static void reflect(platform::Reflect<SettingsOpener>& r);

 private:
  platform::ObjectRef open_;
};

// Erases every stored key but the player's settings: the switches and sliders, display, bindings and
// the analytics answer stay. Committed at once.
void eraseProgress(platform::Store& store);

}  // namespace sk::presentation
