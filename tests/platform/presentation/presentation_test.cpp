// Presentation state: animator and clip timing on game time, per-renderer materials, cameras,
// audio one-shots and the listener volume.
#include "platform/presentation/presentation.h"

#include <gtest/gtest.h>

#include "platform/automation/dump.h"

#include <limits>

#include "common/fixtures.h"

namespace sk::test {
namespace {

struct PresentationFixture : ::testing::Test {
  std::unique_ptr<App> app = makeApp();  // 1/30 s frames
};

// --- animators ---

struct AnimatorFixture : PresentationFixture {
  // Borrowed from the app's "Car" object, so it must not be deleted here or used once that object
  // is gone.
  Animator* anim = nullptr;
  void SetUp() override {
    Object& o = app->createObject("Car");
    anim = &o.addComponent<Animator>();
    anim->defaultState = "Idle";
    // Each clip is a name, a length in seconds and whether it loops. "Move" ends after 15 frames,
    // while "Idle" never runs out.
    anim->clips = {{"Idle", 1, true}, {"Move", 0.5f, false}, {"Skid", 1, false}};
    // Coming on is what enters defaultState. The component was added before "Idle" was declared,
    // so it is switched off and on again after the fields have their values.
    anim->setEnabled(false);  // fields set: come on as a loaded one would
    anim->setEnabled(true);
    app->frame();
  }
};

TEST_F(AnimatorFixture, APlayedClipRestartsAndPlaysForItsLengthInGameTime) {
  EXPECT_EQ(anim->state(), "Idle");
  EXPECT_TRUE(anim->isPlaying());  // looping
  anim->play("Move");
  EXPECT_EQ(anim->state(), "Move");
  // 14 frames make 0.467 s, one frame short of the length of "Move".
  app->runFrames(14);
  EXPECT_TRUE(anim->isPlaying());
  anim->play("Move");  // already playing: nothing changes, not even the clip's time
  // Had the second play() reset the time, the clip would be one frame old here and still playing.
  app->frame();        // 0.5 s
  EXPECT_FALSE(anim->isPlaying());
  EXPECT_EQ(anim->state(), "Move");
  anim->play("Skid");
  anim->play("Move");  // another state restarts the clip
  EXPECT_FLOAT_EQ(anim->stateTime(), 0);
  app->setTimeScale(0);
  app->runFrames(30);
  EXPECT_TRUE(anim->isPlaying());  // game time stood still
  app->setTimeScale(0.5f);
  // At half scale a frame adds 1/60 s: 29 of them make 0.483 s, and the thirtieth below reaches
  // 0.5 s.
  app->runFrames(29);  // frames of 1/60 s
  EXPECT_TRUE(anim->isPlaying());
  app->frame();
  EXPECT_FALSE(anim->isPlaying());
}

TEST_F(AnimatorFixture, SwitchedOffStandsStillAndRestartsFromTheDefault) {
  anim->play("Skid");
  app->runFrames(6);
  const float t = anim->stateTime();
  anim->setEnabled(false);
  anim->play("Move");  // ignored while off
  // 60 frames are 2 s, twice the length of "Skid", so a clock that went on while off would show in
  // stateTime().
  app->runFrames(60);
  EXPECT_EQ(anim->state(), "Skid");
  EXPECT_FLOAT_EQ(anim->stateTime(), t);
  EXPECT_FALSE(anim->isPlaying());
  anim->setEnabled(true);
  EXPECT_EQ(anim->state(), "Idle");
  EXPECT_FLOAT_EQ(anim->stateTime(), 0);
  // Hiding the object switches it off too.
  anim->play("Skid");
  anim->object().setActive(false);
  anim->object().setActive(true);
  EXPECT_EQ(anim->state(), "Idle");
}

// A wrong name asked for again and again, as from a per-frame call, must not fill the log: two
// calls leave one line, and the current state stays.
TEST_F(AnimatorFixture, AnUndeclaredStateIsLoggedOnceAndIgnored) {
  anim->play("Fly");
  anim->play("Fly");
  EXPECT_EQ(anim->state(), "Idle");
  EXPECT_EQ(app->log().count("Animator on \"Car\": no state \"Fly\""), 1u);
}

// --- clips and effects with a length ---

TEST_F(PresentationFixture, AnimationAndParticleEffectPlayForTheirLength) {
  Object& o = app->createObject("Label");
  auto& a = o.addComponent<Animation>();
  a.length = 0.2f;
  auto& p = o.addComponent<ParticleEffect>();
  EXPECT_TRUE(p.isPlaying());  // plays when it comes on, looping by default
  p.loop = false;
  p.duration = 0.1f;
  // Started again after the fields changed, so that the 0.1 s count from here and no longer loop.
  p.play();
  a.play();
  // Three frames are 0.1 s, the whole effect but half of the animation; the three after them bring
  // the animation to its 0.2 s.
  app->runFrames(3);
  EXPECT_FALSE(p.isPlaying());
  EXPECT_TRUE(a.isPlaying());
  app->runFrames(3);
  EXPECT_FALSE(a.isPlaying());
  a.play();
  o.setActive(false);  // hiding stops both
  EXPECT_FALSE(a.isPlaying());
  a.playAutomatically = true;
  o.setActive(true);
  EXPECT_TRUE(a.isPlaying());
}

// --- materials and cameras ---

TEST_F(PresentationFixture, EveryRendererHasItsOwnMaterial) {
  Object& tmpl = app->createTemplate("Crate");
  auto& mr = tmpl.addComponent<MeshRenderer>();
  // Set on the template before copying, so both copies start red. A material shared between them
  // would turn b or the template green below.
  mr.material().colour = {1, 0, 0, 1};
  Object& a = app->instantiate(tmpl);
  Object& b = app->instantiate(tmpl);
  a.getComponent<MeshRenderer>()->material().colour = {0, 1, 0, 1};
  a.getComponent<MeshRenderer>()->material().mainTextureOffset = {0.5f, 2};
  EXPECT_EQ(b.getComponent<MeshRenderer>()->material().colour, Colour(1, 0, 0, 1));
  EXPECT_EQ(b.getComponent<MeshRenderer>()->material().mainTextureOffset, Vec2(0, 0));
  EXPECT_EQ(mr.material().colour, Colour(1, 0, 0, 1));
  // firstMaterial() only looks and gives null for an empty list, while material() adds an entry,
  // so a caller that must not change the renderer needs the former.
  MeshRenderer empty;
  empty.materials.clear();
  EXPECT_EQ(empty.firstMaterial(), nullptr);
  empty.material().emission = {1, 1, 0, 1};  // made on first use
  EXPECT_EQ(empty.materials.size(), 1u);
}

TEST_F(PresentationFixture, SceneFilesNameShapesAndMaterialsAndTheMainCamera) {
  TempDir dir;
  // Two cameras come before the right one, and each fails one condition: "Side" lacks the
  // MainCamera tag and "Off" is disabled. A search that checked only one of the two would return
  // the wrong object.
  dir.write("s.json", R"({"objects": [
    {"name": "Side", "tag": "Untagged", "components": [{"type": "Camera"}]},
    {"name": "Off", "tag": "MainCamera", "components": [{"type": "Camera", "enabled": false}]},
    {"name": "Main", "tag": "MainCamera", "components": [{"type": "Camera", "fields": {"fieldOfView": 50}}]},
    {"name": "Ground", "components": [{"type": "MeshRenderer", "fields": {"shape": "Plane",
      "materials": [{"name": "Road", "mainTexture": "asphalt", "mainTextureScale": [4, 4]}]}}]}]})");
  ASSERT_EQ(app->loadSceneFile(dir.file("s.json")), "");
  Camera* cam = mainCamera(*app);
  ASSERT_NE(cam, nullptr);
  EXPECT_EQ(cam->object().name(), "Main");
  EXPECT_FLOAT_EQ(cam->fieldOfView, 50);
  auto* ground = app->findObject("Ground")->getComponent<MeshRenderer>();
  EXPECT_EQ(ground->shape, MeshShape::Plane);
  EXPECT_EQ(ground->material().mainTexture, "asphalt");
  EXPECT_EQ(ground->material().mainTextureScale, Vec2(4, 4));
  // The file gives no colour, so the material keeps its default, opaque white.
  EXPECT_EQ(ground->material().colour, Colour(1, 1, 1, 1));
  // Dumps name the shape and show the material as a scene file gives it.
  const Json dumped = dumpObject(ground->object())["components"][0]["fields"];
  EXPECT_EQ(dumped["shape"], "Plane");
  EXPECT_EQ(dumped["materials"][0]["mainTexture"], "asphalt");
  EXPECT_EQ(dumped["materials"][0]["mainTextureScale"], Json::array({4, 4}));

  dir.write("bad.json", R"({"objects": [{"name": "G", "components": [
    {"type": "MeshRenderer", "fields": {"shape": "Pyramid"}}]}]})");
  const std::string err = app->loadSceneFile(dir.file("bad.json"));
  EXPECT_NE(err.find("bad.json: G: MeshRenderer.shape: expected one of \"Cube\""), std::string::npos) << err;
  EXPECT_NE(err.find("got \"Pyramid\""), std::string::npos) << err;
}

// --- audio ---

TEST_F(PresentationFixture, OneShotsAreRecordedWithTheirVolumesUntilTaken) {
  Object& o = app->createObject("Sfx");
  auto& src = o.addComponent<AudioSource>();
  src.volume = 0.5f;
  src.pitch = 1.2f;
  Object& m = app->createObject("Music");
  auto& music = m.addComponent<AudioSource>();
  music.ignoreListenerVolume = true;
  setListenerVolume(*app, 0.25f);
  src.playOneShot("coin", 0.5f);
  music.playOneShot("jingle");
  src.playOneShot("");  // nothing to play
  std::vector<OneShot> shots = takeOneShots(*app);
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(shots[0].clip, "coin");
  EXPECT_EQ(shots[0].source.get(), &o);
  // The shot's own factor times the source's volume: 0.5 * 0.5 = 0.25. The audible volume also
  // takes in the listener's 0.25, giving 0.0625.
  EXPECT_FLOAT_EQ(shots[0].volume, 0.25f);
  EXPECT_FLOAT_EQ(shots[0].audibleVolume, 0.0625f);
  EXPECT_FLOAT_EQ(shots[0].pitch, 1.2f);
  EXPECT_FLOAT_EQ(shots[1].audibleVolume, 1.0f);  // ignores the listener volume
  EXPECT_TRUE(takeOneShots(*app).empty());
  // A source's own audible volume has no shot factor in it: 0.5 * 0.25 = 0.125.
  EXPECT_FLOAT_EQ(src.audibleVolume(), 0.125f);
  src.mute = true;
  EXPECT_FLOAT_EQ(src.audibleVolume(), 0);

  src.setEnabled(false);
  src.playOneShot("coin");
  src.playOneShot("coin");
  EXPECT_TRUE(takeOneShots(*app).empty());
  EXPECT_EQ(app->log().count("AudioSource on \"Sfx\": cannot play while off"), 1u);
}

// The object is hidden before the source is added, so the clip is in place when the source first
// comes on and starts by itself. That automatic start counts as the first play.
TEST_F(PresentationFixture, PlayOnAwakeAndPlayCounts) {
  Object& o = app->createObject("Src");
  o.setActive(false);
  auto& src = o.addComponent<AudioSource>();
  src.clip = "engine";
  src.loop = true;
  EXPECT_FALSE(src.isPlaying());
  o.setActive(true);
  EXPECT_TRUE(src.isPlaying());
  EXPECT_EQ(src.playCount(), 1u);
  src.play();  // a restart a back end can see
  EXPECT_EQ(src.playCount(), 2u);
  src.stop();
  EXPECT_FALSE(src.isPlaying());
}

TEST_F(PresentationFixture, ListenerVolumeIsClampedAndSurvivesSceneLoads) {
  // Pairs of the volume given and the volume stored. NaN needs its own row because every ordering
  // comparison with it is false, so a plain clamp could let it through.
  const std::pair<float, float> cases[] = {
      {0.5f, 0.5f}, {2, 1}, {-1, 0}, {std::numeric_limits<float>::quiet_NaN(), 0}, {0, 0}};
  EXPECT_FLOAT_EQ(listenerVolume(*app), 1);
  for (auto [given, stored] : cases) {
    setListenerVolume(*app, given);
    EXPECT_EQ(listenerVolume(*app), stored) << given;
  }
  // Neither 0 nor the default 1, so a scene load that reset the volume to either would be noticed.
  setListenerVolume(*app, 0.3f);
  TempDir dir;
  dir.write("next.json", R"({"objects": [{"name": "X"}]})");
  ASSERT_EQ(app->loadSceneFile(dir.file("next.json")), "");
  app->frame();
  EXPECT_FLOAT_EQ(listenerVolume(*app), 0.3f);
  EXPECT_FLOAT_EQ(listenerVolume(*makeApp()), 1);  // a new app run starts at full volume
}

}  // namespace
}  // namespace sk::test
