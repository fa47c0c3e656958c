/*
 * Handles input for the analytics question and the advertisement's close control. Buttons act on
 * pointer release, tested against rectangles computed from the current framebuffer size. Given a
 * recorder, both prompts route their effect through it instead of making the direct call.
 */
#include "desktop/frontend/prompts.h"

#include <string>

#include "desktop/frontend/bridge.h"
#include "platform/automation/replay.h"
#include "platform/core/app.h"
#include "platform/sdk/sdk.h"
#include "run/keys.h"

namespace sk::desktop {

namespace {

bool inside(const PixelRect& r, glm::vec2 p) {
  return p.x >= r.min.x && p.y >= r.min.y && p.x <= r.min.x + r.size.x && p.y <= r.min.y + r.size.y;
}

}  // namespace

Consent::Consent(platform::App& app, bool quiet, platform::ReplayRecorder* recorder) : app_(app), recorder_(recorder) {
  // A stored answer is applied at once, even in a quiet run; only a missing key can raise the
  // question.
  if (app.store().hasKey(run::keys::AnalyticsConsent.name))
    app.analytics().setConsent(run::keys::get(app.store(), run::keys::AnalyticsConsent) == 1);
  else
    asking_ = !quiet;
}

void Consent::handle(const MappedInput& in, glm::ivec2 fb) {
  if (!asking_) return;
  // Yes is tested first, so Submit and Cancel in the same frame count as yes.
  if ((in.pointer.wentUp && inside(consentYesButton(fb), in.pointerPosition)) || in.submit.wentDown)
    answer(true);
  else if ((in.pointer.wentUp && inside(consentNoButton(fb), in.pointerPosition)) || in.cancel.wentDown)
    answer(false);
}

void Consent::answer(bool yes) {
  if (recorder_) recorder_->setInt(std::string(run::keys::AnalyticsConsent.name), yes ? 1 : 0);
  else run::keys::set(app_.store(), run::keys::AnalyticsConsent, yes ? 1 : 0);
  // The commit follows either write path, and clearing `asking_` makes later handle calls return
  // early.
  app_.store().commit();
  app_.analytics().setConsent(yes);
  asking_ = false;
}

void handleAdInput(platform::DesktopAds& ads, const MappedInput& in, glm::ivec2 fb, platform::ReplayRecorder* recorder) {
  if (!ads.showing()) return;
  if ((in.pointer.wentUp && inside(adCloseButton(fb), in.pointerPosition)) || in.cancel.wentDown) {
    if (recorder) recorder->adClosed();
    else ads.close();
  }
}

}  // namespace sk::desktop
