// The real start menu and game scene on a fresh app, driven frame by frame at 30 fps.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/fixtures.h"
#include "garage/character.h"
#include "garage/character_manager.h"
#include "garage/character_scroller.h"
#include "platform/store/store.h"
#include "platform/ui/ui.h"

namespace sk::test {

inline constexpr float kMenuFrame = 1.0f / 30;

struct MenuScene {
  std::unique_ptr<App> app;

  // `before` may seed the store before the scene loads.
  explicit MenuScene(const std::function<void(Store&)>& before = {}) : app(makeApp()) {
    EXPECT_EQ(app->loadTemplateFolder(std::string(SK_ASSET_DIR) + "/templates"), std::vector<std::string>{});
    if (before) before(app->store());
    EXPECT_TRUE(app->loadScene("StartMenu"));
    app->frame();
    closeDailyCalendar(*app);
  }

  garage::CharacterScroller& scroller() const { return *app->findComponent<garage::CharacterScroller>(); }
  // The index of the centred copy in the row.
  int centred() const { return scroller().indexOf(scroller().currentCharacter.get()); }
  Object& copy(int i) const { return *scroller().listCharacter.at(static_cast<std::size_t>(i)).get(); }
  garage::Character& character(int i) const { return *copy(i).getComponent<garage::Character>(); }
  bool shown(const std::string& path) const {
    Object* o = app->findObject(path);
    EXPECT_NE(o, nullptr) << path;
    return o && o->shown();
  }
  std::string text(const std::string& path) const {
    Object* o = app->findObject(path);
    Text* t = o ? o->getComponent<Text>() : nullptr;
    return t ? t->text : "<no label at " + path + ">";
  }
  void frames(int n) const { app->runFrames(n); }
  void seconds(float s) const { app->runFrames(static_cast<int>(std::lround(s / kMenuFrame))); }
  int money() const { return app->store().getInt("Money", 0); }
  // Steps the row to vehicle `i` with the arrow key and lets the glide end.
  void centre(int i) const {
    while (centred() != i) {
      app->input().setAxisRaw("Horizontal", centred() < i ? 1 : -1);
      frames(1);
      app->input().setAxisRaw("Horizontal", 0);
      frames(1);
    }
    seconds(0.5f);
  }
  void click(const std::string& path) const { ASSERT_TRUE(clickButton(*app, path)) << path; }
};

// The roster's kinds, by index in the scene's vehicle list.
inline constexpr int kFreeVehicle = 0;
inline constexpr int kCoinVehicle = 1;   // 60 coins
inline constexpr int kPrimeVehicle = 5;  // seeded with 4 advertisements
inline constexpr int kLastVehicle = 6;

}  // namespace sk::test
