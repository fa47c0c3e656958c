// What the app's runs came to, as the game reports them: when each started and ended (frames of the
// app), its score over time, coins, challenge rung and what ended it. Replays find a run's frames
// here; `sim --runs` and the balancing report read the figures. The game writes it through
// `app.shared<RunLedger>()`; nothing here changes play.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace sk::platform {

struct RunFigures {
  std::uint64_t startFrame = 0, endFrame = 0;  // app frames: the one that started it, the one that ended it
  double startTime = 0, endTime = 0;           // unscaled app time at those frames
  int score = 0;
  int coins = 0;
  int rung = 0;             // the challenge ladder's rung at the end
  int vehicle = 0;          // the garage index of the vehicle driven
  std::string endedBy;      // the template the last hit came from ("PoliceCar"), empty when unknown
  std::vector<std::pair<float, int>> scoreOverTime;  // (seconds into the run, score), every kSampleEvery s
  bool ended = false;
};

class RunLedger {
 public:
  static constexpr float kSampleEvery = 5;

  // A run left before it ended (a restart from the pause screen) is dropped: it came to nothing.
  void begin(std::uint64_t frame, double time, int vehicle) {
    if (open()) runs_.pop_back();
    RunFigures r;
    r.startFrame = frame;
    r.startTime = time;
    r.vehicle = vehicle;
    r.scoreOverTime.push_back({0.0f, 0});
    runs_.push_back(std::move(r));
  }
  // Called every frame of a run with its score; keeps one sample per kSampleEvery seconds.
  void tick(double time, int score) {
    if (!open()) return;
    RunFigures& r = runs_.back();
    r.score = score;
    const float at = static_cast<float>(time - r.startTime);
    if (at >= r.scoreOverTime.back().first + kSampleEvery) r.scoreOverTime.push_back({at, score});
  }
  void hitBy(std::string templateName) { lastHit_ = std::move(templateName); }
  void end(std::uint64_t frame, double time, int score, int coins, int rung) {
    if (!open()) return;
    RunFigures& r = runs_.back();
    r.endFrame = frame;
    r.endTime = time;
    r.score = score;
    r.coins = coins;
    r.rung = rung;
    r.endedBy = lastHit_;
    r.ended = true;
    lastHit_.clear();
  }
  bool open() const { return !runs_.empty() && !runs_.back().ended; }
  const std::vector<RunFigures>& runs() const { return runs_; }
  // Ended runs only.
  std::size_t ended() const { return runs_.size() - (open() ? 1 : 0); }

 private:
  std::vector<RunFigures> runs_;
  std::string lastHit_;
};

// The game-over screen's "Watch replay" sets `watch`; a front end that can show the run does and
// clears it (elsewhere it only stands set).
struct ReplayRequest {
  bool watch = false;
};

}  // namespace sk::platform
