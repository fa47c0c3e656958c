// Scripted input for headless runs: a list of steps at moments of unscaled app time.
//
//   [{"at": 0.5, "do": "press", "button": "Submit"},
//    {"at": 1.0, "do": "axis", "name": "Horizontal", "value": -1},
//    {"at": 2.0, "do": "click", "path": "gameCanvas/Start"}]
//
// The format is documented in docs/automation.md and is a public interface: keep it compatible.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace sk::platform {

class App;
enum class AdScript;

// The words of the "ads" step: watch, close, fail, hold.
std::optional<AdScript> adScriptNamed(const std::string& word);

struct ScriptStep {
  double at = 0;
  std::string action;  // press, hold, release, axis, pointer, wheel, click, call, focus, pause, screen, dump, ads, ad
  nlohmann::json args;
};

class Script {
 public:
  // Reads and checks a script; on failure returns false with one line in `error`.
  [[nodiscard]] static bool parse(const std::string& text, Script& out, std::string& error);
  [[nodiscard]] static bool load(const std::string& path, Script& out, std::string& error);

  // Applies every step due at or before `now` (unscaled app time). `dump` steps call `onDump`.
  void applyDue(App& app, double now, const std::function<void(const std::string&)>& onDump);
  bool finished() const { return next_ >= steps_.size(); }
  const std::vector<ScriptStep>& steps() const { return steps_; }

 private:
  std::vector<ScriptStep> steps_;
  std::size_t next_ = 0;
  std::vector<std::string> pressed_;  // released again one frame after a press
};

}  // namespace sk::platform
