// Moving between scenes and small UI animation: the splash timer, the loader that buttons use (with
// its optional transition and sound), colour cycling, giving a control the focus when its screen
// opens, and the one-line canvas opener. None of them keeps state beyond its scene.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace sk::presentation {

inline constexpr float kSplashSeconds = 3;
inline constexpr int kSplashNextBuildIndex = 1;

class Splash : public platform::Component {
 public:
  void onStart() override;
  void Sceneload();
  static void reflect(platform::Reflect<Splash>& r);
};

class RuvoLoadLevel : public platform::Component {
 public:
  static constexpr float kTransitionLead = 1;  // the transition copy appears this long before the load

  float loadDelay = 1;
  std::string urlName;
  std::string levelName;
  std::string soundLoad;  // clip
  platform::ObjectRef soundSource;
  platform::TemplateRef transition;
  bool loadOnClick = false;

  void onStart() override;
  void LoadLevel();
  void LoadURL();
  void RestartLevel();
  void ShowTransition();
  void ExecuteLoadLevel();
  void ExecuteLoadURL();
  void ExecuteRestartLevel();

  static void reflect(platform::Reflect<RuvoLoadLevel>& r);

 private:
  void playLoadSound();
};

class RuvoAnimateColors : public platform::Component {
 public:
  std::vector<platform::Colour> colorList;
  int colorIndex = 0;
  float changeTime = 1;  // seconds per colour; 0 or less: the target never changes
  float changeTimeCount = 0;
  float changeSpeed = 1;  // blend rate toward the target, per second
  bool isPaused = false;
  bool isLooping = true;
  bool randomColor = false;

  void onStart() override;
  void onUpdate() override;
  void SetColor();
  void Pause(bool pauseState);

  static void reflect(platform::Reflect<RuvoAnimateColors>& r);

 private:
  // Calls `f` with each colour the object carries: material, 3D text, sprite, UI image.
  template <class F>
  void eachColour(F&& f);
};

class RuvoSelectButton : public platform::Component {
 public:
  platform::ObjectRef selectedButton;

  void onEnable() override;
  static void reflect(platform::Reflect<RuvoSelectButton>& r);
};

class All_Button_Click : public platform::Component {
 public:
  std::vector<platform::ObjectRef> AllCanvse;

  void Setting();
  static void reflect(platform::Reflect<All_Button_Click>& r);
};

}  // namespace sk::presentation
