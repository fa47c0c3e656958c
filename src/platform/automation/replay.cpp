/*
 * Records a session as a list of changes between frames, stores it as JSON and drives an app
 * through it again. The recorder applies each change to the app and tapes it under the number of
 * the coming frame, and its frame() runs the app and moves the count on. The player needs begin()
 * first, then step() until finished(), then finish(); it keeps a reference to the replay, which
 * must outlive it. fromJson checks each step at load, which lets applyTaped read the keys
 * directly. Both sides must keep the same order around a frame, or the final state drifts from the
 * recorded dump.
 */
#include "platform/automation/replay.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "platform/core/reflect.h"
#include "platform/sdk/sdk.h"
#include "platform/store/store.h"
#include "platform/web/web.h"

namespace sk::platform {

namespace {

const char* phaseName(PointerPhase p) { return p == PointerPhase::Down ? "down" : p == PointerPhase::Up ? "up" : "move"; }

}  // namespace

Json runToJson(const RunFigures& r) {
  Json samples = Json::array();
  // Each sample becomes a pair in an array, such as [1.5, 20] for a score of 20 at 1.5.
  for (const auto& [at, score] : r.scoreOverTime) samples.push_back({floatToJson(at), score});
  return {{"startFrame", r.startFrame}, {"endFrame", r.endFrame}, {"startTime", r.startTime},
          {"endTime", r.endTime},       {"score", r.score},       {"coins", r.coins},
          {"rung", r.rung},             {"vehicle", r.vehicle},   {"endedBy", r.endedBy},
          {"scoreOverTime", samples}};
}

namespace {

bool runFromJson(const Json& j, RunFigures& r) {
  // Only the two frame numbers are required; any other figure that is missing becomes 0 or empty
  // text.
  if (!j.is_object()) return false;
  auto u = [&](const char* k, std::uint64_t& out) {
    // The JSON parser marks whole numbers from 0 up as unsigned, so -1 and 3.5 are both refused
    // here.
    if (!j.contains(k) || !j[k].is_number_unsigned()) return false;
    out = j[k].get<std::uint64_t>();
    return true;
  };
  if (!u("startFrame", r.startFrame) || !u("endFrame", r.endFrame)) return false;
  r.startTime = getNumber(j, "startTime").value_or(0);
  r.endTime = getNumber(j, "endTime").value_or(0);
  r.score = static_cast<int>(getInt(j, "score").value_or(0));
  r.coins = static_cast<int>(getInt(j, "coins").value_or(0));
  r.rung = static_cast<int>(getInt(j, "rung").value_or(0));
  r.vehicle = static_cast<int>(getInt(j, "vehicle").value_or(0));
  r.endedBy = getString(j, "endedBy").value_or("");
  r.ended = true;
  return true;
}

// Applies one taped step of the front end to the app.
void applyTaped(App& app, const Json& s) {
  // Keys are read without tests, because checkTaped has passed the steps of a loaded file and the
  // recorder writes the full set itself. A new kind of step needs a branch here and one in
  // checkTaped.
  Input& in = app.input();
  const std::string what = s.value("do", "");
  if (what == "hold" || what == "release") {
    in.setButton(s["button"].get<std::string>(), what == "hold");
  } else if (what == "axis") {
    in.setAxisRaw(s["name"].get<std::string>(), s["value"].get<float>());
  } else if (what == "pointer") {
    const std::string phase = s["phase"];
    in.setPointer(phase == "down" ? PointerPhase::Down : phase == "up" ? PointerPhase::Up : PointerPhase::Move,
                  {s["x"].get<float>(), s["y"].get<float>()});
  } else if (what == "wheel") {
    in.addWheel(s["notches"].get<float>());
  } else if (what == "key") {
    if (const std::optional<Key> key = keyNamed(s["key"].get<std::string>())) in.setKey(*key, s["value"].get<bool>());
  } else if (what == "screen") {
    in.setScreen(s["width"].get<int>(), s["height"].get<int>());
  } else if (what == "focus") {
    app.reportFocus(s["value"].get<bool>());
  } else if (what == "pause") {
    app.reportPause(s["value"].get<bool>());
  } else if (what == "adClosed") {
    if (auto* ads = dynamic_cast<DesktopAds*>(&app.ads())) ads->close();
  } else if (what == "set") {
    app.store().setInt(s["key"].get<std::string>(), s["value"].get<int>());
  } else if (what == "clock") {
    ClockReading r;
    // Only a fixed clock can be moved; under any other clock the step is passed over.
    if (auto* clock = dynamic_cast<FixedClock*>(&app.clock()); clock && parseIsoClock(s["value"], r)) clock->set(r);
  } else if (what == "soundEnded") {
    const std::uint64_t id = s["id"].get<std::uint64_t>();
    // Playback creates objects in the recorded order, so the taped id finds the same object again.
    // If none has that id, nothing happens.
    for (auto& o : app.objects())
      if (o->id() == id)
        if (auto* source = o->getComponent<AudioSource>()) source->markFinished();
  } else if (what == "log") {
    app.log().write(s["line"].get<std::string>());
  } else if (what == "web") {
    app.web().answer({.request = s["request"].get<std::uint64_t>(),
                      .status = s["status"].get<long>(),
                      .text = s["text"].get<std::string>(),
                      .error = s["error"].get<std::string>()});
  }
}

// What a taped step of each kind must hold, so that a damaged file is refused at load rather than
// half played. Empty when the step is sound.
std::string checkTaped(const Json& s) {
  // fromJson has already made sure that "do" is a text; value() would throw on another type.
  const std::string what = s.value("do", "");
  auto str = [&s](const char* k) { return s.contains(k) && s[k].is_string(); };
  auto num = [&s](const char* k) { return s.contains(k) && s[k].is_number(); };
  auto whole = [&s](const char* k) { return s.contains(k) && s[k].is_number_integer(); };
  auto flag = [&s](const char* k) { return s.contains(k) && s[k].is_boolean(); };
  // Gives empty text when the test holds, else a sentence such as: a "wheel" step needs a number
  // "notches".
  auto needs = [&what](bool ok, const char* keys) { return ok ? std::string() : "a \"" + what + "\" step needs " + keys; };
  if (what == "hold" || what == "release") return needs(str("button"), "\"button\"");
  if (what == "axis") return needs(str("name") && num("value"), "\"name\" and a number \"value\"");
  if (what == "pointer") {
    // A phase that is missing or not a text becomes empty, which matches none of the three names
    // and so fails the test below.
    const std::string phase = str("phase") ? s["phase"].get<std::string>() : "";
    return needs((phase == "down" || phase == "up" || phase == "move") && num("x") && num("y"),
                 "\"phase\" (down, up or move) and numbers \"x\", \"y\"");
  }
  if (what == "wheel") return needs(num("notches"), "a number \"notches\"");
  if (what == "key") {
    // The types are tested before the name is looked up, because get would throw on a key that is
    // not a text.
    if (!str("key") || !flag("value")) return needs(false, "\"key\" and a true or false \"value\"");
    if (!keyNamed(s["key"].get<std::string>())) return "a \"key\" step names \"" + s["key"].get<std::string>() + "\", no key of this build";
    return {};
  }
  if (what == "screen") return needs(whole("width") && whole("height"), "whole numbers \"width\" and \"height\"");
  if (what == "focus" || what == "pause") return needs(flag("value"), "a true or false \"value\"");
  if (what == "adClosed") return {};
  if (what == "set") {
    // The value is read as 64 bits first, so 2147483648 is refused instead of being narrowed to a
    // different int. The type test comes first to keep get from throwing.
    const bool fits = whole("value") && s["value"].get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                      s["value"].get<std::int64_t>() <= std::numeric_limits<int>::max();
    return needs(str("key") && fits, "\"key\" and a whole number \"value\"");
  }
  if (what == "clock") {
    ClockReading r;
    // The reading is dropped: the parse only proves that applyTaped will be able to read the same
    // text.
    return needs(str("value") && parseIsoClock(s["value"].get<std::string>(), r), "a time \"value\"");
  }
  if (what == "soundEnded") return needs(s.contains("id") && s["id"].is_number_unsigned(), "a whole number \"id\"");
  if (what == "log") return needs(str("line"), "\"line\"");
  if (what == "web")
    return needs(s.contains("request") && s["request"].is_number_unsigned() && whole("status") && str("text") && str("error"),
                 "a whole number \"request\" and \"status\", texts \"text\" and \"error\"");
  // An unknown step is an error rather than skipped, since leaving a change out would make the run
  // come out differently.
  return "an input step does \"" + what + "\", which this build does not know";
}

// The reverse of storeToJson. The kind picks the setter, and an entry whose value does not fit its
// kind is passed over. A float takes whole numbers too, since 3 is a valid float in JSON.
void restoreStore(Store& store, const Json& entries) {
  for (auto it = entries.begin(); it != entries.end(); ++it) {
    const std::string kind = it->value("kind", "");
    const Json& v = (*it)["value"];
    if (kind == "int" && v.is_number_integer()) store.setInt(it.key(), v.get<int>());
    else if (kind == "float" && v.is_number()) store.setFloat(it.key(), v.get<float>());
    else if (kind == "text" && v.is_string()) store.setText(it.key(), v.get<std::string>());
  }
}

// Keeps the same shape as the store in dumpApp: each key leads to its kind and value, so the int 5
// is held as kind "int", value 5. restoreStore relies on the kind to tell 5 as an int from 5 as a
// float.
Json storeToJson(const Store& store) {
  Json out = Json::object();
  for (const StoreEntry& e : store.entries()) {
    Json v;
    if (auto* i = std::get_if<int>(&e.value)) v = *i;
    else if (auto* f = std::get_if<float>(&e.value)) v = floatToJson(*f);
    else v = std::get<std::string>(e.value);
    out[e.key] = {{"kind", e.kind}, {"value", v}};
  }
  return out;
}

}  // namespace

// --- the file -----------------------------------------------------------------------------------

Json Replay::toJson() const {
  Json j = Json::object();
  j["replay"] = kFormat;
  j["version"] = version;
  j["seed"] = seed;
  j["nominalFrameTime"] = nominalFrameTime;
  if (clock) j["clock"] = formatIsoClock(*clock);
  j["scene"] = scene;
  if (worldClock) j["worldClock"] = *worldClock;
  j["ads"] = {{"kind", ads}, {"interstitials", interstitials}};
  // A copy for readers of the file; fromJson takes the vehicle from "run" instead.
  if (run) j["vehicle"] = run->vehicle;
  j["store"] = store;
  j["log"] = log;
  j["logDropped"] = logDropped;
  // Exactly one form of timing is written: a fixed rate, or a list with one time per frame.
  if (fps > 0) j["fps"] = fps;
  else j["frameTimesUs"] = frameTimesUs;
  j["frames"] = frames;
  if (!script.is_null()) j["script"] = script;
  j["autopilot"] = autopilot;
  if (dev) j["dev"] = true;
  j["scriptTail"] = scriptTail;
  Json steps = Json::array();
  for (const auto& [frame, step] : input) {
    // The frame number is folded into a copy of the step, and fromJson takes it out again. For
    // example, a wheel step taped before frame 12 gains "frame": 12. A step can therefore have no
    // key of its own by that name.
    Json s = step;
    s["frame"] = frame;
    steps.push_back(std::move(s));
  }
  j["input"] = std::move(steps);
  if (run) j["run"] = runToJson(*run);
  j["dump"] = dump;
  return j;
}

bool Replay::fromJson(const Json& j, Replay& out, std::string& error) {
  // The comma operator sets the error and then yields false, so a caller can refuse the file in
  // one return.
  auto bad = [&error](const std::string& what) { return error = "not a replay: " + what, false; };
  if (!j.is_object() || !j.contains("replay")) return bad("no \"replay\" format number");
  const std::optional<std::int64_t> format = getInt(j, "replay");
  if (!format || *format < 1 || *format > kFormat)
    return bad("format " + j["replay"].dump() + " is not one this build reads");
  const auto version = getString(j, "version");
  if (!version) return bad("no \"version\"");
  // The version must match exactly, whatever the format number, because playback reruns the game's
  // own code and any change there may alter the outcome.
  if (*version != SK_VERSION)
    return error = "this replay was recorded by Skerryrun " + *version + "; this is Skerryrun " SK_VERSION
                   ", which replays only its own runs",
           false;
  // Everything is read into a local replay and moved to out at the very end, so a refused file
  // leaves out untouched.
  Replay r;
  r.version = *version;
  if (!j.contains("seed") || !j["seed"].is_number_unsigned()) return bad("\"seed\" must be a whole number");
  r.seed = j["seed"].get<std::uint64_t>();
  r.nominalFrameTime = getNumber(j, "nominalFrameTime").value_or(0);
  // Written as a negated test so that NaN fails too. A missing value reads as 0 and is refused
  // here; the player later divides by this number.
  if (!(r.nominalFrameTime > 0)) return bad("\"nominalFrameTime\" must be above 0");
  if (const auto c = getString(j, "clock")) {
    ClockReading reading;
    if (!parseIsoClock(*c, reading)) return bad("\"clock\" is not a time like 2026-12-23T10:00:00+01:00");
    r.clock = reading;
  }
  const auto scene = getString(j, "scene");
  if (!scene || scene->empty()) return bad("no \"scene\"");
  r.scene = *scene;
  if (j.contains("worldClock")) {
    if (!j["worldClock"].is_string()) return bad("\"worldClock\" must be a text");
    r.worldClock = j["worldClock"].get<std::string>();
  }
  if (const Json* ads = getObject(j, "ads")) {
    r.ads = getString(*ads, "kind").value_or("scripted");
    r.interstitials = getBool(*ads, "interstitials").value_or(true);
    if (r.ads != "scripted" && r.ads != "desktop") return bad("unknown advertisement stand-in \"" + r.ads + "\"");
  }
  if (const Json* store = getObject(j, "store")) r.store = *store;
  if (const Json* log = getArray(j, "log"))
    for (const Json& line : *log)
      if (line.is_string()) r.log.push_back(line);
  // Negative counts are raised to 0 before the cast, which would otherwise turn -1 into a huge
  // unsigned number.
  r.logDropped = static_cast<std::size_t>(std::max<std::int64_t>(0, getInt(j, "logDropped").value_or(0)));
  if (!j.contains("frames") || !j["frames"].is_number_unsigned()) return bad("\"frames\" must be a whole number");
  r.frames = j["frames"].get<std::uint64_t>();
  r.fps = getNumber(j, "fps").value_or(0);
  // A missing "fps" reads as 0, which means the recording had its own time for each frame and the
  // list is required.
  if (r.fps <= 0) {
    const Json* times = getArray(j, "frameTimesUs");
    if (!times) return bad("neither \"fps\" nor \"frameTimesUs\"");
    for (const Json& t : *times) {
      if (!t.is_number_integer() || t.get<std::int64_t>() < 0) return bad("a frame time is not whole microseconds");
      r.frameTimesUs.push_back(t.get<std::int64_t>());
    }
    // The player looks times up by frame number, so 300 frames need exactly 300 entries.
    if (r.frameTimesUs.size() != r.frames) return bad("\"frameTimesUs\" does not hold one time per frame");
  }
  if (j.contains("script")) {
    r.script = j["script"];
    Script check;
    // Parsed only to find errors at load. The replay keeps the script as JSON, which toJson writes
    // back and begin() parses again for use.
    if (!Script::parse(r.script.dump(), check, error)) return error = "the replay's script: " + error, false;
  }
  r.autopilot = getBool(j, "autopilot").value_or(false);
  r.dev = getBool(j, "dev").value_or(false);
  r.scriptTail = getBool(j, "scriptTail").value_or(false);
  if (const Json* steps = getArray(j, "input")) {
    std::uint64_t last = 0;
    for (const Json& s : *steps) {
      if (!s.is_object() || !s.contains("frame") || !s["frame"].is_number_unsigned() || !getString(s, "do"))
        return bad("an input step lacks \"frame\" or \"do\"");
      if (const std::string why = checkTaped(s); !why.empty()) return bad(why);
      const std::uint64_t frame = s["frame"].get<std::uint64_t>();
      // The player stops at the first step that lies ahead, so one out of order behind it would be
      // applied late. Equal numbers are fine: 4, 4, 7 passes, while 4, 7, 6 is refused.
      if (frame < last) return bad("input steps are out of frame order");
      last = frame;
      Json step = s;
      // The number now lives in the pair beside the step, and toJson puts it back.
      step.erase("frame");
      r.input.emplace_back(frame, std::move(step));
    }
  }
  if (j.contains("run")) {
    RunFigures run;
    // A replay may have no run at all, but one that is there must name its frames.
    if (!runFromJson(j["run"], run)) return bad("\"run\" lacks its frames");
    r.run = run;
  }
  if (j.contains("dump")) r.dump = j["dump"];
  out = std::move(r);
  return true;
}

bool Replay::load(const std::string& path, Replay& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return error = "cannot read the replay " + path, false;
  std::stringstream text;
  text << in.rdbuf();
  const JsonResult parsed = parseJson(text.str());
  if (!parsed) return error = path + ": not a replay: " + parsed.error, false;
  if (!fromJson(parsed.value, out, error)) return error = path + ": " + error, false;
  return true;
}

bool Replay::save(const std::string& path, std::string& error) const {
  // The temporary file lies beside the target, so the rename stays within one folder.
  const std::string temp = path + ".part";
  {
    // The inner block closes the stream before the rename, so its buffer is flushed and the file
    // is no longer open when it takes its final name.
    std::ofstream out(temp, std::ios::trunc);
    out << toJson().dump() << "\n";
    if (!out) return error = "cannot write the replay " + path, false;
  }
  std::error_code ec;
  // With an error code given, a failed rename is reported below instead of throwing.
  std::filesystem::rename(temp, path, ec);
  if (ec) return error = "cannot write the replay " + path + ": " + ec.message(), false;
  return true;
}

// --- recording ----------------------------------------------------------------------------------

ReplayRecorder::ReplayRecorder(App& app, RecorderDef def) : app_(app) {
  r_.version = SK_VERSION;
  r_.seed = app.config().seed;
  r_.nominalFrameTime = app.config().nominalFrameTime;
  r_.clock = app.config().clockStart;
  r_.scene = std::move(def.scene);
  r_.worldClock = std::move(def.worldClock);
  r_.ads = std::move(def.ads);
  r_.interstitials = def.interstitials;
  // The store and log are copied as the starting point, so a frame run before this would be
  // missing from the tape yet already show in these values.
  r_.store = storeToJson(app.store());
  r_.log.assign(app.log().lines().begin(), app.log().lines().end());
  r_.logDropped = app.log().dropped();
  r_.fps = def.fps;
  r_.script = std::move(def.script);
  r_.autopilot = def.autopilot;
  r_.dev = app.config().devMode;
  // The lines just copied count as seen; otherwise the first tapeLog would add them a second time.
  logSeen_ = logTotal();
  // frame() collects the kept answers after each app frame.
  app.web().keepAnswers();
}

// Counts the lines ever written, including those the log has dropped. The sum keeps growing when
// the list itself is full: 80 dropped and 50 held make 130.
std::size_t ReplayRecorder::logTotal() const { return app_.log().dropped() + app_.log().lines().size(); }

// frames_ is the number of frames already run and so also the index of the next one. A change made
// before the first frame is taped under 0.
void ReplayRecorder::tape(Json step) { r_.input.emplace_back(frames_, std::move(step)); }

// Every call reaches the app, but only a change is taped. The calls false, true, true, false give
// one hold and one release.
void ReplayRecorder::button(const std::string& name, bool held) {
  app_.input().setButton(name, held);
  for (auto& [n, h] : buttons_)
    if (n == name) {
      if (h != held) tape({{"do", held ? "hold" : "release"}, {"button", name}});
      h = held;
      return;
    }
  buttons_.emplace_back(name, held);
  // A name seen for the first time is taken to have been up until now, so only a press needs a
  // step.
  if (held) tape({{"do", "hold"}, {"button", name}});
}

void ReplayRecorder::axis(const std::string& name, float raw) {
  app_.input().setAxisRaw(name, raw);
  for (auto& [n, v] : axes_)
    if (n == name) {
      if (v != raw) tape({{"do", "axis"}, {"name", name}, {"value", floatToJson(raw)}});
      v = raw;
      return;
    }
  axes_.emplace_back(name, raw);
  // As with buttons, an axis is taken to rest at 0 until it is first moved.
  if (raw != 0) tape({{"do", "axis"}, {"name", name}, {"value", floatToJson(raw)}});
}

void ReplayRecorder::pointer(PointerPhase phase, Vec2 position) {
  app_.input().setPointer(phase, position);
  // Only a move to the same place is left out. Down and Up are taped even where the position is
  // unchanged, because the phase itself is the news.
  if (phase == PointerPhase::Move && position.x == pointer_.x && position.y == pointer_.y) return;
  pointer_ = position;
  tape({{"do", "pointer"}, {"phase", phaseName(phase)}, {"x", floatToJson(position.x)}, {"y", floatToJson(position.y)}});
}

void ReplayRecorder::wheel(float notches) {
  app_.input().addWheel(notches);
  // Turns add up instead of replacing a state, so two equal ones are two steps and no last value
  // is kept. A turn of 0 changes nothing.
  if (notches != 0) tape({{"do", "wheel"}, {"notches", floatToJson(notches)}});
}

void ReplayRecorder::key(Key key, bool held) {
  app_.input().setKey(key, held);
  const std::string_view name = keyName(key);
  if (name.empty()) return;  // no key of the engine's: the app's input ignores it too
  for (auto& [k, h] : keys_)
    if (k == key) {
      if (h != held) tape({{"do", "key"}, {"key", name}, {"value", held}});
      h = held;
      return;
    }
  keys_.emplace_back(key, held);
  if (held) tape({{"do", "key"}, {"key", name}, {"value", held}});
}

void ReplayRecorder::screen(int width, int height) {
  app_.input().setScreen(width, height);
  // Both sizes start at -1, so the first real size is always taped.
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  tape({{"do", "screen"}, {"width", width}, {"height", height}});
}

void ReplayRecorder::focus(bool focused) {
  app_.reportFocus(focused);
  tape({{"do", "focus"}, {"value", focused}});
}

void ReplayRecorder::pause(bool paused) {
  app_.reportPause(paused);
  tape({{"do", "pause"}, {"value", paused}});
}

void ReplayRecorder::adClosed() {
  if (auto* ads = dynamic_cast<DesktopAds*>(&app_.ads())) ads->close();
  tape({{"do", "adClosed"}});
}

void ReplayRecorder::setInt(const std::string& key, int value) {
  app_.store().setInt(key, value);
  tape({{"do", "set"}, {"key", key}, {"value", value}});
}

void ReplayRecorder::setClock(const ClockReading& reading) {
  auto* clock = dynamic_cast<FixedClock*>(&app_.clock());
  // If the clock cannot be set, nothing is taped either, and app and tape stay in agreement.
  if (!clock) return;
  clock->set(reading);
  tape({{"do", "clock"}, {"value", formatIsoClock(reading)}});
}

void ReplayRecorder::soundEnded(AudioSource& source) {
  source.markFinished();
  // The source is named by its object's id, which applyTaped uses to find it again.
  tape({{"do", "soundEnded"}, {"id", source.object().id()}});
}

void ReplayRecorder::logSeen() { logSeen_ = logTotal(); }

void ReplayRecorder::tapeLog() {
  const std::size_t total = logTotal();
  const auto& lines = app_.log().lines();
  // Lines the log's bound already pushed out cannot come again; the rest are taped in order.
  const std::size_t fresh = std::min(total - logSeen_, lines.size());
  // With 50 lines held, 130 written in total and 120 seen, 10 are fresh and indices 40 to 49 are
  // taped. Had 80 been written since, the count would be held to 50 and the index would start at
  // 0.
  for (std::size_t i = lines.size() - fresh; i < lines.size(); ++i) tape({{"do", "log"}, {"line", lines[i]}});
  logSeen_ = total;
}

void ReplayRecorder::frame(double seconds) {
  // Must come before the app runs: lines the front end wrote since the last frame belong ahead of
  // this one, and logSeen_ is moved past them below.
  tapeLog();
  if (r_.fps > 0) {
    // At a fixed rate the seconds passed in are ignored.
    app_.frame(1.0 / r_.fps);
  } else {
    // The app is given the rounded time, not the measured one, so playback divides the same whole
    // number and gets the same double. For example, 0.0166667 s becomes 16667 and then 0.016667 s.
    // Negative times count as 0.
    const std::int64_t us = std::llround(std::max(0.0, seconds) * 1e6);
    r_.frameTimesUs.push_back(us);
    app_.frame(static_cast<double>(us) / 1e6);
  }
  // Answers arrive when the network has them; played back, each comes before the frame that took it.
  for (WebAnswer& a : app_.web().takeAnswers())
    tape({{"do", "web"}, {"request", a.request}, {"status", a.status}, {"text", std::move(a.text)}, {"error", std::move(a.error)}});
  // Counted only after the answers are taped, so those taken in frame 5 carry the number 5 and are
  // applied just before frame 5 in playback.
  ++frames_;
  // Lines the app wrote during the frame will be written again by the same code in playback;
  // taping them would double them.
  logSeen_ = logTotal();
}

Replay ReplayRecorder::replay(const Json& dump, const RunFigures* run, bool scriptTail) const {
  // Works on a copy, so the recording can go on afterwards and give a longer replay later.
  Replay r = r_;
  r.frames = frames_;
  r.dump = dump;
  r.scriptTail = scriptTail;
  if (run) r.run = *run;
  return r;
}

// --- playing back -------------------------------------------------------------------------------

ReplayPlayer::ReplayPlayer(const Replay& replay) : replay_(replay) {}

AppConfig ReplayPlayer::config(const std::string& assetDir) const {
  AppConfig c;
  c.assetDir = assetDir;
  c.storePath = ":memory:";  // a replay never touches the player's own store
  c.seed = replay_.seed;
  c.nominalFrameTime = replay_.nominalFrameTime;
  c.clockStart = replay_.clock;
  c.devMode = replay_.dev;  // the developer's Delete resets the store only then
  return c;
}

bool ReplayPlayer::begin(App& app, std::string& error) {
  app.log().restore({replay_.log.begin(), replay_.log.end()}, replay_.logDropped);
  // The log and the store are put back before the scene loads, so that whatever the scene reads or
  // writes at its start meets the recorded state.
  restoreStore(app.store(), replay_.store);
  if (replay_.ads == "desktop")
    app.setAds(std::make_unique<DesktopAds>(DesktopAdsDef{.interstitials = replay_.interstitials}));
  app.web().playBack();
  if (!replay_.script.is_null() && !Script::parse(replay_.script.dump(), script_, error)) return false;
  if (!app.loadScene(replay_.scene)) return error = "the replay's scene \"" + replay_.scene + "\" is not in this build", false;
  return true;
}

double ReplayPlayer::nextFrameTime() const {
  if (replay_.fps > 0) return 1.0 / replay_.fps;
  // Past the last recorded time the answer is 0 rather than a read beyond the list.
  return frame_ < replay_.frameTimesUs.size() ? static_cast<double>(replay_.frameTimesUs[frame_]) / 1e6 : 0;
}

void ReplayPlayer::step(App& app) {
  if (finished()) return;
  // Applies the steps due by this frame in taped order and remembers where it stopped, so each is
  // applied once.
  while (nextInput_ < replay_.input.size() && replay_.input[nextInput_].first <= frame_)
    applyTaped(app, replay_.input[nextInput_++].second);
  // A recorded script's dump steps wrote their files then; played back they write nothing.
  const double fps = replay_.fps > 0 ? replay_.fps : 1.0 / replay_.nominalFrameTime;
  // Script time is counted in frames, not in time passed: at 30 fps, frame 60 is 2 s. When frame
  // times were recorded singly, the nominal frame time gives the rate. The script acts after the
  // taped input and before the autopilot and the frame.
  script_.applyDue(app, static_cast<double>(frame_) / fps, {});
  if (replay_.autopilot) autopilot_.drive(app);
  app.frame(nextFrameTime());
  ++frame_;
}

void ReplayPlayer::finish(App& app) {
  if (!replay_.scriptTail) return;
  const double fps = replay_.fps > 0 ? replay_.fps : 1.0 / replay_.nominalFrameTime;
  // The last step() covered the time of the frame before the end. With 300 frames at 30 fps that
  // was frame 299, about 9.97 s, and this call applies what is due up to 10 s without running
  // another frame.
  script_.applyDue(app, static_cast<double>(replay_.frames) / fps, {});
}

}  // namespace sk::platform
