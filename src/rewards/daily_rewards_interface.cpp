/*
 * Draws the daily calendar, passes button presses to the timer and pays out claims. onCreate finds
 * the timer on the same object, onEnable listens to its signals, and onStart builds the cells and
 * binds the buttons. OnInitialize may open the calendar and starts the ticking, after which
 * onUpdate moves the timer's clock, the countdown and the menu prompt. UpdateUI turns the timer's
 * state into cell states, and readyToClaim holds the countdown back while a reward waits.
 */
#include "rewards/daily_rewards_interface.h"

#include <algorithm>

#include "platform/store/store.h"
#include "run/keys.h"
#include "run/ruvo_game_controller.h"

namespace sk::rewards {

using namespace platform;

namespace {
// An empty reference is skipped, here and in the helpers below, so a screen may leave parts out.
void show(const ObjectRef& o, bool on) {
  if (Object* x = o.get()) x->setActive(on);
}
template <class C>
void show(const Ref<C>& c, bool on) {
  if (C* x = c.get()) x->object().setActive(on);
}
void setText(const Ref<Text>& t, std::string s) {
  if (Text* x = t.get()) x->text = std::move(s);
}
}  // namespace

// --- one cell -------------------------------------------------------------------------------------

void DailyRewardUI::Initialize() {
  setText(textDay, "Day " + std::to_string(day));
  // A reward without a positive amount shows its unit alone. An amount of 50 with unit "Coins"
  // reads "50 Coins", or just "50" when showRewardName is off.
  if (reward.reward <= 0) setText(textReward, reward.unit);
  else setText(textReward, showRewardName ? std::to_string(reward.reward) + " " + reward.unit : std::to_string(reward.reward));
}

void DailyRewardUI::Refresh() {
  Image* back = imageRewardBackground.get();
  switch (state) {
    case DailyRewardState::UNCLAIMED_AVAILABLE:
      if (back) back->colour = colorClaim;
      break;
    case DailyRewardState::UNCLAIMED_UNAVAILABLE:
      if (back) back->colour = colorUnclaimed;
      break;
    case DailyRewardState::CLAIMED:
      // A claimed cell has the same background as a claimable one; the mark set below tells them
      // apart.
      if (back) back->colour = colorClaim;
      break;
  }
  show(imageReward, state == DailyRewardState::CLAIMED);
}

void DailyRewardUI::reflect(Reflect<DailyRewardUI>& r) {
  r.field("showRewardName", &DailyRewardUI::showRewardName)
      .field("textDay", &DailyRewardUI::textDay)
      .field("textReward", &DailyRewardUI::textReward)
      .field("imageRewardBackground", &DailyRewardUI::imageRewardBackground)
      .field("imageReward", &DailyRewardUI::imageReward)
      .field("colorClaim", &DailyRewardUI::colorClaim)
      .field("day", &DailyRewardUI::day)
      .field("reward", &DailyRewardUI::reward)
      .field("state", &DailyRewardUI::state);
}

// --- the screen -----------------------------------------------------------------------------------

void DailyRewardsInterface::onCreate() {
  show(canvas, false);
  // This must be set before onEnable, which subscribes through it and does nothing without a
  // timer.
  dailyRewards_ = Ref<DailyRewards>(object().getComponent<DailyRewards>());
}

void DailyRewardsInterface::onEnable() {
  DailyRewards* t = timer();
  if (!t) return;
  // The timer's own onStart launches the routine that ends in onInitialize, so a listener added
  // later could miss it. The ids are kept for onDisable.
  claimId_ = t->onClaimPrize.add([this](int day) { OnClaimPrize(day); });
  initializeId_ = t->onInitialize.add([this](bool error, const std::string& m) { OnInitialize(error, m); });
}

void DailyRewardsInterface::onDisable() {
  if (DailyRewards* t = timer()) {
    // The handlers hold this, so they are taken off while the screen is disabled.
    t->onClaimPrize.remove(claimId_);
    t->onInitialize.remove(initializeId_);
  }
}

void DailyRewardsInterface::onStart() {
  DailyRewards* t = timer();
  if (Object* group = dailyRewardsGroup.get(); t && group && dailyRewardTemplate) {
    for (int day = 1; day <= static_cast<int>(t->rewards.size()); ++day) {
      Object& cell = app().instantiate(*dailyRewardTemplate.get());
      cell.setParent(group, false);
      const Vec3 s = cell.localScale();
      // Width and height scale become 1 whatever the template had; the depth scale is kept.
      cell.setLocalScale({1, 1, s.z});
      cell.setActive(true);
      DailyRewardUI* ui = cell.getComponent<DailyRewardUI>();
      // A template without a DailyRewardUI still puts its object in the group, but UpdateUI will
      // not know it.
      if (!ui) continue;
      ui->day = day;
      ui->reward = t->GetReward(day);
      ui->Initialize();
      dailyRewardsUI_.push_back(Ref<DailyRewardUI>(ui));
    }
  }
  gameController_ = Ref<run::RuvoGameController>(app().findComponent<run::RuvoGameController>());
  show(buttonClose, false);
  bindButtons();
  // OnInitialize may come before or after this. If it came first, there were no cells yet and they
  // get their states here; if not, the timer still offers nothing and OnInitialize updates them
  // later.
  UpdateUI();
}

void DailyRewardsInterface::bindButtons() {
  if (Button* b = buttonClaim.get())
    b->addHandler([this] {
      // ClaimPrize reaches OnClaimPrize through the signal, so the money is paid and the message
      // shown before UpdateUI redraws the cells.
      if (DailyRewards* t = timer()) t->ClaimPrize();
      readyToClaim = false;
      UpdateUI();
    });
  if (Button* b = buttonCloseReward.get())
    b->addHandler([this] {
      show(panelReward, false);
      show(canvas, timer() && timer()->keepOpen);
    });
  for (const Ref<Button>* close : {&buttonClose, &buttonCloseWindow})
    if (Button* b = close->get()) b->addHandler([this] { show(canvas, false); });
  if (Button* b = buttonAdvanceDay.get())
    b->addHandler([this] {
      // The offset counts in claimMoment, not in now: a claim made 1 hour ago becomes 25 hours
      // old, which makes the next day due.
      if (DailyRewards* t = timer()) t->debugTime += 86400.0f;
      UpdateUI();
    });
  if (Button* b = buttonAdvanceHour.get())
    b->addHandler([this] {
      if (DailyRewards* t = timer()) t->debugTime += 3600.0f;
      UpdateUI();
    });
  if (Button* b = buttonReset.get())
    b->addHandler([this] {
      if (DailyRewards* t = timer()) {
        // Reset clears the store only, so the offset and claim time are cleared here as well.
        // Without a claim time GetTimeDifference is far below zero, so the next
        // CheckTimeDifference finds day 1 due and redraws the cells.
        t->Reset();
        t->debugTime = 0;
        t->clearLastRewardTime();
      }
      readyToClaim = false;
    });
  // A failed load is logged by the app.
  if (Button* b = buttonReloadScene.get())
    b->addHandler([this] { static_cast<void>(app().loadScene(app().sceneName())); });
}

void DailyRewardsInterface::OnInitialize(bool error, const std::string&) {
  DailyRewards* t = timer();
  if (error || !t || t->rewards.empty()) return;  // the calendar stays hidden
  UpdateUI();
  // Over the menu's own screen: the calendar, drawn above it, takes the focus until it closes.
  if (openOnInitialize && (t->availableReward > 0 || t->keepOpen)) show(canvas, true);
  // UpdateUI scrolls only when a reward is available; this also brings the right cell into view
  // while the player has to wait.
  SnapToReward();
  CheckTimeDifference();
  ticking_ = true;
}

void DailyRewardsInterface::UpdateUI() {
  DailyRewards* t = timer();
  if (!t) return;
  t->CheckRewards();
  bool available = false;
  for (const Ref<DailyRewardUI>& c : dailyRewardsUI_) {
    DailyRewardUI* cell = c.get();
    if (!cell) continue;
    // The available day is tested first. With lastReward 3 and day 4 due, days 1 to 3 are claimed,
    // 4 is available and the later ones are not.
    if (cell->day == t->availableReward) cell->state = DailyRewardState::UNCLAIMED_AVAILABLE;
    else if (cell->day <= t->lastReward) cell->state = DailyRewardState::CLAIMED;
    else cell->state = DailyRewardState::UNCLAIMED_UNAVAILABLE;
    available = available || cell->state == DailyRewardState::UNCLAIMED_AVAILABLE;
    cell->Refresh();
  }
  show(buttonClaim, available);
  if (available) {
    SnapToReward();
    setText(textTimeDue, "You can claim your reward!");
  }
  // While this is true CheckTimeDifference leaves the text alone; once false, it writes the
  // countdown again.
  readyToClaim = available;
}

void DailyRewardsInterface::SnapToReward() {
  DailyRewards* t = timer();
  ScrollView* view = scrollRect.get();
  if (!t || !view || dailyRewardsUI_.empty()) return;
  // lastReward is 1-based, so as an index it names the cell after the last claim: 3 gives day 4.
  // Once the final day is claimed, the index is held at the last cell.
  const std::size_t i = std::min<std::size_t>(static_cast<std::size_t>(std::max(0, t->lastReward)), dailyRewardsUI_.size() - 1);
  DailyRewardUI* cell = dailyRewardsUI_[i].get();
  Object* content = view->content.get();
  if (!cell || !content) return;
  // Cells may be newly made or just shown, so the layout has to run before their rectangles are
  // read.
  ui(app()).layout();
  const Rect* cellRect = cell->object().getComponent<Rect>();
  const Rect* contentRect = content->getComponent<Rect>();
  const Rect* viewRect = view->object().getComponent<Rect>();
  if (!cellRect || !contentRect || !viewRect) return;
  // 1 shows the content's top, 0 its bottom: the cell's distance below the top over the scroll range.
  const float range = contentRect->screenRect().h - viewRect->screenRect().h;
  // Content no taller than the view has nothing to scroll, and a zero range could not be divided
  // by.
  if (range <= 0) {
    view->setVerticalNormalizedPosition(1);
    return;
  }
  const UiRect& c = contentRect->screenRect();
  // Screen y grows upwards here, so y + h is a top edge. With a range of 600, a cell 300 below the
  // top gives 1 - 0.5 = 0.5.
  const float below = (c.y + c.h) - (cellRect->screenRect().y + cellRect->screenRect().h);
  view->setVerticalNormalizedPosition(1 - below / range);
}

void DailyRewardsInterface::CheckTimeDifference() {
  DailyRewards* t = timer();
  if (readyToClaim || !t || !t->initialized() || t->rewards.empty()) return;
  const double left = t->GetTimeDifference();
  if (left <= 0) {
    readyToClaim = true;
    UpdateUI();
    SnapToReward();
  } else {
    setText(textTimeDue, "NEXT GIFT IN " + RewardClock::GetFormattedTime(left) + " ");
  }
}

void DailyRewardsInterface::TickTime() {
  // The timer ticks first, so that the countdown is worked out from this frame's time.
  if (DailyRewards* t = timer()) t->TickTime();
  CheckTimeDifference();
}

void DailyRewardsInterface::OnClaimPrize(int day) {
  DailyRewards* t = timer();
  if (!t) return;
  const Reward r = t->GetReward(day);
  if (Image* img = imageReward.get()) img->sprite = r.sprite;
  setText(textReward, rewardMessage(r));
  // An amount below 1 pays nothing, yet the message still appears.
  if (r.reward >= 1) {
    app().log().write("Reward " + std::to_string(r.reward));
    run::keys::add(app().store(), run::keys::Money, r.reward);
  }
  // The message says what was paid; it is shown, so the player sees it.
  show(panelReward, true);
}

void DailyRewardsInterface::onUpdate() {
  DailyRewards* t = timer();
  if (!t || !t->initialized() || t->rewards.empty()) return;
  // Ticking here rather than in a routine keeps the countdown going while game time stands still.
  if (ticking_) TickTime();
  // Looked up again while the reference is empty, since the controller may not exist yet when
  // onStart runs.
  if (!gameController_) gameController_ = Ref<run::RuvoGameController>(app().findComponent<run::RuvoGameController>());
  run::RuvoGameController* gc = gameController_.get();
  Object* menu = gc ? gc->Canvasmenu.get() : nullptr;
  // The prompt belongs to the menu before a run: the game scene's menu canvas stays up while driving,
  // so a shown HUD takes the prompt away, as does a claim.
  Object* hud = gc ? gc->gameCanvas.get() : nullptr;
  if (menu && menu->shown() && !(hud && hud->shown()) && t->GetTimeDifference() <= 0) {
    show(Overlay, true);
    show(RewardPenal, true);
    // Remembering that the prompt was shown here keeps the branch below from hiding these objects
    // every frame, or when something else showed them.
    promptShown_ = true;
  } else if (promptShown_) {
    show(Overlay, false);
    show(RewardPenal, false);
    promptShown_ = false;
  }
}

// The cell list, listener ids and the ticking and prompt flags are not registered; they are built
// up as the screen runs.
void DailyRewardsInterface::reflect(Reflect<DailyRewardsInterface>& r) {
  r.field("canvas", &DailyRewardsInterface::canvas)
      .field("dailyRewardTemplate", &DailyRewardsInterface::dailyRewardTemplate)
      .field("panelReward", &DailyRewardsInterface::panelReward)
      .field("textReward", &DailyRewardsInterface::textReward)
      .field("imageReward", &DailyRewardsInterface::imageReward)
      .field("buttonClaim", &DailyRewardsInterface::buttonClaim)
      .field("buttonClose", &DailyRewardsInterface::buttonClose)
      .field("buttonCloseWindow", &DailyRewardsInterface::buttonCloseWindow)
      .field("buttonCloseReward", &DailyRewardsInterface::buttonCloseReward)
      .field("buttonAdvanceDay", &DailyRewardsInterface::buttonAdvanceDay)
      .field("buttonAdvanceHour", &DailyRewardsInterface::buttonAdvanceHour)
      .field("buttonReset", &DailyRewardsInterface::buttonReset)
      .field("buttonReloadScene", &DailyRewardsInterface::buttonReloadScene)
      .field("textTimeDue", &DailyRewardsInterface::textTimeDue)
      .field("dailyRewardsGroup", &DailyRewardsInterface::dailyRewardsGroup)
      .field("scrollRect", &DailyRewardsInterface::scrollRect)
      .field("RewardPenal", &DailyRewardsInterface::RewardPenal)
      .field("Overlay", &DailyRewardsInterface::Overlay)
      .field("readyToClaim", &DailyRewardsInterface::readyToClaim)
      .field("openOnInitialize", &DailyRewardsInterface::openOnInitialize);
  r.action("UpdateUI", &DailyRewardsInterface::UpdateUI).action("SnapToReward", &DailyRewardsInterface::SnapToReward);
}

}  // namespace sk::rewards
