// The sounds of a run on the real game scene, read from the engine's audio sources as a dump shows
// them: the engine note, the nearest pursuers' sirens, the one-shots of hits, combo steps and clicks,
// and the explosion where the player vehicle dies.
#include <gtest/gtest.h>

#include "platform/presentation/presentation.h"
#include "platform/ui/ui.h"
#include "run/game_fixture.h"
#include "world/ruvo_spawn_around_object.h"
#include "world/ruvo_spawn_on_points.h"

namespace sk::test {
namespace {

std::vector<std::string> oneShots(App& app) {
  std::vector<std::string> out;
  for (const OneShot& s : takeOneShots(app)) out.push_back(s.clip);
  return out;
}

TEST(RunSounds, TheEngineNoteFollowsSpeedAndStopsWithTime) {
  GameScene g;
  g.startAndSettle();
  AudioSource& engine = *g.player()->object().getComponent<AudioSource>();
  EXPECT_EQ(engine.clip, "engine");
  EXPECT_TRUE(engine.isPlaying());
  EXPECT_FALSE(engine.mute);
  const float slow = engine.pitch;
  g.player()->speed = 30;
  g.app->frame();
  EXPECT_GT(engine.pitch, slow);
  EXPECT_NEAR(engine.pitch, 1.5f, 1e-5);
  g.gc().Pause(true);
  g.app->frame();
  g.app->frame();
  EXPECT_TRUE(engine.mute) << "nothing sounds while game time stands still";
}

TEST(RunSounds, SirensGoToTheNearestPursuersAndFallWithDistance) {
  GameScene g;
  g.startAndSettle();
  // Only the pursuers placed here: the spawners stop and what they made goes.
  g.gc().object().getComponent<world::RuvoSpawnOnPoints>()->isSpawning = false;
  g.gc().object().getComponent<world::RuvoSpawnAroundObject>()->isSpawning = false;
  for (const char* tag : {"Enemy", "Enemy1", "Enemy2", "Enemy3", "Enemy4", "Enemy5", "Enemy6", "Enemy7"})
    for (Object* o : g.app->findAllWithTag(tag)) o->destroy();
  g.app->frame();
  const Vec3 at = g.player()->object().position();
  Object& nearCar = makePursuer(*g.app, at + Vec3(0, 0, 200));  // placed far, moved in below
  Object& midCar = makePursuer(*g.app, at + Vec3(0, 0, 200), "Enemy4");
  makePursuer(*g.app, at + Vec3(0, 0, 200), "Enemy3");  // a missile: no siren
  g.app->frame();
  const Vec3 p = g.player()->object().position();
  nearCar.setPosition(p + Vec3(8, 0, 0));
  midCar.setPosition(p + Vec3(-30, 0, 0));
  g.app->frame();
  auto voice = [&](int i) -> AudioSource& {
    return *g.obj("Sirens/Voice" + std::to_string(i)).getComponent<AudioSource>();
  };
  EXPECT_TRUE(voice(0).isPlaying() && !voice(0).mute);
  EXPECT_TRUE(voice(1).isPlaying() && !voice(1).mute);
  EXPECT_TRUE(voice(2).mute);
  EXPECT_GT(voice(0).volume, voice(1).volume);
  EXPECT_GT(voice(1).volume, 0.0f);
  EXPECT_LT(glm::distance(g.obj("Sirens/Voice0").position(), nearCar.position()), 1.0f);
  midCar.setPosition(p + Vec3(-100, 0, 0));  // out of hearing
  g.app->frame();
  EXPECT_TRUE(voice(1).mute);
}

TEST(RunSounds, HitsComboStepsAndClicksPlayOnce) {
  GameScene g;
  g.startAndSettle();
  oneShots(*g.app);
  g.player()->ColliderActive();
  makePursuer(*g.app, g.player()->object().position());
  g.app->frame();
  g.app->frame();
  EXPECT_EQ(oneShots(*g.app), std::vector<std::string>{"crash"});
  g.gc().EnemyCount = 2;
  g.app->frame();
  EXPECT_EQ(oneShots(*g.app), std::vector<std::string>{"bonus"});
  // A click by the pointer on the HUD's pause button.
  ui(*g.app).layout();
  const Vec2 c = g.obj("gameCanvas/PauseButton").getComponent<Rect>()->screenRect().center();
  g.app->input().setPointer(PointerPhase::Down, c);
  g.app->frame();
  g.app->input().setPointer(PointerPhase::Up, c);
  g.app->frame();
  g.app->frame();
  EXPECT_EQ(oneShots(*g.app), std::vector<std::string>{"click"});
}

TEST(RunSounds, ThePlayerDiesInAnExplosionThatSounds) {
  GameScene g;
  g.startAndSettle();
  vehicles::RuvoCar* car = g.player();
  car->ColliderActive();
  car->health = 1;
  const Vec3 at = car->object().position();
  makePursuer(*g.app, at);
  g.app->frame();
  g.app->frame();
  EXPECT_FALSE(g.gc().playerObject);
  Object* boom = g.app->findObject("PoliceExplosion(Clone)");
  ASSERT_NE(boom, nullptr);
  EXPECT_LT(glm::distance(boom->position(), at), 3.0f);
  EXPECT_EQ(boom->getComponent<AudioSource>()->clip, "explosion");
  EXPECT_TRUE(boom->getComponent<AudioSource>()->isPlaying());
  EXPECT_TRUE(g.obj("CameraHolder").getComponent<Animation>()->isPlaying()) << "the camera shakes";
}

}  // namespace
}  // namespace sk::test
