// What the sound device is given: never a pitch of 0 or less, which would leave a voice hanging.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "desktop/frontend/audio_sync.h"

namespace sk::test {
namespace {

using desktop::kMinVoicePitch;

TEST(AudioSync, PitchesThatWouldHangAVoiceNeverReachTheDevice) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_FLOAT_EQ(desktop::voicePitch(1.05f), 1.05f);
  EXPECT_FLOAT_EQ(desktop::voicePitch(0.5f), 0.5f);
  EXPECT_FLOAT_EQ(desktop::voicePitch(0), kMinVoicePitch);
  EXPECT_FLOAT_EQ(desktop::voicePitch(-1), kMinVoicePitch);
  EXPECT_FLOAT_EQ(desktop::voicePitch(nan), 1);
  EXPECT_FLOAT_EQ(desktop::voicePitch(inf), 1);
  EXPECT_TRUE(desktop::playableOneShotPitch(0.45f));
  for (float bad : {0.0f, -0.0f, -2.0f, nan, inf}) EXPECT_FALSE(desktop::playableOneShotPitch(bad)) << bad;
}

}  // namespace
}  // namespace sk::test
