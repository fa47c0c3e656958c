/*
 * Shows the countdown of the timer on the same object and turns clicks into claims. The canvas
 * stays hidden until the timer reports through onInitialize; from then on every update ticks the
 * timer and refreshes the text. When the timer tells onCanClaim, the claim button becomes
 * clickable, and its click either claims directly or opens the choice panel. Both ways end in
 * ClaimReward, which pays the amount and shows the message only after the timer has accepted the
 * claim.
 */
#include "rewards/timed_rewards_interface.h"

#include "platform/store/store.h"
#include "run/keys.h"

namespace sk::rewards {

using namespace platform;

namespace {
// A reference that leads to no object is passed over, so a scene may leave out parts of the
// screen.
void show(const ObjectRef& o, bool on) {
  if (Object* x = o.get()) x->setActive(on);
}
void setText(const Ref<Text>& t, std::string s) {
  if (Text* x = t.get()) x->text = std::move(s);
}
}  // namespace

// --- one choice cell ------------------------------------------------------------------------------

void TimedRewardUI::Initialize() {
  setText(textUnit, reward.unit);
  // For an amount below 1 the text keeps what the template holds, so no "0" is written.
  if (reward.reward >= 1) setText(textReward, std::to_string(reward.reward));
  if (Image* img = imageReward.get()) img->sprite = reward.sprite;
}

void TimedRewardUI::reflect(Reflect<TimedRewardUI>& r) {
  r.field("textReward", &TimedRewardUI::textReward)
      .field("textUnit", &TimedRewardUI::textUnit)
      .field("imageReward", &TimedRewardUI::imageReward)
      .field("button", &TimedRewardUI::button)
      .field("reward", &TimedRewardUI::reward);
}

// --- the screen -----------------------------------------------------------------------------------

void TimedRewardsInterface::onCreate() {
  show(canvas, false);
  if (!isDebug) show(panelDebug, false);
  // Found here because onEnable and onStart both reach the timer through this reference.
  timedRewards_ = Ref<TimedRewards>(object().getComponent<TimedRewards>());
}

void TimedRewardsInterface::onEnable() {
  TimedRewards* t = timer();
  if (!t) return;
  // The ids are kept so that onDisable removes just these two listeners; Signal counts its ids
  // upward and does not hand out an old one again.
  canClaimId_ = t->onCanClaim.add([this] { OnCanClaim(); });
  initializeId_ = t->onInitialize.add([this](bool error, const std::string& m) { OnInitialize(error, m); });
}

void TimedRewardsInterface::onDisable() {
  if (TimedRewards* t = timer()) {
    t->onCanClaim.remove(canClaimId_);
    t->onInitialize.remove(initializeId_);
  }
}

void TimedRewardsInterface::onStart() {
  InitializeAvailableRewardsUI();
  // Claimable only once the countdown has run out (OnCanClaim), even if that came before this step.
  setClaimable(timer() && timer()->canClaimNow());
  show(panelAvailableRewards, false);
  bindButtons();
}

void TimedRewardsInterface::setClaimable(bool on) {
  if (Button* b = buttonClaim.get()) b->interactable = on;
}

// Nothing here takes these handlers off again, so a second call would leave each button with its
// handler twice.
void TimedRewardsInterface::bindButtons() {
  if (Button* b = buttonCloseAvailable.get())
    b->addHandler([this] {
      show(panelAvailableRewards, false);
      // Closing the panel without a choice claims nothing, so the button that clickClaim switched
      // off becomes clickable again.
      setClaimable(true);
    });
  if (Button* b = buttonClaim.get()) b->addHandler([this] { clickClaim(); });
  if (Button* b = buttonCloseReward.get())
    b->addHandler([this] {
      show(panelAvailableRewards, false);
      show(panelReward, false);
    });
  if (Button* b = buttonReset.get())
    b->addHandler([this] {
      if (TimedRewards* t = timer()) t->Reset();
      setClaimable(true);
    });
  // A failed load is logged by the app.
  if (Button* b = buttonReloadScene.get())
    b->addHandler([this] { static_cast<void>(app().loadScene(app().sceneName())); });
}

void TimedRewardsInterface::clickClaim() {
  TimedRewards* t = timer();
  // A click made in code reaches a button that is not clickable: nothing is due then.
  if (!t || !t->canClaimNow()) return;
  // Switched off before the claim or the choice; OnCanClaim, closing the choice panel or a reset
  // switches it on again.
  setClaimable(false);
  const int count = static_cast<int>(t->rewards.size());
  // A single reward is claimed as index 0. With three rewards, isRewardRandom draws the index;
  // otherwise the panel opens and nothing is claimed until a cell is clicked.
  if (count == 1) ClaimReward(0);
  else if (count > 1 && t->isRewardRandom) ClaimReward(app().random().range(0, count));
  else if (count > 1) show(panelAvailableRewards, true);
}

void TimedRewardsInterface::InitializeAvailableRewardsUI() {
  TimedRewards* t = timer();
  Object* group = rewardsGroup.get();
  // Cells are needed only for two or more rewards, as clickClaim opens the panel only then. Each
  // call adds cells without removing earlier ones, so a second call would double the choices.
  if (!t || !group || !rewardTemplate || t->rewards.size() < 2) return;
  for (int i = 0; i < static_cast<int>(t->rewards.size()); ++i) {
    Object& cell = app().instantiate(*rewardTemplate.get());
    cell.setParent(group, false);
    const Vec3 s = cell.localScale();
    // Width and height scale are set to 1 whatever the copy had, and only the depth scale is kept.
    cell.setLocalScale({1, 1, s.z});
    // The copy is switched on explicitly, so the template itself can stay hidden.
    cell.setActive(true);
    TimedRewardUI* ui = cell.getComponent<TimedRewardUI>();
    if (!ui) continue;
    // The click carries the reward's index rather than the cell's place in rewardsUI_, which
    // shifts when an earlier copy had no TimedRewardUI and was skipped.
    if (Button* b = ui->button.get()) b->addHandler(OnClickReward(i));
    ui->reward = t->GetReward(i);
    ui->Initialize();
    rewardsUI_.push_back(Ref<TimedRewardUI>(ui));
  }
}

// The index is held by value and the screen by pointer, so the screen has to outlive the buttons
// that use this function.
std::function<void()> TimedRewardsInterface::OnClickReward(int index) {
  return [this, index] {
    show(panelAvailableRewards, false);
    ClaimReward(index);
  };
}

void TimedRewardsInterface::ClaimReward(int index) {
  TimedRewards* t = timer();
  // The timer checks that a reward is due and that the index exists, so a refused claim neither
  // pays nor shows a message.
  if (!t || !t->ClaimReward(index)) return;
  const Reward r = t->GetReward(index);
  // The message says what the player gets, and that is paid.
  if (r.reward >= 1) run::keys::add(app().store(), run::keys::Money, r.reward);
  show(panelReward, true);
  if (Image* img = imageRewardMessage.get()) img->sprite = r.sprite;
  setText(textReward, rewardMessage(r));
}

void TimedRewardsInterface::OnInitialize(bool error, const std::string&) {
  if (error) return;  // the screen stays hidden
  show(canvas, true);
  // After a failed start this stays false, so onUpdate does not tick the timer.
  ticking_ = true;
  UpdateTextInfo();
}

void TimedRewardsInterface::TickTime() {
  // OnCanClaim can run inside this call, before the text is refreshed below.
  if (TimedRewards* t = timer()) t->TickTime();
  UpdateTextInfo();
}

void TimedRewardsInterface::onUpdate() {
  // Ticking here rather than in a routine keeps the countdown going while game time stands still.
  if (ticking_) TickTime();
}

void TimedRewardsInterface::UpdateTextInfo() {
  TimedRewards* t = timer();
  // Skipped once a reward is due, so "Reward Ready!" is not overwritten. A claim sets timer back
  // to maxTime and clears the flag, and the countdown text returns.
  if (t && t->timer > 0 && !t->canClaimNow()) setText(textInfo, t->GetFormattedTime());
}

void TimedRewardsInterface::OnCanClaim() {
  setClaimable(true);
  setText(textInfo, "Reward Ready!");
  if (Button* b = buttonClaim.get(); b && !b->object().shown()) b->object().setActive(true);
}

// The timer reference is not listed, since onCreate takes it from the object itself.
void TimedRewardsInterface::reflect(Reflect<TimedRewardsInterface>& r) {
  r.field("canvas", &TimedRewardsInterface::canvas)
      .field("isDebug", &TimedRewardsInterface::isDebug)
      .field("panelDebug", &TimedRewardsInterface::panelDebug)
      .field("buttonReset", &TimedRewardsInterface::buttonReset)
      .field("buttonReloadScene", &TimedRewardsInterface::buttonReloadScene)
      .field("buttonClaim", &TimedRewardsInterface::buttonClaim)
      .field("textInfo", &TimedRewardsInterface::textInfo)
      .field("panelReward", &TimedRewardsInterface::panelReward)
      .field("textReward", &TimedRewardsInterface::textReward)
      .field("imageRewardMessage", &TimedRewardsInterface::imageRewardMessage)
      .field("buttonCloseReward", &TimedRewardsInterface::buttonCloseReward)
      .field("panelAvailableRewards", &TimedRewardsInterface::panelAvailableRewards)
      .field("rewardTemplate", &TimedRewardsInterface::rewardTemplate)
      .field("buttonCloseAvailable", &TimedRewardsInterface::buttonCloseAvailable)
      .field("rewardsGroup", &TimedRewardsInterface::rewardsGroup);
  r.action("UpdateTextInfo", &TimedRewardsInterface::UpdateTextInfo);
}

}  // namespace sk::rewards
