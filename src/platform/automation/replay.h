// Replays: everything that makes a session of the app come out the same again, recorded while it
// runs and played back headless (`sim --replay`) or in the window (`play --replay`).
//
// A replay starts where the app starts, so that the random source, the object ids and the objects
// that live across scene loads all come out as they did: the build's version, the seed, the device
// clock's start, the stored values as the app opened them, the first scene, which advertisement
// stand-in ran, the time of every frame, and every change the front end made between frames (input,
// focus, a closed advertisement, its own store writes and log lines), by frame. A run inside it is
// named by the frames that started and ended it; the replay ends with that run's last frame and
// keeps the dump made then, which a faithful replay reproduces exactly. The file format is
// documented in docs/automation.md.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/automation/autopilot.h"
#include "platform/automation/run_ledger.h"
#include "platform/automation/script.h"
#include "platform/core/app.h"
#include "platform/core/clock.h"
#include "platform/presentation/presentation.h"
#include "platform/web/json.h"

namespace sk::platform {

struct Replay {
  // 2: key steps name any key of the engine's, and `dev`; format 1 (key steps for Delete only) is
  // read as it stands.
  static constexpr int kFormat = 2;

  std::string version;  // the build that recorded it; another build refuses it
  std::uint64_t seed = 1;
  double nominalFrameTime = 1.0 / 30;  // the app's first frame takes this
  std::optional<ClockReading> clock;   // whole seconds
  std::string scene;                   // the first scene the app loaded
  // The address the reward timers ask the time of ("" none), as the recording resolved it; missing in
  // older files, where the player's own setting stands.
  std::optional<std::string> worldClock;
  std::string ads = "scripted";        // "scripted" or "desktop"
  bool interstitials = true;           // whether the desktop stand-in shows interstitials
  Json store = Json::object();         // as a dump shows it
  std::vector<std::string> log;        // the log as the app opened
  std::size_t logDropped = 0;
  double fps = 0;                         // > 0: every frame is 1 / fps s
  std::vector<std::int64_t> frameTimesUs;  // else each frame's time in whole microseconds
  std::uint64_t frames = 0;
  Json script = nullptr;  // a sim script that drove the run, as written
  bool autopilot = false;
  bool dev = false;         // the app ran with the developer's keys (Delete resets the store)
  bool scriptTail = false;  // the steps due at the end were applied before the final dump (as sim does)
  std::vector<std::pair<std::uint64_t, Json>> input;  // (frame it precedes, step), in order
  std::optional<RunFigures> run;                      // the run this replay was kept for
  Json dump = nullptr;                                // the state after the last frame

  Json toJson() const;
  // Reads a replay; false with one line in `error` for a file that is not one, is damaged or comes
  // from another version of the game.
  static bool fromJson(const Json& j, Replay& out, std::string& error);
  static bool load(const std::string& path, Replay& out, std::string& error);
  // Written to a temporary name and renamed, so a crash never leaves half a replay.
  bool save(const std::string& path, std::string& error) const;
};

struct RecorderDef {
  std::string scene;
  std::optional<std::string> worldClock;
  std::string ads = "scripted";
  bool interstitials = true;
  double fps = 0;  // > 0: fixed frames of 1 / fps s
  Json script = nullptr;
  bool autopilot = false;
};

// Tapes a session as it runs. The front end hands its input to the recorder instead of the app's
// Input; the recorder passes it on unchanged and notes the changes. The answers of web requests are
// taped by the frame that handed them over.
class ReplayRecorder {
 public:
  // Takes the store and the log as they are now: make it before the app's first frame.
  ReplayRecorder(App& app, RecorderDef def);

  void button(const std::string& name, bool held);
  void axis(const std::string& name, float raw);
  void pointer(PointerPhase phase, Vec2 position);
  void wheel(float notches);
  void key(Key key, bool held);
  void screen(int width, int height);
  void focus(bool focused);
  void pause(bool paused);
  void adClosed();  // the viewer closed the desktop advertisement
  void setInt(const std::string& key, int value);  // a store write of the front end's own
  void setClock(const ClockReading& reading);     // the device clock moved to the machine's
  void soundEnded(AudioSource& source);           // the sound device finished a source's clip
  // Tapes the log lines written since the last frame (or the last call) up to now: the front end's.
  void tapeLog();
  // Log lines written since then come again in a replay by the same code (a script's, an
  // autopilot's), so they are not taped.
  void logSeen();

  // Runs one app frame: 1 / fps, or `seconds` rounded to whole microseconds; then tapes the web
  // answers it handed over.
  void frame(double seconds = 0);
  std::uint64_t frames() const { return frames_; }
  // The session so far, ending with `dump`, kept for `run` when given.
  Replay replay(const Json& dump, const RunFigures* run, bool scriptTail = false) const;

 private:
  void tape(Json step);
  std::size_t logTotal() const;

  App& app_;
  Replay r_;
  std::uint64_t frames_ = 0;
  std::size_t logSeen_ = 0;
  std::vector<std::pair<std::string, bool>> buttons_;
  std::vector<std::pair<std::string, float>> axes_;
  Vec2 pointer_{0, 0};
  std::vector<std::pair<Key, bool>> keys_;
  int width_ = -1, height_ = -1;
};

// Plays a replay back into an app made from config().
class ReplayPlayer {
 public:
  explicit ReplayPlayer(const Replay& replay);
  AppConfig config(const std::string& assetDir = {}) const;
  // Before the first frame: the stored values, the log as it stood, the advertisements, no web
  // request going out (their answers come from the tape), the first scene. False with one line in
  // `error` when the scene or script cannot be had. The world-clock address is the caller's to set
  // (replay().worldClock): it belongs to the game.
  bool begin(App& app, std::string& error);
  const Replay& replay() const { return replay_; }
  bool finished() const { return frame_ >= replay_.frames; }
  std::uint64_t frame() const { return frame_; }
  // The time the next frame takes.
  double nextFrameTime() const;
  void step(App& app);
  // After the last frame: what the recording did before its final dump.
  void finish(App& app);

 private:
  const Replay& replay_;
  Script script_;
  Autopilot autopilot_;
  std::size_t nextInput_ = 0;
  std::uint64_t frame_ = 0;
};

// A run's figures as `sim --runs` writes them and replays keep them.
Json runToJson(const RunFigures& run);

// Where the desktop keeps its replays: the last run and the best run, beside the settings store.
struct ReplayFiles {
  std::string folder;  // empty: nothing is written
  std::string last() const { return folder + "/last-run.json"; }
  std::string best() const { return folder + "/best-run.json"; }
};

}  // namespace sk::platform
