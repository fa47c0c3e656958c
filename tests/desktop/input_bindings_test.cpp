// The player's key bindings as the window's keys meet them: a bound key works, the old one stops, and
// the fixed second keys step aside when bound to another control.
#include <gtest/gtest.h>

#include <functional>

#include "desktop/window/input.h"

namespace sk::test {
namespace {

using namespace sk::desktop;

// Goes through setHeld because the cases check wentDown, the moment of the press, and not only
// whether the key is held.
void press(ButtonState& b) { setHeld(b, true); }

// One row: the keys pressed by setup on a fresh input, and what mapping them must give. Horizontal
// is -1 for left and 0 for no steering. The name becomes the test's name, so it must be unique and
// hold no spaces.
struct BindingCase {
  const char* name;
  KeyBindingCodes bindings;
  std::function<void(RawInput&)> setup;
  float horizontal;
  bool submit, cancel;
};

class MapBindings : public testing::TestWithParam<BindingCase> {};

TEST_P(MapBindings, FollowTheStoredKeys) {
  const BindingCase& c = GetParam();
  RawInput raw;
  c.setup(raw);
  const MappedInput m = mapInput(raw, {.bindings = c.bindings});
  EXPECT_EQ(m.horizontalRaw, c.horizontal);
  EXPECT_EQ(m.submit.wentDown, c.submit);
  EXPECT_EQ(m.cancel.wentDown, c.cancel);
}

constexpr int kQ = 81, kE = 69, kP = 80, kF = 70;
const KeyBindingCodes kDefaults{};
const KeyBindingCodes kQE{.steerLeft = kQ, .steerRight = kE, .pause = kP, .confirm = kF};
// Each letter is bound to the side opposite its usual one. If D also kept steering right, the two
// directions would cancel to 0 instead of giving -1.
const KeyBindingCodes kSwapped{.steerLeft = 68, .steerRight = 65};  // D left, A right
// Space must then cancel without also submitting.
const KeyBindingCodes kSpacePause{.pause = 32};

INSTANTIATE_TEST_SUITE_P(
    Cases, MapBindings,
    testing::Values(
        BindingCase{"DefaultArrow", kDefaults, [](RawInput& r) { press(r.key(Key::Left)); }, -1, false, false},
        BindingCase{"DefaultSecondKeyA", kDefaults, [](RawInput& r) { press(r.key(Key::A)); }, -1, false, false},
        BindingCase{"NewKeyWorks", kQE, [](RawInput& r) { press(r.code(kQ)); }, -1, false, false},
        BindingCase{"OldKeyStops", kQE, [](RawInput& r) { press(r.key(Key::Right)); }, 0, false, false},
        BindingCase{"NewConfirmAndPause", kQE,
                    [](RawInput& r) {
                      // Both keys go down in the same input, so confirm and pause must each be
                      // reported without hiding the other.
                      press(r.code(kF));
                      press(r.code(kP));
                    },
                    0, true, true},
        BindingCase{"EnterNoLongerConfirms", kQE, [](RawInput& r) { press(r.key(Key::Enter)); }, 0, false, false},
        BindingCase{"BoundSecondKeyServesItsControlOnly", kSwapped, [](RawInput& r) { press(r.key(Key::D)); }, -1,
                    false, false},
        BindingCase{"SpaceBoundToPauseDoesNotConfirm", kSpacePause, [](RawInput& r) { press(r.key(Key::Space)); },
                    0, false, true}),
    [](const testing::TestParamInfo<BindingCase>& i) { return std::string(i.param.name); });

TEST(RawInput, KeysByCodeReachTheNamedOnesAndUnseenKeysReadAsUp) {
  RawInput raw;
  EXPECT_EQ(&raw.code(keyCode(Key::Escape)), &raw.key(Key::Escape));
  // The cast picks the const lookup, which must report an unknown code as up without storing it;
  // the empty otherKeys below confirms that.
  EXPECT_FALSE(static_cast<const RawInput&>(raw).code(999).held);
  EXPECT_TRUE(raw.otherKeys.empty());
}

}  // namespace
}  // namespace sk::test
