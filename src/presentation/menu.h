// Small pieces of the main menu: leaving the app, and the version line.
#pragma once

#include "platform/core/component.h"
#include "platform/core/reflect.h"

namespace sk::presentation {

// Bound to the "yes" of the menu's quit question.
class QuitGame : public platform::Component {
 public:
  void Quit();
  static void reflect(platform::Reflect<QuitGame>& r);
};

// Sets the label on its object to the game's name and version.
class VersionLabel : public platform::Component {
 public:
  void onCreate() override;
  static void reflect(platform::Reflect<VersionLabel>&) {}
};

}  // namespace sk::presentation
