// Scene and template files: good files load whole, bad files are refused whole with one message.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/fixtures.h"
#include "common/row_name.h"

namespace sk::test {
namespace {

// Loads scene, template and build list files from a temporary folder and compares the resulting
// objects, or the exact refusal, with what is expected. Loading a scene file returns an empty
// string on success and one message on failure; loading a template folder returns one message for
// each refused file and keeps the rest. This good scene serves both as the success case and as the
// scene that must still stand after a bad one is refused. Scenes asked for by name or index
// instead go through the build list and change at the next frame.
constexpr const char* kGood = R"({"objects": [
  {"name": "Root", "tag": "GameController", "position": [1, 2, 3], "rotation": [0, 90, 0],
   "components": [{"type": "Recorder", "fields": {"label": "root", "counter": 4, "amount": 0.5,
                   "text": "hi", "flag": true, "other": "Root/Kid", "peer": "Root/Kid", "numbers": [1, 2]}}],
   "children": [{"name": "Kid", "active": false, "components": [{"type": "Recorder", "enabled": false}]}]}
]})";

// "Root" names its child by path before the child appears in the file, so references can be
// resolved only once all objects exist. The same path gives the object for "other" and that
// object's Recorder for "peer".
TEST(SceneFiles, GoodFileLoadsWithFieldsAndReferences) {
  TempDir dir;
  dir.write("good.json", kGood);
  auto app = makeApp();
  ASSERT_EQ(app->loadSceneFile(dir.file("good.json")), "");
  Object* root = app->findObject("Root");
  ASSERT_NE(root, nullptr);
  auto* r = root->getComponent<Recorder>();
  EXPECT_EQ(r->label, "root");
  EXPECT_EQ(r->counter, 4);
  EXPECT_FLOAT_EQ(r->amount, 0.5f);
  EXPECT_TRUE(r->flag);
  EXPECT_EQ(r->numbers, (std::vector<int>{1, 2}));
  Object* kid = app->findObject("Root/Kid");
  EXPECT_EQ(r->other.get(), kid);
  EXPECT_EQ(r->peer.get(), kid->getComponent<Recorder>());
  EXPECT_FALSE(kid->shown());
  EXPECT_FALSE(kid->getComponent<Recorder>()->enabled());
  EXPECT_NEAR(root->eulerAngles().y, 90, 1e-3);
  // The scene's name is the file name without its extension.
  EXPECT_EQ(app->sceneName(), "good");
  // onCreate/onEnable ran after every object existed, for shown objects only.
  EXPECT_EQ(app->shared<CallLog>().calls, (std::vector<std::string>{"root:create", "root:enable"}));
}

struct BadFile {
  const char* name;
  const char* text;
  const char* message;  // after "<file>: "
};

// Each row is loaded over the good scene, in a new app and folder, so no row depends on another.
class BadSceneFiles : public ::testing::TestWithParam<BadFile> {};

// The good scene must load first: the checks after the refusal compare against it, and with an
// empty app they could not tell a kept scene from a lost one.
TEST_P(BadSceneFiles, AreRefusedWholeNamingFileObjectAndField) {
  TempDir dir;
  dir.write("good.json", kGood);
  dir.write("bad.json", GetParam().text);
  auto app = makeApp();
  ASSERT_EQ(app->loadSceneFile(dir.file("good.json")), "");
  const std::size_t before = app->liveObjectCount();
  const std::string err = app->loadSceneFile(dir.file("bad.json"));
  // The whole message is compared, so changing a word of a loader message means changing its row
  // in the table.
  EXPECT_EQ(err, dir.file("bad.json") + ": " + GetParam().message);
  // The app keeps the scene it had, and nothing of the bad file is half loaded.
  EXPECT_EQ(app->liveObjectCount(), before);
  EXPECT_EQ(app->sceneName(), "good");
  EXPECT_NE(app->findObject("Root"), nullptr);
  EXPECT_EQ(app->findObject("Bad"), nullptr);
  // A frame after the refusal shows that the kept scene can still run.
  app->frame();
}

// A row's name becomes part of the test's name, so it must be unique and hold only letters, digits
// and underscores. Messages give the path of the object, then component and field, with list items
// counted from 0. The large numbers are chosen by range: 4294967297 is 2^32 + 1 and would become
// 1, a valid layer, if cut to 32 bits; -2147483649 is one below the smallest int; 1e39 is beyond
// the largest float, about 3.4e38.
INSTANTIATE_TEST_SUITE_P(
    Table, BadSceneFiles,
    ::testing::Values(
        BadFile{"BadJson", "{\"objects\": [",
                "invalid JSON at line 1, column 14: syntax error while parsing value - unexpected end of input; "
                "expected '[', '{', or a literal"},
        BadFile{"UnknownComponent", R"({"objects": [{"name": "Bad", "components": [{"type": "Nope"}]}]})",
                "Bad: Nope: unknown component"},
        BadFile{"UnknownField",
                R"({"objects": [{"name": "Bad", "children": [{"name": "K", "components": [{"type": "Recorder", "fields": {"speed": 1}}]}]}]})",
                "Bad/K: Recorder.speed: unknown field"},
        BadFile{"WrongType",
                R"({"objects": [{"name": "Bad", "components": [{"type": "Recorder", "fields": {"counter": "four"}}]}]})",
                "Bad: Recorder.counter: expected an integer, got a string"},
        BadFile{"Dangling",
                R"({"objects": [{"name": "Bad", "components": [{"type": "Recorder", "fields": {"other": "Bad/Missing"}}]}]})",
                "Bad: Recorder.other: reference \"Bad/Missing\" leads nowhere"},
        BadFile{"WrongComponentType",
                R"({"objects": [{"name": "Bad", "components": [{"type": "Recorder", "fields": {"peer": "X"}}]}, {"name": "X"}]})",
                "Bad: Recorder.peer: object \"X\" has no component of the expected type"},
        BadFile{"UnknownTemplate",
                R"({"objects": [{"name": "Bad", "components": [{"type": "Recorder", "fields": {"other": {"template": "Ghost"}}}]}]})",
                "Bad: Recorder.other: no template named \"Ghost\""},
        BadFile{"ListItem",
                R"({"objects": [{"name": "Bad", "components": [{"type": "Recorder", "fields": {"numbers": [1, "x"]}}]}]})",
                "Bad: Recorder.numbers: [1]: expected an integer, got a string"},
        BadFile{"UnknownObjectKey", R"({"objects": [{"name": "Bad", "colour": 1}]})", "Bad: colour: unknown key"},
        BadFile{"NoName", R"({"objects": [{"tag": "x"}]})", "(file): name: every object needs a name"},
        BadFile{"BadLayer", R"({"objects": [{"name": "Bad", "layer": 40}]})", "Bad: layer: expected an integer 0 … 31"},
        BadFile{"LayerPastTheIntRange", R"({"objects": [{"name": "Bad", "layer": 4294967297}]})",
                "Bad: layer: expected an integer 0 … 31"},
        BadFile{"IntPastItsRange",
                R"({"objects": [{"name": "Bad", "components": [{"type": "Recorder", "fields": {"counter": 4294967297}}]}]})",
                "Bad: Recorder.counter: integer out of range (-2147483648 … 2147483647)"},
        BadFile{"NegativeIntPastItsRange",
                R"({"objects": [{"name": "Bad", "components": [{"type": "Recorder", "fields": {"counter": -2147483649}}]}]})",
                "Bad: Recorder.counter: integer out of range (-2147483648 … 2147483647)"},
        BadFile{"FloatPastItsRange",
                R"({"objects": [{"name": "Bad", "components": [{"type": "Recorder", "fields": {"amount": 1e39}}]}]})",
                "Bad: Recorder.amount: number out of the 32-bit float range"},
        BadFile{"PositionPastTheFloatRange", R"({"objects": [{"name": "Bad", "position": [0, -1e39, 0]}]})",
                "Bad: position: number out of the 32-bit float range"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SceneFiles, SceneChangeByNameHappensAtStartOfNextFrameAndSurvivorsStay) {
  TempDir dir;
  dir.write("scenes/One.json", R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "fields": {"label": "a"}}]},
                                   {"name": "Keep", "survivesSceneLoad": true}]})");
  dir.write("scenes/Two.json", R"({"objects": [{"name": "B"}]})");
  // The start scene is deliberately not the first in the list: "Two" has index 0 and "One" index
  // 1, so a mix-up of start and index 0 would show.
  dir.write("build.json", R"({"start": "One", "scenes": ["Two", "One"]})");
  // The files must be written before this line, because the app reads build.json while it is being
  // made.
  auto app = makeApp({.assetDir = dir.path()});
  EXPECT_EQ(app->startScene(), "One");
  ASSERT_TRUE(app->loadScene("One"));
  app->frame();
  EXPECT_EQ(app->sceneName(), "One");
  EXPECT_EQ(app->sceneBuildIndex(), 1);
  // True means only that the request was accepted; the old scene stays until frame() carries out
  // the change.
  ASSERT_TRUE(app->loadScene(0));
  EXPECT_NE(app->findObject("A"), nullptr);  // not before the next frame
  app->frame();
  EXPECT_EQ(app->sceneName(), "Two");
  EXPECT_EQ(app->findObject("A"), nullptr);
  EXPECT_NE(app->findObject("B"), nullptr);
  EXPECT_NE(app->findObject("Keep"), nullptr);
  // The leaving scene's components get their destroy call exactly once.
  EXPECT_EQ(app->shared<CallLog>().count("a:destroy"), 1u);
  EXPECT_FALSE(app->loadScene("Three"));
  EXPECT_TRUE(app->log().contains("unknown scene \"Three\""));
  // Only the indices 0 and 1 exist, and one past the end is refused like an unknown name.
  EXPECT_FALSE(app->loadScene(7));
}

// A refers to B, and B to a part of A, so neither can be completed first: both must exist before
// their references are resolved. C fails on its own field and takes neither of them with it.
TEST(TemplateFiles, MayReferToEachOtherAndBadOnesAreLeftOut) {
  TempDir dir;
  dir.write("t/A.json", R"({"name": "A", "components": [{"type": "Recorder", "fields": {"other": {"template": "B"}, "peer": "Part"}}],
                           "children": [{"name": "Part", "components": [{"type": "Recorder"}]}]})");
  dir.write("t/B.json", R"({"name": "B", "components": [{"type": "Recorder", "fields": {"other": {"template": "A", "path": "Part"}}}]})");
  dir.write("t/C.json", R"({"name": "C", "components": [{"type": "Recorder", "fields": {"counter": true}}]})");
  auto app = makeApp();
  auto errors = app->loadTemplateFolder(dir.file("t"));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], dir.file("t/C.json") + ": C: Recorder.counter: expected an integer, got a boolean");
  Object* a = app->templateNamed("A");
  Object* b = app->templateNamed("B");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(app->templateNamed("C"), nullptr);
  EXPECT_EQ(a->getComponent<Recorder>()->other.get(), b);
  // "path" picks a part inside the named template; without it the reference is to the template's
  // root.
  EXPECT_EQ(b->getComponent<Recorder>()->other.get(), a->findChild("Part"));
  // A copy's reference to its own part is remapped; the one to another template stays.
  Object& copy = app->instantiate(*a);
  EXPECT_EQ(copy.getComponent<Recorder>()->peer.get(), copy.findChild("Part")->getComponent<Recorder>());
  EXPECT_EQ(copy.getComponent<Recorder>()->other.get(), b);
  EXPECT_EQ(app->findWithTag("Untagged"), &copy);  // templates are never found
}

// Whether a template that refers to a refused one is refused too must not depend on which file the
// folder lists first.
TEST(TemplateFiles, AReferenceToARefusedTemplateIsRefusedInEitherFileOrder) {
  // The two names swap roles, so in a listing sorted by name the refused file comes last once and
  // first once.
  for (const auto& [referrer, refused] : {std::pair{"Alpha", "Zulu"}, std::pair{"Zulu", "Alpha"}}) {
    SCOPED_TRACE(std::string(referrer) + " refers to the refused " + refused);
    TempDir dir;
    // The raw strings end and begin with a quote of the JSON itself, so the name put between them
    // arrives quoted.
    dir.write(std::string("t/") + referrer + ".json",
              std::string(R"({"name": ")") + referrer +
                  R"(", "components": [{"type": "Recorder", "fields": {"other": {"template": ")" + refused + R"("}}}]})");
    dir.write(std::string("t/") + refused + ".json",
              std::string(R"({"name": ")") + refused + R"(", "components": [{"type": "Recorder", "fields": {"counter": true}}]})");
    // Refers to nothing, and shows that a refusal spreads only along references.
    dir.write("t/Plain.json", R"({"name": "Plain"})");
    auto app = makeApp();
    const auto errors = app->loadTemplateFolder(dir.file("t"));
    // One message for the bad field and one for the reference to its template, even when the
    // referring file was read first.
    EXPECT_EQ(errors.size(), 2u);
    EXPECT_EQ(app->templateNamed(referrer), nullptr);
    EXPECT_EQ(app->templateNamed(refused), nullptr);
    EXPECT_NE(app->templateNamed("Plain"), nullptr);
  }
}

// Files a hostile or careless user can leave: each is one message, never a crash or a long wait.
TEST(HostileFiles, DeepNestingIsRefusedAtOnceNamingTheLine) {
  TempDir dir;
  std::string deep = "{\"objects\": [\n";
  const int levels = 20000;
  // Each round opens an object and an array, so 20000 rounds nest 40000 deep. The loop after it
  // closes them all, leaving depth as the only thing wrong with the file.
  for (int i = 0; i < levels; ++i) deep += R"({"name": "n", "children": [)";
  for (int i = 0; i < levels; ++i) deep += "]}";
  deep += "]}";
  dir.write("deep.json", deep);
  auto app = makeApp();
  const std::string err = app->loadSceneFile(dir.file("deep.json"));
  // rfind() with position 0 tests for a prefix, so the column may be any number. Only the start of
  // the message is printed on failure.
  EXPECT_EQ(err.rfind(dir.file("deep.json") + ": invalid JSON at line 2, column ", 0), 0u) << err.substr(0, 200);
  EXPECT_NE(err.find("nested deeper than"), std::string::npos);
  EXPECT_EQ(app->liveObjectCount(), 0u);
}

TEST(HostileFiles, AwkwardPathsAreOneLineNeverAThrow) {
  TempDir dir;
  auto app = makeApp({.assetDir = dir.path()});
  EXPECT_FALSE(app->loadScene(std::string(300, 'x')));  // "File name too long"
  EXPECT_TRUE(app->log().contains("unknown scene \"" + std::string(300, 'x') + "\""));

  // A link loop in place of a template, and a templates folder that is a link loop.
  std::filesystem::create_directories(dir.file("t"));
  // The target is relative to the link's own folder, so the link points at itself and opening it
  // can never reach a file.
  std::filesystem::create_symlink("loop.json", dir.file("t/loop.json"));
  dir.write("t/Fine.json", R"({"name": "Fine"})");
  const auto errors = app->loadTemplateFolder(dir.file("t"));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(dir.file("t/loop.json")), std::string::npos) << errors[0];
  EXPECT_NE(app->templateNamed("Fine"), nullptr);

  // Here the folder itself cannot be opened, so the one message is about the listing and not about
  // a file in it.
  std::filesystem::create_directory_symlink("looped", dir.file("looped"));
  const auto loopErrors = app->loadTemplateFolder(dir.file("looped"));
  ASSERT_EQ(loopErrors.size(), 1u);
  EXPECT_NE(loopErrors[0].find("cannot be listed"), std::string::npos) << loopErrors[0];
}

TEST(HostileFiles, ABadBuildListIsOneLineNamingFileLineAndColumn) {
  TempDir dir;
  dir.write("build.json", "{\n  \"start\": \"One\",\n  \"scenes\": [\"One\" \"Two\"]\n}");
  auto app = makeApp({.assetDir = dir.path()});
  ASSERT_FALSE(app->log().lines().empty());
  const std::string& line = app->log().lines().front();
  EXPECT_EQ(line.rfind(dir.file("build.json") + ": invalid JSON at line 3, column ", 0), 0u) << line;
  EXPECT_TRUE(app->buildList().empty());
}

}  // namespace
}  // namespace sk::test
