#include "platform/automation/script.h"

#include <cstdint>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include "platform/core/app.h"
#include "platform/core/reflect.h"
#include "platform/sdk/sdk.h"
#include "platform/ui/ui.h"
#include "platform/web/json.h"

namespace sk::platform {

namespace {

struct StepShape {
  std::vector<std::string> required;
  std::vector<std::string> optional;
  bool target = false;  // names an object by exactly one of "path" and "id"
};

const std::unordered_map<std::string, StepShape>& shapes() {
  static const std::unordered_map<std::string, StepShape> kShapes = {
      {"press", {{"button"}, {}}},
      {"hold", {{"button"}, {}}},
      {"release", {{"button"}, {}}},
      {"axis", {{"name", "value"}, {}}},
      {"pointer", {{"phase", "x", "y"}, {}}},
      {"wheel", {{"notches"}, {}}},
      {"click", {{}, {}, true}},
      {"call", {{"component", "action"}, {"arg"}, true}},
      {"focus", {{"value"}, {}}},
      {"pause", {{"value"}, {}}},
      {"screen", {{"width", "height"}, {}}},
      {"dump", {{"file"}, {}}},
      {"ads", {{}, {"rewarded", "interstitial"}}},
      {"ad", {{"end"}, {}}},
  };
  return kShapes;
}

constexpr std::int64_t kMaxScreenSide = 16384;  // the largest window side the desktop opens

bool checkStep(const Json& s, std::size_t i, ScriptStep& out, std::string& error) {
  const std::string where = "step " + std::to_string(i);
  if (!s.is_object()) return error = where + ": expected an object", false;
  if (!s.contains("at") || !s["at"].is_number() || s["at"].get<double>() < 0)
    return error = where + ": \"at\" must be a number of seconds ≥ 0", false;
  if (!s.contains("do") || !s["do"].is_string()) return error = where + ": \"do\" must name an action", false;
  const std::string action = s["do"].get<std::string>();
  auto it = shapes().find(action);
  if (it == shapes().end()) return error = where + ": unknown action \"" + action + "\"", false;
  for (auto& k : it->second.required)
    if (!s.contains(k)) return error = where + " (" + action + "): missing \"" + k + "\"", false;
  if (it->second.target) {
    if (!s.contains("path") && !s.contains("id"))
      return error = where + " (" + action + "): missing \"path\" or \"id\"", false;
    if (s.contains("path") && s.contains("id"))
      return error = where + " (" + action + "): give \"path\" or \"id\", not both", false;
    if (s.contains("path") && !s["path"].is_string())
      return error = where + " (" + action + "): a value has the wrong type", false;
    if (s.contains("id") && !s["id"].is_number_unsigned())
      return error = where + " (" + action + "): \"id\" must be an object id from a dump", false;
  }
  for (auto f = s.begin(); f != s.end(); ++f) {
    const std::string& k = f.key();
    if (k == "at" || k == "do") continue;
    bool known = it->second.target && (k == "path" || k == "id");
    for (auto& r : it->second.required) known |= r == k;
    for (auto& o : it->second.optional) known |= o == k;
    if (!known) return error = where + " (" + action + "): unknown key \"" + k + "\"", false;
  }
  auto isStr = [&](const char* k) { return s[k].is_string(); };
  auto isNum = [&](const char* k) { return s[k].is_number(); };
  bool ok = true;
  if (action == "press" || action == "hold" || action == "release") ok = isStr("button");
  else if (action == "axis") ok = isStr("name") && isNum("value");
  else if (action == "pointer")
    ok = isStr("phase") && isNum("x") && isNum("y") &&
         (s["phase"] == "down" || s["phase"] == "move" || s["phase"] == "up");
  else if (action == "wheel") ok = isNum("notches");
  else if (action == "call") ok = isStr("component") && isStr("action");
  else if (action == "focus" || action == "pause") ok = s["value"].is_boolean();
  else if (action == "screen")  // read as 64 bits, so that 4294967297 is refused rather than wrapped to 1
    ok = s["width"].is_number_integer() && s["height"].is_number_integer() &&
         s["width"].get<std::int64_t>() > 0 && s["width"].get<std::int64_t>() <= kMaxScreenSide &&
         s["height"].get<std::int64_t>() > 0 && s["height"].get<std::int64_t>() <= kMaxScreenSide;
  else if (action == "dump") ok = isStr("file");
  else if (action == "ads") {
    if (!s.contains("rewarded") && !s.contains("interstitial"))
      return error = where + " (ads): give \"rewarded\" or \"interstitial\"", false;
    for (const char* k : {"rewarded", "interstitial"})
      if (s.contains(k)) ok = ok && s[k].is_string() && adScriptNamed(s[k].get<std::string>()).has_value();
  } else if (action == "ad")
    ok = isStr("end") && (s["end"] == "watch" || s["end"] == "close");
  if (!ok) return error = where + " (" + action + "): a value has the wrong type", false;
  out.at = s["at"].get<double>();
  out.action = action;
  out.args = s;
  return true;
}

// The object a click or call names by "id" or "path", with the text the log uses for it. A path
// that several objects share (copies at the root all have their template's name) takes the first
// in creation order, and the log says how many there are.
Object* target(App& app, const Json& step, std::string& named) {
  if (step.contains("id")) {
    const std::uint64_t id = step["id"].get<std::uint64_t>();
    named = "id " + std::to_string(id);
    for (auto& o : app.objects())
      if (o->id() == id) return o.get();
    return nullptr;
  }
  const std::string path = step["path"];
  named = "\"" + path + "\"";
  Object* found = app.findObject(path);
  if (!found) return nullptr;
  std::size_t matches = 0;
  for (auto& o : app.objects()) matches += o->path() == path;
  if (matches > 1)
    app.log().write("script: " + std::to_string(matches) + " objects have the path \"" + path + "\"; the first (id " +
                    std::to_string(found->id()) + ") is used; give an \"id\" to choose another");
  return found;
}

}  // namespace

std::optional<AdScript> adScriptNamed(const std::string& word) {
  if (word == "watch") return AdScript::Succeed;
  if (word == "close") return AdScript::CloseEarly;
  if (word == "fail") return AdScript::FailToLoad;
  if (word == "hold") return AdScript::PayOnDemand;
  return std::nullopt;
}

bool Script::parse(const std::string& text, Script& out, std::string& error) {
  JsonResult parsed = parseJson(text);
  if (!parsed) return error = parsed.error, false;
  const Json& doc = parsed.value;
  if (!doc.is_array()) return error = "a script is a list of steps", false;
  Script s;
  for (std::size_t i = 0; i < doc.size(); ++i) {
    ScriptStep step;
    if (!checkStep(doc[i], i, step, error)) return false;
    s.steps_.push_back(std::move(step));
  }
  std::stable_sort(s.steps_.begin(), s.steps_.end(),
                   [](const ScriptStep& a, const ScriptStep& b) { return a.at < b.at; });
  out = std::move(s);
  return true;
}

bool Script::load(const std::string& path, Script& out, std::string& error) {
  std::ifstream in(path);
  if (!in) return error = path + ": cannot be read", false;
  std::ostringstream ss;
  ss << in.rdbuf();
  if (!parse(ss.str(), out, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

namespace {

// Ad steps drive the scripted advertising stand-in; against another one they only log.
void applyAdStep(App& app, const std::string& action, const Json& a) {
  auto* sdk = dynamic_cast<ScriptedAds*>(&app.ads());
  if (!sdk) {
    app.log().write("script: \"" + action + "\" needs the scripted advertising stand-in");
    return;
  }
  if (action == "ads") {
    if (a.contains("rewarded")) sdk->script(AdFormat::Rewarded, *adScriptNamed(a["rewarded"]));
    if (a.contains("interstitial")) sdk->script(AdFormat::Interstitial, *adScriptNamed(a["interstitial"]));
    return;
  }
  for (AdFormat f : {AdFormat::Rewarded, AdFormat::Interstitial}) {
    if (!sdk->isShowing(f)) continue;
    if (a["end"] == "watch") sdk->pay(f);
    sdk->close(f);
    return;
  }
  app.log().write("script: no advertisement is held on screen");
}

}  // namespace

void Script::applyDue(App& app, double now, const std::function<void(const std::string&)>& onDump) {
  Input& in = app.input();
  for (const std::string& b : pressed_) in.setButton(b, false);
  pressed_.clear();
  while (next_ < steps_.size() && steps_[next_].at <= now + 1e-9) {
    const ScriptStep& s = steps_[next_++];
    const Json& a = s.args;
    if (s.action == "press") {
      in.setButton(a["button"], true);
      pressed_.push_back(a["button"]);
    } else if (s.action == "hold") {
      in.setButton(a["button"], true);
    } else if (s.action == "release") {
      in.setButton(a["button"], false);
    } else if (s.action == "axis") {
      in.setAxisRaw(a["name"], a["value"].get<float>());
    } else if (s.action == "pointer") {
      const std::string phase = a["phase"];
      const PointerPhase p = phase == "down" ? PointerPhase::Down : phase == "up" ? PointerPhase::Up : PointerPhase::Move;
      in.setPointer(p, {a["x"].get<float>(), a["y"].get<float>()});
    } else if (s.action == "wheel") {
      in.addWheel(a["notches"].get<float>());
    } else if (s.action == "click") {
      std::string named;
      // Clicked as a player would: a hidden or switched-off button takes no click.
      Object* o = target(app, a, named);
      Button* b = o ? o->getComponent<Button>() : nullptr;
      if (!b)
        app.log().write("script: no button at " + named);
      else if (app.ads().fullScreenShowing())
        app.log().write("script: an advertisement is showing; the click on " + named + " is not taken");
      else if (!o->shown() || !b->enabled() || !b->interactable)
        app.log().write("script: the button at " + named + " is hidden or not interactable");
      else
        b->click();
    } else if (s.action == "call") {
      std::string named;
      const std::string type = a["component"], action = a["action"];
      Object* o = target(app, a, named);
      Component* component = nullptr;
      if (o)
        for (auto& c : o->components())
          if (c->typeName() == type) component = c.get();
      if (!component)
        app.log().write("script: no " + type + " at " + named);
      else
        app.callAction(*component, action, a.contains("arg") ? valueFromJson(a["arg"]) : Value{});
    } else if (s.action == "focus") {
      app.reportFocus(a["value"].get<bool>());
    } else if (s.action == "pause") {
      app.reportPause(a["value"].get<bool>());
    } else if (s.action == "screen") {
      in.setScreen(a["width"].get<int>(), a["height"].get<int>());
    } else if (s.action == "dump") {
      if (onDump) onDump(a["file"].get<std::string>());
    } else if (s.action == "ads" || s.action == "ad") {
      applyAdStep(app, s.action, a);
    }
  }
}

}  // namespace sk::platform
