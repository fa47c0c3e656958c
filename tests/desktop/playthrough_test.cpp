// A whole play-through without a mouse, once from the keyboard and once from a gamepad, driven through
// the desktop input mapping and feed (not the window): the menu, the first-run hint, the run start,
// steering, pause and resume, a restart asked and confirmed, the continue offer declined, the game-over
// screen, and a new run.
#include <gtest/gtest.h>

#include <functional>

#include "desktop/frontend/feed.h"
#include "desktop/window/input.h"
#include "platform/ui/ui.h"
#include "run/game_fixture.h"

namespace sk::test {
namespace {

using desktop::ButtonState;
using desktop::Key;
using desktop::RawInput;

enum class Control { Submit, Back, Up, Down, Left, Right };

// What a player presses for each control, on one device.
struct Device {
  const char* name;
  std::function<ButtonState&(RawInput&, Control)> pick;
};

ButtonState& keyboard(RawInput& r, Control c) {
  switch (c) {
    case Control::Submit:
      return r.key(Key::Enter);
    case Control::Back:
      return r.key(Key::Escape);
    case Control::Up:
      return r.key(Key::Up);
    case Control::Down:
      return r.key(Key::Down);
    case Control::Left:
      return r.key(Key::Left);
    case Control::Right:
      return r.key(Key::Right);
  }
  return r.key(Key::Enter);
}

ButtonState& gamepad(RawInput& r, Control c) {
  desktop::GamepadSample& pad = r.gamepads[0];
  switch (c) {
    case Control::Submit:
      return pad.a;
    case Control::Back:
      return pad.b;
    case Control::Up:
      return pad.dpadUp;
    case Control::Down:
      return pad.stickDown;
    case Control::Left:
      return pad.stickLeft;
    case Control::Right:
      return pad.dpadRight;
  }
  return pad.a;
}

struct Player {
  App& app;
  const Device& device;
  bool padConnected;

  void frame(const std::function<void(RawInput&)>& setup = {}) {
    RawInput raw;
    raw.framebufferSize = {1280, 720};
    raw.gamepads[0].connected = padConnected;
    if (setup) setup(raw);
    desktop::feedInput(app, desktop::mapInput(raw), false);
    app.frame();
  }
  void press(Control c) {
    frame([&](RawInput& r) { desktop::setHeld(device.pick(r, c), true); });
    frame();
  }
  void hold(Control c, float seconds) {
    for (int f = 0; f < framesFor(seconds); ++f)
      frame([&](RawInput& r) { device.pick(r, c).held = true; });
    frame();
  }
  void idle(float seconds) {
    for (int f = 0; f < framesFor(seconds); ++f) frame();
  }
};

std::string focusName(App& app) {
  Object* f = ui(app).focusVisible() ? ui(app).focus() : nullptr;
  return f ? f->path() : "(none)";
}

class PlayThrough : public ::testing::TestWithParam<Device> {};

TEST_P(PlayThrough, FromTheMenuToGameOverAndANewRunWithoutAMouse) {
  auto app = makeGameApp();
  Player p{*app, GetParam(), std::string(GetParam().name) == "gamepad"};
  ASSERT_TRUE(app->loadScene("StartMenu"));
  p.frame();
  p.frame();
  // A first launch opens the daily calendar over the menu (once the reward timer knows the time), on
  // its claim; the back key closes it and the menu has the focus again at once.
  EXPECT_EQ(focusName(*app), "DailyRewards/Calendar/Box/Claim");
  p.press(Control::Back);
  EXPECT_FALSE(app->findObject("DailyRewards/Calendar")->shown());
  EXPECT_EQ(focusName(*app), "Canvas/Actions/Play");
  p.press(Control::Submit);
  p.frame();
  ASSERT_EQ(app->sceneName(), "RuvoGame");

  // The first-run hint takes the first press; the next one starts the run.
  EXPECT_TRUE(app->findObject("Canvasmenu/StartPanel/Hint")->shown());
  p.press(Control::Submit);
  EXPECT_FALSE(app->findObject("Canvasmenu/StartPanel/Hint")->shown());
  EXPECT_TRUE(app->findObject("Canvasmenu/StartPanel")->shown()) << "the dismissing press starts nothing";
  EXPECT_EQ(focusName(*app), "Canvasmenu/StartPanel/Start");
  p.press(Control::Submit);
  EXPECT_FALSE(app->findObject("Canvasmenu/StartPanel")->shown());
  auto* gc = app->findComponent<run::RuvoGameController>();
  ASSERT_NE(gc, nullptr);
  p.idle(1.2f);

  // Steering by the device's right.
  Object& car = gc->playerObject->object();
  const float yawBefore = car.eulerAngles().y;
  p.hold(Control::Right, 0.5f);
  EXPECT_GT(car.eulerAngles().y - yawBefore, 10.0f);

  // Back pauses and back resumes.
  p.press(Control::Back);
  EXPECT_TRUE(app->findObject("pauseCanvas")->shown());
  EXPECT_EQ(app->timeScale(), 0.0f);
  EXPECT_EQ(focusName(*app), "pauseCanvas/Resume");
  p.press(Control::Back);
  EXPECT_FALSE(app->findObject("pauseCanvas")->shown());
  EXPECT_TRUE(app->findObject("gameCanvas")->shown());
  EXPECT_EQ(app->timeScale(), 1.0f);

  // Restart asks first: back declines, and the pause screen keeps its focus; yes restarts.
  p.press(Control::Back);
  p.press(Control::Down);
  EXPECT_EQ(focusName(*app), "pauseCanvas/Restart");
  p.press(Control::Submit);
  EXPECT_TRUE(app->findObject("confirmCanvas")->shown());
  EXPECT_EQ(focusName(*app), "confirmCanvas/Panel/No");
  p.press(Control::Back);
  EXPECT_FALSE(app->findObject("confirmCanvas")->shown());
  EXPECT_EQ(focusName(*app), "pauseCanvas/Restart");
  p.press(Control::Submit);
  p.press(Control::Left);
  EXPECT_EQ(focusName(*app), "confirmCanvas/Panel/Yes");
  p.press(Control::Submit);
  p.frame();
  gc = app->findComponent<run::RuvoGameController>();
  ASSERT_NE(gc, nullptr);
  EXPECT_EQ(gc->score, 0);
  EXPECT_EQ(app->timeScale(), 1.0f);
  EXPECT_TRUE(app->findObject("Canvasmenu/StartPanel")->shown());
  EXPECT_FALSE(app->findObject("Canvasmenu/StartPanel/Hint")->shown()) << "the hint comes once";

  // A new run, and its end: the continue offer, where back does not pause.
  p.press(Control::Submit);
  p.idle(1.2f);
  vehicles::RuvoCar* player = gc->playerObject.get();
  ASSERT_NE(player, nullptr);
  player->ColliderActive();
  player->health = 1;
  makePursuer(*app, player->object().position());
  p.idle(3.0f);  // 1.2 s of game time at half speed
  EXPECT_TRUE(app->findObject("Countdown1/Offer")->shown());
  EXPECT_EQ(focusName(*app), "Countdown1/Offer/Watch");
  p.press(Control::Back);
  EXPECT_FALSE(app->findObject("pauseCanvas")->shown());
  p.idle(3.2f);  // the decline control shows after 1.5 s of game time
  ASSERT_TRUE(app->findObject("Countdown1/Offer/Close")->shown());
  p.press(Control::Back);
  EXPECT_TRUE(app->findObject("gameOverCanvas")->shown());
  EXPECT_FALSE(app->findObject("pauseCanvas")->shown());
  EXPECT_EQ(focusName(*app), "gameOverCanvas/Restart");

  // AGAIN: a new run.
  p.press(Control::Submit);
  p.frame();
  gc = app->findComponent<run::RuvoGameController>();
  ASSERT_NE(gc, nullptr);
  EXPECT_FALSE(gc->isGameOver);
  p.press(Control::Submit);
  p.idle(1.2f);
  EXPECT_TRUE(gc->gameStarted);
  EXPECT_TRUE(app->findObject("gameCanvas")->shown());
  EXPECT_FALSE(app->findObject("Canvasmenu/StartPanel")->shown());
}

INSTANTIATE_TEST_SUITE_P(Devices, PlayThrough,
                         ::testing::Values(Device{"keyboard", keyboard}, Device{"gamepad", gamepad}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sk::test
