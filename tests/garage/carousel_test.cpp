// The vehicle carousel of the start menu: where it opens, dragging and the glide, key and wheel steps,
// buying, prime vehicles, the buttons by kind and state, and `go`.
#include <gtest/gtest.h>

#include <climits>

#include "common/row_name.h"
#include "garage/garage_fixture.h"
#include "platform/sdk/sdk.h"
#include "services/ads_director.h"

namespace sk::test {
namespace {

using garage::CharacterScroller;

// Every copy stands on its place in the row around the centred one, the centred one exactly on the
// centre, larger and nearer.
void expectSettledOn(const MenuScene& m, int index) {
  const CharacterScroller& s = m.scroller();
  // A fatal assertion in a helper leaves only the helper, so a wrong index skips the position
  // checks below while the calling test runs on.
  ASSERT_EQ(m.centred(), index);
  for (int i = 0; i < static_cast<int>(s.listCharacter.size()); ++i) {
    const Vec3 p = m.copy(i).position();
    // Positions are compared exactly, so a glide has to end by placing the row and not merely by
    // coming close. With 5 units between vehicles and index 2, copy 0 stands 10 units left of the
    // centre and copy 3 stands 5 units right of it.
    EXPECT_EQ(p.x, s.centerPoint.x + s.characterSpace * static_cast<float>(i - index)) << "copy " << i;
    const bool centre = i == index;
    EXPECT_EQ(p.z, s.centerPoint.z + (centre ? s.moveForwardAmount : 0)) << "copy " << i;
    EXPECT_FLOAT_EQ(m.copy(i).localScale().x, s.originalScale.x * (centre ? s.maxScale : s.minScale));
  }
}

// --- where it opens -------------------------------------------------------------------------------------

struct ClampCase {
  const char* name;
  int stored;
  // Index expected on the centre once the stored value is brought into 0..kLastVehicle.
  int opensOn;
};
class StoredIndex : public ::testing::TestWithParam<ClampCase> {};

TEST_P(StoredIndex, OpensOnTheVehicleClampedIntoTheRow) {
  MenuScene m([](Store& s) { s.setInt("MOLTA_CURRENT_CHARACTER", GetParam().stored); });
  // The table's upper limit is kLastVehicle, so the row must really hold that many copies plus
  // one, or the clamped cases would test the wrong end.
  ASSERT_EQ(m.scroller().listCharacter.size(), static_cast<std::size_t>(kLastVehicle + 1));
  expectSettledOn(m, GetParam().opensOn);
}

// The row has indices 0 to 6, so 7 is the first value past the end and opens on 6, as INT_MAX
// does, while -3 opens on 0.
INSTANTIATE_TEST_SUITE_P(Table, StoredIndex,
                         ::testing::Values(ClampCase{"Negative", -3, 0}, ClampCase{"First", 0, 0},
                                           ClampCase{"Middle", 3, 3}, ClampCase{"Last", kLastVehicle, kLastVehicle},
                                           ClampCase{"PastTheEnd", 7, kLastVehicle},
                                           ClampCase{"Huge", INT_MAX, kLastVehicle}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CarouselCopies, ArePicturesWithoutTheRunsHealthBarOrIndicatorGlow) {
  MenuScene m;
  for (const ObjectRef& r : m.scroller().listCharacter) {
    const Object& copy = *r.get();
    const Object* bar = copy.findChild("HealthBar");
    ASSERT_NE(bar, nullptr) << copy.name();
    EXPECT_FALSE(bar->shown()) << copy.name();
    // This part is reached by child index, not by name, so reordering the children in a vehicle's
    // template changes what is checked here.
    EXPECT_FALSE(copy.child(4)->child(1)->shown()) << copy.name();
    // The body must still be visible, otherwise a copy hidden as a whole would pass the two checks
    // above.
    EXPECT_TRUE(copy.findChild("Base")->shown()) << copy.name();
  }
}

// --- dragging -------------------------------------------------------------------------------------------

struct DragCase {
  const char* name;
  Vec2 perFrame;  // pointer travel per frame while held
  // Number of move readings between press and release; 0 makes a plain tap.
  int frames;
  int endsOn;
  // Whether the release starts a glide. It is true even when the row returns to the vehicle it
  // came from, because the row had left its place.
  bool glides;
};
class Drag : public ::testing::TestWithParam<DragCase> {};

// With 5 units between vehicles, a drag step moves the row by 0.025 units per pixel when it passes
// every frame; a step that waits for its travel moves it by that much over the frames it waited.
TEST_P(Drag, TheNearestVehicleEndsExactlyOnTheCentre) {
  const DragCase& c = GetParam();
  MenuScene m;
  Input& in = m.app->input();
  Vec2 p{640, 300};
  // The press gets a frame of its own, so the travel of the first move is measured from a position
  // the carousel has already read.
  in.setPointer(PointerPhase::Down, p);
  m.frames(1);
  for (int i = 0; i < c.frames; ++i) {
    p += c.perFrame;
    in.setPointer(PointerPhase::Move, p);
    m.frames(1);
  }
  in.setPointer(PointerPhase::Up, p);
  m.frames(1);
  // Checked one frame after the release, well inside the 0.3 s glide. The 12 frames that follow
  // are enough for its 9 to finish.
  EXPECT_EQ(m.scroller().gliding, c.glides);
  m.seconds(0.4f);
  EXPECT_FALSE(m.scroller().gliding);
  expectSettledOn(m, c.endsOn);
  if (!c.glides) {
    EXPECT_EQ(m.copy(0).position().x, 0.0f) << "the row never moved";
  }
}

// FastLeftTwoPlaces travels 320 px, which is 8 units or 1.6 places, so vehicle 2 is nearest. 120
// px in two fast steps gives 3 units, or 0.6 of a place, and ends on 1. The same 120 px at 4 px a
// frame steps only every second frame, 8 px at half the rate: 15 steps of 0.1 make 1.5 units, and
// the row returns to 0. MostlyVertical shows that 50 px across with 40 px down is not enough to
// move the row, although the horizontal part is larger.
INSTANTIATE_TEST_SUITE_P(
    Table, Drag,
    ::testing::Values(DragCase{"Tap", {0, 0}, 0, 0, false},
                      DragCase{"FourPixels", {-4, 0}, 1, 0, false},
                      DragCase{"PastTheThresholdButBack", {-20, 0}, 3, 0, true},
                      DragCase{"MostlyVertical", {-50, 40}, 3, 0, false},
                      DragCase{"FastLeftTwoPlaces", {-80, 0}, 4, 2, true},
                      DragCase{"FastSameDistanceOnePlace", {-60, 0}, 2, 1, true},
                      DragCase{"SlowSameDistanceStays", {-4, 0}, 30, 0, true},
                      DragCase{"RightPastTheFirstComesBack", {60, 0}, 2, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CarouselDrag, SmallMovesAddUpUntilTheyPassTheThreshold) {
  MenuScene m;
  Input& in = m.app->input();
  in.setPointer(PointerPhase::Down, {640, 300});
  m.frames(1);
  in.setPointer(PointerPhase::Move, {637, 300});  // 3 px: no step
  m.frames(1);
  EXPECT_FALSE(m.scroller().hasMoved);
  EXPECT_EQ(m.copy(0).position().x, 0.0f);
  // This reading is again only 3 px from the one before. It makes a step only because travel is
  // measured from the press until a step is taken; measuring from the last reading would lose slow
  // drags altogether.
  in.setPointer(PointerPhase::Move, {634, 300});  // 6 px since the press: a step
  m.frames(1);
  EXPECT_TRUE(m.scroller().hasMoved);
  EXPECT_LT(m.copy(0).position().x, 0.0f);
}

TEST(CarouselDrag, TimeStandingStillGivesNoNotANumber) {
  MenuScene m;
  Input& in = m.app->input();
  in.setPointer(PointerPhase::Down, {640, 300});
  // A frame of zero length leaves no time to divide the travel by. A position that became
  // not-a-number would stay so through every later addition, and the row could not settle again.
  m.app->frame(0);
  in.setPointer(PointerPhase::Move, {600, 300});
  m.app->frame(0);  // no time between the press and this reading
  m.app->frame(0);
  for (int i = 0; i <= kLastVehicle; ++i) EXPECT_FALSE(std::isnan(m.copy(i).position().x)) << i;
  in.setPointer(PointerPhase::Up, {600, 300});
  m.seconds(0.5f);
  // Even at the full rate 40 px is 1 unit, less than half of the 5 between vehicles, so the row
  // belongs back on 0.
  expectSettledOn(m, 0);
}

TEST(CarouselDrag, ADragOverAButtonDoesNotClickIt) {
  MenuScene m;
  Object* play = m.app->findObject("Canvas/Actions/Play");
  ASSERT_NE(play, nullptr);
  // The layout is run before the rectangle is read, so the press lands on the button's current
  // place.
  ui(*m.app).layout();
  const Vec2 at = play->getComponent<Rect>()->screenRect().center();
  Input& in = m.app->input();
  in.setPointer(PointerPhase::Down, at);
  m.frames(1);
  in.setPointer(PointerPhase::Move, at + Vec2(-12, 0));
  m.frames(1);
  // The pointer returns to where it was pressed, so press and release are both on the button. Only
  // the 12 px of travel in between, past the drag threshold, tells this from a click.
  in.setPointer(PointerPhase::Up, at);
  m.frames(2);
  EXPECT_EQ(m.app->sceneName(), "StartMenu");
  EXPECT_EQ(m.app->log().count("Play"), 0u);
}

// --- keys and the wheel ---------------------------------------------------------------------------------

TEST(CarouselKeys, OnePressMovesOneVehicleWithTheGlideHoweverLongItIsHeld) {
  MenuScene m;
  m.app->input().setAxisRaw("Horizontal", 1);
  // The axis stays at 1 for 30 frames, time enough for several glides, yet the row may move by one
  // vehicle only.
  m.seconds(1);
  expectSettledOn(m, 1);
  // A frame with the axis at rest ends the first press, so the next one counts as new.
  m.app->input().setAxisRaw("Horizontal", 0);
  m.frames(1);
  m.app->input().setAxisRaw("Horizontal", -1);
  m.frames(1);
  EXPECT_TRUE(m.scroller().gliding);
  m.seconds(0.2f);
  EXPECT_TRUE(m.scroller().gliding) << "the glide takes 0.3 s";
  // The frames after the press add up to 1 + 6 + 4 = 11, about 0.37 s, which is past the end of
  // the glide; at the check before it was 7 frames, about 0.23 s.
  m.seconds(0.14f);
  EXPECT_FALSE(m.scroller().gliding);
  expectSettledOn(m, 0);
}

TEST(CarouselKeys, APressDuringAGlideStopsItAndTheNextOneEndsOnTheCentre) {
  MenuScene m;
  Input& in = m.app->input();
  // The second press comes two frames after the first, while the row is still between places.
  // MenuScene::centre steps at this same pace, so tests that centre a distant vehicle depend on
  // this behaviour too.
  for (int i = 0; i < 2; ++i) {
    in.setAxisRaw("Horizontal", 1);
    m.frames(1);
    in.setAxisRaw("Horizontal", 0);
    m.frames(1);
  }
  m.seconds(0.5f);
  expectSettledOn(m, 2);
}

TEST(CarouselKeys, TheEndsOfTheRowStop) {
  MenuScene m([](Store& s) { s.setInt("MOLTA_CURRENT_CHARACTER", kLastVehicle); });
  m.app->input().setAxisRaw("Horizontal", 1);
  m.seconds(0.5f);
  // A step past the last vehicle neither wraps round to the first nor leaves the row off its
  // place.
  expectSettledOn(m, kLastVehicle);
}

TEST(CarouselWheel, EachNotchMovesOneVehicle) {
  MenuScene m;
  // A negative notch goes to the next vehicle and a positive one to the previous. The notch is
  // added once and must be used up in one frame, or the row would move on during the wait.
  m.app->input().addWheel(-1);
  m.frames(1);
  m.seconds(0.5f);
  expectSettledOn(m, 1);
  m.app->input().addWheel(1);
  m.frames(1);
  m.seconds(0.5f);
  expectSettledOn(m, 0);
}

TEST(CarouselKeys, SubmitClicksTheFocusedMainButton) {
  MenuScene m([](Store& s) { s.setInt("Money", 100); });
  m.centre(kCoinVehicle);
  // Centring a vehicle also moves the focus to its main button, which is what lets Submit buy
  // without a pointer.
  EXPECT_EQ(ui(*m.app).focus(), m.app->findObject("Canvas/Actions/Buy"));
  m.app->input().setButton("Submit", true);
  m.frames(1);
  m.app->input().setButton("Submit", false);
  m.frames(2);
  // 100 coins less the price of 60. The purchase replaces Buy with Play, and the focus has to
  // follow, or the next Submit would act on a hidden button.
  EXPECT_EQ(m.money(), 40);
  EXPECT_EQ(ui(*m.app).focus(), m.app->findObject("Canvas/Actions/Play"));
}

// --- buttons and labels by kind -------------------------------------------------------------------------

struct ButtonsCase {
  const char* name;
  int vehicle;
  bool unlocked;
  // Paths that must be shown; the other paths in the test's full list must be hidden.
  std::vector<const char*> on;
};
class Buttons : public ::testing::TestWithParam<ButtonsCase> {};

TEST_P(Buttons, FollowTheKindAndStateOfTheCentredVehicle) {
  const ButtonsCase& c = GetParam();
  MenuScene m([&](Store& s) { s.setInt("MOLTA_CURRENT_CHARACTER", c.vehicle); });
  if (c.unlocked) {
    // The unlock is written while the menu is already open, under the character's name as key, so
    // the buttons must follow the store within one frame and not a state read when the scene
    // loaded.
    m.app->store().setInt(m.character(c.vehicle).characterName, 1);
    m.frames(1);
  }
  // Locked, Select and PrimeSelect are in no row of the table, so they are checked to be hidden in
  // each case.
  const std::vector<std::string> all = {"Actions/Play", "Actions/Buy",    "Actions/Locked", "Actions/Select",
                                        "Actions/Watch", "Actions/PrimePlay", "Actions/PrimeSelect", "CoinVideo"};
  for (const std::string& b : all) {
    const bool want = std::find(c.on.begin(), c.on.end(), b) != c.on.end();
    EXPECT_EQ(m.shown("Canvas/" + b), want) << b;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Buttons,
    ::testing::Values(ButtonsCase{"Free", kFreeVehicle, false, {"Actions/Play", "CoinVideo"}},
                      ButtonsCase{"CoinLocked", kCoinVehicle, false, {"Actions/Buy", "CoinVideo"}},
                      ButtonsCase{"CoinUnlocked", kCoinVehicle, true, {"Actions/Play", "CoinVideo"}},
                      ButtonsCase{"PrimeLocked", kPrimeVehicle, false, {"Actions/Watch"}},
                      ButtonsCase{"PrimeUnlocked", kPrimeVehicle, true, {"Actions/PrimePlay"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CarouselLabels, CoinsPriceNameAndAdvertisementsNeeded) {
  MenuScene m([](Store& s) { s.setInt("Money", 250); });
  EXPECT_EQ(m.text("Canvas/Coins/Amount"), "250");
  EXPECT_EQ(m.text("Canvas/VehicleName"), "Coupe");
  EXPECT_FALSE(m.shown("Canvas/PriceArea"));
  m.centre(kCoinVehicle);
  EXPECT_TRUE(m.shown("Canvas/PriceArea"));
  EXPECT_EQ(m.text("Canvas/PriceArea/Amount"), "60");
  m.centre(kPrimeVehicle);
  // The store started without counters, so this number comes from the menu's own seeding on first
  // opening.
  EXPECT_EQ(m.text("Canvas/Actions/Watch/Count"), "4");
  EXPECT_FALSE(m.shown("Canvas/PriceArea"));
}

// --- buying with coins ----------------------------------------------------------------------------------

struct PurchaseCase {
  const char* name;
  int moneyAtOpen;
  // Added straight to the store after the menu has opened, so a balance remembered from the
  // opening would give the wrong result.
  int moneyEarnedWhileOpen;
  int presses;
  int moneyAfter;
  bool unlocked;
};
class CarouselPurchase : public ::testing::TestWithParam<PurchaseCase> {};

TEST_P(CarouselPurchase, PaysOnceFromTheBalanceOfTheMoment) {
  const PurchaseCase& c = GetParam();
  MenuScene m([&](Store& s) { s.setInt("Money", c.moneyAtOpen); });
  m.centre(kCoinVehicle);
  m.app->store().setInt("Money", m.money() + c.moneyEarnedWhileOpen);
  for (int i = 0; i < c.presses; ++i) {
    // The handler is called directly because Buy is hidden after the first purchase, and the
    // second press still has to reach it.
    m.scroller().Unlockbutton();
    m.frames(1);
  }
  EXPECT_EQ(m.money(), c.moneyAfter);
  EXPECT_EQ(m.character(kCoinVehicle).IsUnlocked(), c.unlocked);
  // The unlock is kept under the copy's object name in capitals, clone suffix included.
  // Advertisement counters keep the name's own case and add "Video", so the two keys of a vehicle
  // differ in more than the ending.
  EXPECT_EQ(m.app->store().getInt("PLAYERCAR1(CLONE)", 0), c.unlocked ? 1 : 0);
  EXPECT_EQ(m.shown("Canvas/Actions/Play"), c.unlocked);
  EXPECT_EQ(m.shown("Canvas/Actions/Buy"), !c.unlocked);
}

// 60 coins are just enough and leave 0, while 59 buy nothing. Earning 45 on top of 20 gives 65 and
// leaves 5. The second press on an owned vehicle takes nothing: 200 less one price is 140.
INSTANTIATE_TEST_SUITE_P(Table, CarouselPurchase,
                         ::testing::Values(PurchaseCase{"ExactCoins", 60, 0, 1, 0, true},
                                           PurchaseCase{"TooFew", 59, 0, 1, 59, false},
                                           PurchaseCase{"CoinsEarnedWhileOpen", 20, 45, 1, 5, true},
                                           PurchaseCase{"SecondPurchaseOfTheSame", 200, 0, 2, 140, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- prime vehicles -------------------------------------------------------------------------------------

TEST(CarouselPrime, ANeverSeededCounterUnlocksOnTheFirstPressWithoutAnAdvertisement) {
  MenuScene m([](Store& s) { s.setInt("First", 10); });  // the counters were seeded long ago, this one never
  m.centre(kPrimeVehicle);
  EXPECT_TRUE(m.shown("Canvas/Actions/Watch"));
  m.click("Canvas/Actions/Watch");
  m.frames(1);
  EXPECT_EQ(m.app->store().getInt("INTERCEPTOR(CLONE)", 0), 1);
  EXPECT_TRUE(m.shown("Canvas/Actions/PrimePlay"));
  EXPECT_FALSE(m.shown("Canvas/Actions/Watch"));
  EXPECT_EQ(m.app->log().count("Show Ads"), 0u);
}

TEST(CarouselPrime, ASeededCounterAsksForAnAdvertisementAndPaysNothingYet) {
  MenuScene m;
  // The cast to a reference throws if the app runs with another kind of advertisements, which
  // fails the test at once.
  auto& sdk = dynamic_cast<ScriptedAds&>(m.app->ads());
  sdk.script(AdFormat::Rewarded, AdScript::PayOnDemand);  // stays on screen until the test ends it
  m.centre(kPrimeVehicle);
  m.click("Canvas/Actions/Watch");
  m.frames(1);
  ASSERT_TRUE(sdk.isShowing(AdFormat::Rewarded));
  // The default of -1 keeps a missing counter apart from one that has reached 0.
  EXPECT_EQ(m.app->store().getInt("Interceptor(Clone)Video", -1), 4);
  EXPECT_EQ(m.app->store().getInt("INTERCEPTOR(CLONE)", 0), 0);
  EXPECT_EQ(m.app->log().count("Show Ads"), 1u);
  EXPECT_TRUE(m.shown("Canvas/Actions/Watch"));
  sdk.pay();
  sdk.close();
  m.frames(2);
  EXPECT_EQ(m.app->store().getInt("Interceptor(Clone)Video", -1), 3) << "paid when the reward arrives";
}

TEST(CarouselPrime, CountersAreSeededOnceAndKeepTheirProgress) {
  MenuScene m;
  EXPECT_EQ(m.app->store().getInt("First", 0), 10);
  EXPECT_EQ(m.app->store().getInt("Phantom(Clone)Video", 0), 5);
  // 2 differs from the seeded 5, so a second seeding on the reload would show.
  m.app->store().setInt("Phantom(Clone)Video", 2);
  ASSERT_TRUE(m.app->loadScene("StartMenu"));
  m.frames(2);
  EXPECT_EQ(m.app->store().getInt("Phantom(Clone)Video", 0), 2);
}

// The reward of a "Prime" advertisement as the player earns it: Watch on the centred prime vehicle,
// the scripted advertisement, and the frames in which the director and the carousel pay it.
struct PrimeRewardCase {
  const char* name;
  int seeded;  // the vehicle's stored counter; -1: never seeded
  AdScript advertisement;
  // -1 means the key is still missing: unlocking a never seeded vehicle does not create its
  // counter.
  int counterAfter;
  bool unlocked;
  std::size_t shows;  // rewarded advertisements shown
};
class PrimeReward : public ::testing::TestWithParam<PrimeRewardCase> {};

TEST_P(PrimeReward, LowersTheCounterOnlyWhenWatchedToTheEnd) {
  const PrimeRewardCase& c = GetParam();
  MenuScene m([&](Store& s) {
    s.setInt("First", 10);
    if (c.seeded >= 0) s.setInt("Interceptor(Clone)Video", c.seeded);
  });
  auto& sdk = dynamic_cast<ScriptedAds&>(m.app->ads());
  sdk.script(AdFormat::Rewarded, c.advertisement);
  // The menu opened before the script was set, so an advertisement is requested again; this way
  // FailToLoad applies to the one the press would use.
  services::AdsDirector::find(*m.app)->CreateAndLoadRewardedAd();
  m.centre(kPrimeVehicle);
  m.click("Canvas/Actions/Watch");
  // The frame in which the vehicle unlocks already shows its start button.
  for (int f = 0; f < 3; ++f) {
    m.frames(1);
    // Stopping in the very frame of the unlock makes the button checks below look at that frame.
    // Cases without an unlock run all three frames.
    if (m.app->store().getInt("INTERCEPTOR(CLONE)", 0) == 1) break;
  }
  EXPECT_EQ(m.app->store().getInt("Interceptor(Clone)Video", -1), c.counterAfter);
  EXPECT_EQ(m.app->store().getInt("INTERCEPTOR(CLONE)", 0), c.unlocked ? 1 : 0);
  EXPECT_EQ(m.shown("Canvas/Actions/PrimePlay"), c.unlocked);
  EXPECT_EQ(m.shown("Canvas/Actions/Watch"), !c.unlocked);
  if (!c.unlocked) {
    EXPECT_EQ(m.text("Canvas/Actions/Watch/Count"), std::to_string(c.counterAfter));
  }
  EXPECT_EQ(sdk.countCalls("show Rewarded"), c.shows);
  EXPECT_FALSE(services::AdsDirector::find(*m.app)->prime1) << "the reward is paid once";
  // A reward flag left standing would lower the counter again in these frames.
  m.frames(3);
  EXPECT_EQ(m.app->store().getInt("Interceptor(Clone)Video", -1), c.counterAfter) << "and never again";
}

// An advertisement closed early counts as shown but leaves the counter alone. With none loaded
// nothing is shown or paid, and a never seeded vehicle unlocks without showing one.
INSTANTIATE_TEST_SUITE_P(
    Table, PrimeReward,
    ::testing::Values(PrimeRewardCase{"LastNeededReward", 1, AdScript::Succeed, 0, true, 1},
                      PrimeRewardCase{"OneOfFour", 4, AdScript::Succeed, 3, false, 1},
                      PrimeRewardCase{"ClosedEarly", 4, AdScript::CloseEarly, 4, false, 1},
                      PrimeRewardCase{"ClosedEarlyBeforeTheLast", 1, AdScript::CloseEarly, 1, false, 1},
                      PrimeRewardCase{"NoAdvertisementLoaded", 2, AdScript::FailToLoad, 2, false, 0},
                      PrimeRewardCase{"NeverSeeded", -1, AdScript::Succeed, -1, true, 0}),
    RowName{});

// A reward that finds no locked prime vehicle still counting down pays nothing: no counter goes
// below 0 and no vehicle is unlocked by it.
TEST(CarouselPrime, ARewardForNoVehicleThatCountsIsDropped) {
  MenuScene m([](Store& s) {
    s.setInt("First", 10);
    s.setInt("Interceptor(Clone)Video", 4);
    s.setInt("Phantom(Clone)Video", 0);  // locked, and the next press unlocks it without a reward
  });
  services::AdsDirector& director = *services::AdsDirector::find(*m.app);
  struct Centred {
    int vehicle;
    const char* counter;
  };
  for (const Centred& c : {Centred{kCoinVehicle, "PlayerCar1(Clone)Video"}, Centred{kLastVehicle, "Phantom(Clone)Video"}}) {
    m.centre(c.vehicle);
    // The flag is set by hand, as if a reward had arrived while this vehicle was centred.
    director.prime1 = true;
    m.frames(1);
    // The flag must be cleared even though nobody is paid. Otherwise the way from vehicle 1 to 6
    // would carry it past vehicle 5, which still counts down from 4, and pay the reward there.
    EXPECT_FALSE(director.prime1) << c.counter;
    EXPECT_EQ(m.app->store().getInt(c.counter, -1), c.vehicle == kCoinVehicle ? -1 : 0) << c.counter;
  }
  EXPECT_EQ(m.app->store().getInt("PLAYERCAR1(CLONE)", 0), 0);
  EXPECT_EQ(m.app->store().getInt("PHANTOM(CLONE)", 0), 0);
  EXPECT_EQ(m.app->store().getInt("Interceptor(Clone)Video", 0), 4) << "the vehicle passed on the way";
}

// --- the choice -----------------------------------------------------------------------------------------

TEST(CarouselGo, StoresAnUnlockedChoiceAndLoadsBuildIndexZero) {
  MenuScene m([](Store& s) { s.setInt("PLAYERCAR1(CLONE)", 1); });
  m.centre(kCoinVehicle);
  m.click("Canvas/Actions/Play");
  m.frames(1);
  EXPECT_EQ(m.app->store().getInt("MOLTA_CURRENT_CHARACTER", -1), kCoinVehicle);
  EXPECT_EQ(m.app->sceneName(), m.app->buildList().at(0));
  EXPECT_EQ(m.app->sceneName(), "RuvoGame");
  EXPECT_EQ(m.app->log().count("Play"), 1u);
}

TEST(CarouselGo, ALockedVehicleIsNeverStored) {
  MenuScene m([](Store& s) { s.setInt("MOLTA_CURRENT_CHARACTER", 0); });
  m.centre(kCoinVehicle);
  // Both handlers are called directly, since a locked coin vehicle shows Buy and offers no button
  // that leads to them.
  m.scroller().SelectButton();
  EXPECT_EQ(m.app->store().getInt("MOLTA_CURRENT_CHARACTER", -1), 0);
  m.scroller().go();
  m.frames(1);
  EXPECT_EQ(m.app->store().getInt("MOLTA_CURRENT_CHARACTER", -1), 0);
}

TEST(CharacterManagerLife, TheFirstSurvivesSceneLoadsAndALaterOneRemovesItself) {
  MenuScene m;
  garage::CharacterManager* first = garage::CharacterManager::Instance(*m.app);
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(m.app->loadScene("RuvoGame"));
  m.frames(2);
  // The same pointer after the scene change means the first manager was carried over, not replaced
  // by a new one; the count below shows that no second one is left beside it.
  EXPECT_EQ(garage::CharacterManager::Instance(*m.app), first);
  EXPECT_EQ(m.app->findComponents<garage::CharacterManager>().size(), 1u);
}

}  // namespace
}  // namespace sk::test
