// RuvoGameController: the one component per game scene that owns a run. It sets the scene up, places
// the player vehicle, starts the run and its score clock, pauses, freezes the world while the app is
// in the background and counts the player back in, turns the player's death into a continue offer or
// the game-over screen, and leaves the run. Every frame it refreshes the HUD, reads the steering in
// the chosen input mode and hands it to the vehicle; after all updates it keeps the camera holder,
// mini map and ground plane with the player.
//
// Other components find it once and read or write its public fields directly.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"
#include "platform/core/routine.h"
#include "run/keys.h"

namespace sk::platform {
class OnScreenJoystick;
}
namespace sk::vehicles {
class RuvoCar;
}
namespace sk::garage {
class CharacterManager;
class RuvoShop;
}  // namespace sk::garage
namespace sk::services {
class AdsDirector;
}

namespace sk::run {

// One rung of the challenge ladder as the HUD shows it.
struct ChallengeList {
  std::string TaskName;
  static void reflect(platform::Reflect<ChallengeList>& r) { r.field("TaskName", &ChallengeList::TaskName); }
};

class RuvoGameController : public platform::Component {
 public:
  // --- scene references ---
  platform::ObjectRef cameraHolder;
  platform::ObjectRef miniMap;
  platform::ObjectRef groundObject;  // endless ground plane: a mesh whose texture is scrolled
  platform::TemplateRef readyGoEffect;
  platform::ObjectRef scoreText;  // object with a UI text label
  platform::Ref<garage::RuvoShop> shopMenu;
  platform::ObjectRef steeringWheel;  // UI slider; only hidden
  platform::ObjectRef gameCanvas;
  platform::ObjectRef healthCanvas;
  platform::ObjectRef pauseCanvas;
  platform::ObjectRef gameOverCanvas;         // label at "Base/HighestSocre"
  std::string soundGameOver;                  // audio clip name
  platform::ObjectRef soundSource;            // object with an audio source, found by soundSourceTag
  std::vector<platform::ObjectRef> Health;    // health icons
  platform::ObjectRef Money;                  // UI text label: coin balance
  platform::ObjectRef CollectStar;            // UI text label: coin balance
  platform::ObjectRef Countdown;              // its first child's first child shows the resume digits
  platform::ObjectRef Countdown1;             // its first child is the continue offer panel
  std::vector<platform::ObjectRef> Joystick;  // 0, 1: input-mode buttons; 2, 3: joystick visuals
  platform::ObjectRef NumberofChallenge;      // UI text label: "CHALLENGE n"
  platform::ObjectRef Challenge;              // UI text label: the task text
  std::vector<ChallengeList> ChallengesList;
  platform::ObjectRef Follow;
  platform::ObjectRef Canvasmenu;
  platform::ObjectRef CoinButton;

  // --- tuning ---
  float cameraRotate = 0;
  int groundLayer = 0;  // layer mask of what vehicles treat as ground
  float groundTextureSpeed = -0.4f;
  float startDelay = 1;
  int EnemyCount = 1;
  int scorePerSecond = 1;
  std::string moneyKey{keys::Money.name};
  std::string mainMenuLevelName = "StartMenu";
  std::string soundSourceTag = "GameController";
  std::string confirmButton = "Submit";
  std::string pauseButton = "Cancel";
  int healthcount = 3;
  int minimize = 4;
  platform::Colour joystick{0, 0, 0, 0};
  platform::Colour joystick1{0, 0, 0, 0};
  // Shown as the task text once the stored challenge index is past the end of ChallengesList.
  std::string challengesCompleteText = "ALL CHALLENGES COMPLETE";

  // --- run state ---
  platform::Ref<vehicles::RuvoCar> playerObject;  // the template at set-up, then the live vehicle
  float playerDirection = 0;
  bool gameStarted = false;
  int score = 0;
  int highScore = 0;
  bool isGameOver = false;
  bool moneyactive = false;
  bool ok = false;
  int xxx = 0;
  platform::Ref<garage::CharacterManager> chart;
  platform::Ref<platform::OnScreenJoystick> onScreenJoystick;
  platform::Ref<services::AdsDirector> adsDirector;

  // --- this run, for the results screen ---
  int coinsThisRun = 0;
  int wreckedThisRun = 0;  // pursuers destroyed
  bool newBest = false;    // the game over raised the best score

  // --- engine callbacks ---
  void onCreate() override;
  void onStart() override;
  void onUpdate() override;
  void onLateUpdate() override;
  void onFocus(bool focused) override;
  void onPause(bool paused) override;

  // --- actions ---
  void StartGame();
  void ChangeScore(int changeValue);
  void ScorePerSecond();
  void call();
  void cancelinvoke();
  void callinvoke();
  platform::Routine waiting();
  void Pause(bool showMenu);
  void Unpause();
  void wait();
  platform::Routine GameOver(float delay);
  void GameOver1();
  void StartGameAgain();
  void Restart();
  void my();
  void MainMenu();
  // The game-over screen's "Watch replay": asks the front end to show the run just ended.
  void WatchReplay();
  void Exit();
  void JoyStick();
  void JoyStick1();
  // A pursuer was destroyed (saturates).
  void Wrecked();
  // Whether the run is live: the player vehicle drives and no game over is up.
  bool runLive() const;

  // The steering value of this frame in the chosen input mode (every-frame step 11). On a desktop the
  // keyboard and gamepad axis steers in every mode; `rate` tells that it is a turn rate, not a heading.
  float readSteering(bool* rate = nullptr);
  // The joystick's direction in degrees clockwise from straight up; 0 at rest.
  static float stickAngle(float horizontal, float vertical);

  static void reflect(platform::Reflect<RuvoGameController>& r);

 private:
  void refreshHud();
  void placePlayer();
  // The selected vehicle template's RuvoCar; the stored index is clamped into the list.
  vehicles::RuvoCar* selectedTemplate();
  void setSpawning(bool on);
  void followPlayer();
  void showResults(platform::Object& screen);
  bool away_ = false;        // focus lost or the app in the background, during a run
  float scaleBeforeAway_ = 1;
};

}  // namespace sk::run
