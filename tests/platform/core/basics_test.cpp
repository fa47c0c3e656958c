// Input sampling, the random source, the device clock and locale-free number text.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/fixtures.h"
#include "common/row_name.h"
#include "platform/core/clock.h"
#include "platform/core/log.h"
#include "platform/core/math.h"
#include "platform/core/random.h"
#include "platform/input/input.h"

namespace sk::test {
namespace {

TEST(Input, HorizontalSmoothsTowardTheKeyAndBack) {
  Input in;
  in.setAxisRaw("Horizontal", 1);
  // Each sample moves the smoothed value toward the raw one by 3 times the frame's length, here 3
  // * 0.1 = 0.3.
  in.sample(0.1f);
  EXPECT_NEAR(in.axis("Horizontal"), 0.3f, 1e-5);  // sensitivity 3 per second
  EXPECT_EQ(in.axisRaw("Horizontal"), 1);
  // Ten more steps of 0.3 would reach 3.3 if nothing stopped the value at 1.
  for (int i = 0; i < 10; ++i) in.sample(0.1f);
  EXPECT_EQ(in.axis("Horizontal"), 1);  // capped
  in.setAxisRaw("Horizontal", 0);
  in.sample(0.1f);
  EXPECT_NEAR(in.axis("Horizontal"), 0.7f, 1e-5);  // gravity 3 per second
  // From 0.7 a plain step down would give 0.4. The value is first set to 0 because the direction
  // turned, and the step of 0.3 then gives -0.3.
  in.setAxisRaw("Horizontal", -1);
  in.sample(0.1f);
  EXPECT_NEAR(in.axis("Horizontal"), -0.3f, 1e-5);  // reversing snaps through 0
  in.setAxisRaw("Horizontal", 0);
  // The first step brings -0.3 back to about 0; the others check that the value rests there and
  // does not swing past.
  for (int i = 0; i < 5; ++i) in.sample(0.1f);
  EXPECT_EQ(in.axis("Horizontal"), 0);
}

TEST(Input, WentDownAndUpHoldForExactlyOneFrame) {
  Input in;
  // Set once and not repeated: the button counts as held over later samples until it is set to
  // false.
  in.setButton("Submit", true);
  in.sample(0.03f);
  EXPECT_TRUE(in.buttonDown("Submit"));
  EXPECT_TRUE(in.button("Submit"));
  in.sample(0.03f);
  EXPECT_FALSE(in.buttonDown("Submit"));
  EXPECT_TRUE(in.button("Submit"));
  in.setButton("Submit", false);
  in.sample(0.03f);
  EXPECT_TRUE(in.buttonUp("Submit"));
  in.sample(0.03f);
  EXPECT_FALSE(in.buttonUp("Submit"));
  EXPECT_FALSE(in.buttonDown("Cancel"));  // never named: simply up
}

TEST(Input, ATapBetweenTwoFramesStillCounts) {
  Input in;
  in.setPointer(PointerPhase::Down, {10, 20});
  // Both phases arrive before one sample, so that frame reports both edges, while held gives the
  // state at the end, which is up. The position is the last one given.
  in.setPointer(PointerPhase::Up, {12, 20});
  in.sample(0.03f);
  EXPECT_TRUE(in.pointerDown());
  EXPECT_TRUE(in.pointerUp());
  EXPECT_FALSE(in.pointerHeld());
  EXPECT_EQ(in.pointerPosition(), Vec2(12, 20));
}

// Replays name keys: every key's name leads back to it, no two share one, and a number that is no
// key has none. "Delete" is the name the first replay format used.
TEST(Input, EveryKeyHasANameThatLeadsBackToIt) {
  int named = 0;
  // The range starts below zero and runs far up, so that numbers that are no key are tried too;
  // isKey and keyName must agree on each of them.
  for (int code = -1; code <= 512; ++code) {
    const std::string_view name = keyName(static_cast<Key>(code));
    EXPECT_EQ(!name.empty(), isKey(code)) << code;
    if (name.empty()) continue;
    ++named;
    EXPECT_EQ(keyNamed(name), static_cast<Key>(code)) << name;
  }
  // If isKey and keyName both missed the same key, the loop would still pass; the fixed total
  // catches that. Adding a key means raising it.
  EXPECT_EQ(named, 96);
  EXPECT_EQ(keyName(Key::Delete), "Delete");
  EXPECT_EQ(keyNamed("KeypadEnter"), Key::KeypadEnter);
  // Names are matched with their case, and an unknown name gives an empty result.
  EXPECT_FALSE(keyNamed("delete"));
  EXPECT_FALSE(keyNamed(""));
}

TEST(Random, SameSeedSameSequenceAndRangesAsPromised) {
  Random a(7), b(7), c(8);
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    const std::uint32_t x = a.next();
    EXPECT_EQ(x, b.next());
    // |= evaluates its right side even when differs is already true, so c moves on in step with a
    // and b. One difference in 100 draws is enough, as two sequences may agree on single values.
    differs |= x != c.next();
  }
  EXPECT_TRUE(differs);
  Random r(1);
  bool sawLow = false, sawHigh = false;
  for (int i = 0; i < 10000; ++i) {
    // The int form leaves out its upper bound, while the checks on the float form below allow both
    // ends.
    const int v = r.range(3, 6);  // 3 … 5
    ASSERT_GE(v, 3);
    ASSERT_LE(v, 5);
    sawLow |= v == 3;
    sawHigh |= v == 5;
    const float f = r.range(-1.0f, 1.0f);
    ASSERT_GE(f, -1.0f);
    ASSERT_LE(f, 1.0f);
  }
  // With 10000 draws over three values both ends practically must turn up, so this catches a range
  // that is too narrow.
  EXPECT_TRUE(sawLow && sawHigh);
  // An empty or reversed range gives back its first bound.
  EXPECT_EQ(r.range(4, 4), 4);
  EXPECT_EQ(r.range(5, 2), 5);
}

TEST(Clock, ParsesAndFormatsWithOffset) {
  ClockReading r;
  ASSERT_TRUE(parseIsoClock("2026-12-23T10:00:00+01:00", r));
  EXPECT_EQ(r.offsetMinutes, 60);
  EXPECT_EQ(formatIsoClock(r), "2026-12-23T10:00:00+01:00");
  FixedClock clock(r);
  // 3600.5 s later it is 11:00:00.5; the text has whole seconds, so the half does not show.
  clock.advance(3600.5);
  EXPECT_EQ(formatIsoClock(clock.now()), "2026-12-23T11:00:00+01:00");
  ASSERT_TRUE(parseIsoClock("2026-12-23T09:00:00Z", r));
  EXPECT_EQ(r.offsetMinutes, 0);
  // The literal with \xf9 is split in two because a hex escape takes in every hex digit that
  // follows and would swallow the 8.
  for (const char* bad : {"tomorrow", "2026-12-23", "2026-12-23T10:00:00+01:00junk", "",
                          // outside what a 64-bit nanosecond clock holds, or no real time zone
                          "0000-01-01T00:00:00+00:00", "9999-12-31T23:59:59Z", "2262-04-12T00:00:00Z",
                          "2026-12-23T10:00:00+99:00", "2026-12-23T10:00:00-14:30",
                          // found by fuzzing: the date library negated the most negative offset
                          "1999-12-31T23:59:59-\xf9" "8.00", "2026-12-23T10:00:00+1:00", "2026-12-23 10:00:00Z"})
    EXPECT_FALSE(parseIsoClock(bad, r)) << bad;
  // Values near the outer limits that must still be read: a stricter check of years or offsets has
  // to leave these alone.
  for (const char* edge : {"1900-01-01T00:00:00Z", "2199-12-31T23:59:59+14:00", "2026-06-01T00:00:00-12:00"})
    EXPECT_TRUE(parseIsoClock(edge, r)) << edge;
}

TEST(Clock, AppClockMovesWithUnscaledTime) {
  ClockReading start;
  ASSERT_TRUE(parseIsoClock("2026-12-23T10:00:00+01:00", start));
  auto app = makeApp({.clockStart = start});
  // Scale 0 stops game time, yet 60 frames of 1/30 s still move the clock by 2 s.
  app->setTimeScale(0);
  app->runFrames(60);
  EXPECT_EQ(formatIsoClock(app->clock().now()), "2026-12-23T10:00:02+01:00");
}

struct FloatText {
  float value;
  const char* text;
};
class NumberText : public ::testing::TestWithParam<FloatText> {};

TEST_P(NumberText, ShortestFormWithoutExponent) { EXPECT_EQ(formatFloat(GetParam().value), GetParam().text); }

// The rows fix the special forms: minus zero loses its sign, very large and very small values are
// written out in full digits, and infinity is a word.
INSTANTIATE_TEST_SUITE_P(Table, NumberText,
                         ::testing::Values(FloatText{0.1f, "0.1"}, FloatText{3.0f, "3"}, FloatText{-2.5f, "-2.5"},
                                           FloatText{1e10f, "10000000000"}, FloatText{1.5e-7f, "0.00000015"},
                                           FloatText{-0.0f, "0"},
                                           FloatText{std::numeric_limits<float>::infinity(), "Infinity"}),
                         [](const auto& info) {
                           std::string n;
                           // GoogleTest allows no '-' or '.' in a name, so both are spelled out:
                           // "-2.5" becomes "Minus2Point5".
                           for (const char c : std::string_view(info.param.text))
                             n += c == '-' ? "Minus" : c == '.' ? "Point" : std::string(1, c);
                           return n;
                         });

TEST(Angles, ShorterArcAndClampedFraction) {
  // The short way from 350 to 10 is +20, so halfway is 360. The result is not wrapped back to 0.
  EXPECT_NEAR(lerpAngle(350, 10, 0.5f), 360, 1e-4);
  // The fraction 2 is clamped to 1, and the short way from 10 to 350 is -20, which ends at -10 and
  // not at 350.
  EXPECT_NEAR(lerpAngle(10, 350, 2.0f), -10, 1e-4);
  EXPECT_NEAR(deltaAngle(0, 270), -90, 1e-4);
  // A zero vector has no direction; the answer is 0 and not the NaN that dividing by its length
  // would give.
  EXPECT_EQ(angleBetween(Vec3(0), Vec3(1, 0, 0)), 0);
  EXPECT_NEAR(angleBetween(Vec3(1, 0, 0), Vec3(0, 0, 1)), 90, 1e-4);
  // Just the ASCII letters change; the bytes of "é" pass through as they are.
  EXPECT_EQ(upperAscii("ruvo-é"), "RUVO-é");
  // wrapAdd goes round to the lowest int, where a plain signed addition would be undefined
  // behaviour. saturatingAdd below stops at the nearest end instead. The lowest int is written as
  // a subtraction because 2147483648 does not fit an int.
  EXPECT_EQ(wrapAdd(2147483647, 1), -2147483647 - 1);
  const int kMax = 2147483647, kMin = -2147483647 - 1;
  // Sums past an end stay at that end. Numbers of opposite sign cannot overflow, so kMin + kMax is
  // exactly -1.
  const int sums[][3] = {{kMax, 1, kMax}, {kMax, 10, kMax}, {kMax - 5, 10, kMax}, {kMin, -1, kMin},
                         {kMin, kMax, -1}, {5, -10, -5}, {kMax, kMin, -1}};
  for (const auto& [a, b, sum] : sums) EXPECT_EQ(saturatingAdd(a, b), sum) << a << " + " << b;
}

}  // namespace
}  // namespace sk::test

namespace sk::test {
namespace {

TEST(Log, KeepsTheNewestLinesAndCountsWhatWent) {
  platform::Log log;
  const std::size_t extra = 5;
  for (std::size_t i = 0; i < platform::Log::kMaxLines + extra; ++i) log.write("line " + std::to_string(i));
  EXPECT_EQ(log.lines().size(), platform::Log::kMaxLines);
  EXPECT_EQ(log.dropped(), extra);
  EXPECT_EQ(log.lines().front(), "line 5");
  EXPECT_EQ(log.lines().back(), "line " + std::to_string(platform::Log::kMaxLines + extra - 1));
  EXPECT_FALSE(log.contains("line 4"));
}

}  // namespace
}  // namespace sk::test
