/*
 * Turns a JSON list of timed steps into checked ScriptStep records and plays them into the app
 * frame by frame. Parsing runs each step through checkStep, which looks its action up in the table
 * returned by kinds(), and then sorts the steps by time. The applyDue call walks the sorted list
 * with next_, so a step runs once, and uses the same table to find what to do. The apply functions
 * read keys without testing them again, relying on checkStep having refused anything malformed.
 * Problems that show only at run time, such as a missing button, are logged and the script goes
 * on.
 */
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

constexpr std::int64_t kMaxScreenSide = 16384;  // the largest window side the desktop opens

// A value that is not a string gives nullopt just as an unknown word does, so the check of "ads"
// can refuse both with one test.
std::optional<AdScript> adWord(const Json& v) {
  return v.is_string() ? adScriptNamed(v.get<std::string>()) : std::nullopt;
}

// The object a click or call names by "id" or "path", with the text the log uses for it. A path
// that several objects share (copies at the root all have their template's name) takes the first
// in creation order, and the log says how many there are.
Object* target(App& app, const Json& step, std::string& named) {
  // checkStep lets through exactly one of "id" and "path", and "id" only as an unsigned integer,
  // so neither conversion here meets another type.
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
  // Each comparison adds 0 or 1, so three objects sharing the path give 3. The whole object list
  // is walked even after a match, because the count is what decides whether to log.
  for (auto& o : app.objects()) matches += o->path() == path;
  if (matches > 1)
    app.log().write("script: " + std::to_string(matches) + " objects have the path \"" + path + "\"; the first (id " +
                    std::to_string(found->id()) + ") is used; give an \"id\" to choose another");
  return found;
}

// Ad steps drive the scripted advertising stand-in; against another one they only log.
void applyAdStep(App& app, const std::string& action, const Json& a) {
  // App starts with a ScriptedAds, but setAds can put any Advertising in its place, hence the cast
  // and the test for null.
  auto* sdk = dynamic_cast<ScriptedAds*>(&app.ads());
  if (!sdk) {
    app.log().write("script: \"" + action + "\" needs the scripted advertising stand-in");
    return;
  }
  if (action == "ads") {
    // Dereferencing without a test relies on the row's check, which has already refused any word
    // that adScriptNamed does not know.
    if (a.contains("rewarded")) sdk->script(AdFormat::Rewarded, *adScriptNamed(a["rewarded"]));
    if (a.contains("interstitial")) sdk->script(AdFormat::Interstitial, *adScriptNamed(a["interstitial"]));
    return;
  }
  // At most one advertisement is ended per step, the rewarded one being looked at first. With
  // "watch" it is paid while it is still showing and then closed; with "close" it is closed
  // without pay.
  for (AdFormat f : {AdFormat::Rewarded, AdFormat::Interstitial}) {
    if (!sdk->isShowing(f)) continue;
    if (a["end"] == "watch") sdk->pay(f);
    sdk->close(f);
    return;
  }
  app.log().write("script: no advertisement is held on screen");
}


// What a step acts on as it falls due.
struct StepContext {
  App& app;
  Input& in;
  // Refers to the script's own pressed_ list, so a button added here is let go by the next
  // applyDue.
  std::vector<std::string>& pressed;
  const std::function<void(const std::string&)>& onDump;
};

// One kind of step: the keys it takes, the check of their values (empty when they are sound, else
// the line's reason) and what it does. Parsing and applying read the same row, so a kind cannot be
// accepted by one and unknown to the other.
struct StepKind {
  std::vector<std::string> required;
  std::vector<std::string> optional;
  bool target = false;  // names an object by exactly one of "path" and "id"
  // Runs after checkStep has found every required key. The rows index a const Json, where reading
  // an absent key is undefined, so an optional key needs a contains test first.
  std::string (*check)(const Json& s);
  // A plain function pointer, so a lambda in the table cannot capture anything; whatever a step
  // needs has to come through StepContext or its own keys.
  void (*apply)(StepContext& c, const std::string& action, const Json& a);
};

const std::string kWrongType = "a value has the wrong type";

std::string buttonCheck(const Json& s) { return s["button"].is_string() ? "" : kWrongType; }
std::string boolCheck(const Json& s) { return s["value"].is_boolean() ? "" : kWrongType; }
std::string anyTarget(const Json&) { return ""; }

void clickStep(StepContext& c, const std::string&, const Json& a) {
  std::string named;
  // Clicked as a player would: a hidden or switched-off button takes no click.
  Object* o = target(c.app, a, named);
  // A missing object and an object without a Button both end as a null b, so the later branches
  // can use o and b freely. The order of the branches decides which reason is logged when several
  // hold.
  Button* b = o ? o->getComponent<Button>() : nullptr;
  if (!b)
    c.app.log().write("script: no button at " + named);
  else if (c.app.ads().fullScreenShowing())
    c.app.log().write("script: an advertisement is showing; the click on " + named + " is not taken");
  else if (!o->shown() || !b->enabled() || !b->interactable)
    c.app.log().write("script: the button at " + named + " is hidden or not interactable");
  else
    b->click();
}

// Unlike a click, a call does not ask whether the object is shown, the component enabled or an
// advertisement up; it needs only a component whose type name matches. Without "arg" the action
// receives a default Value.
void callStep(StepContext& c, const std::string&, const Json& a) {
  std::string named;
  const std::string type = a["component"], action = a["action"];
  Object* o = target(c.app, a, named);
  Component* component = nullptr;
  if (o)
    for (auto& comp : o->components())
      if (comp->typeName() == type) component = comp.get();
  if (!component)
    c.app.log().write("script: no " + type + " at " + named);
  else
    c.app.callAction(*component, action, a.contains("arg") ? valueFromJson(a["arg"]) : Value{});
}

// The table is built on the first call and then shared. Each row lists required keys, optional
// keys, whether an object is named, the check and the effect; a new kind of step needs only a row
// here.
const std::unordered_map<std::string, StepKind>& kinds() {
  static const std::unordered_map<std::string, StepKind> kKinds = {
      {"press",
       {{"button"}, {}, false, buttonCheck,
        [](StepContext& c, const std::string&, const Json& a) {
          c.in.setButton(a["button"], true);
          // Remembering the button is the whole difference from "hold". A press of a button that
          // is already held therefore also ends the hold at the next applyDue.
          c.pressed.push_back(a["button"]);
        }}},
      {"hold",
       {{"button"}, {}, false, buttonCheck,
        [](StepContext& c, const std::string&, const Json& a) { c.in.setButton(a["button"], true); }}},
      {"release",
       {{"button"}, {}, false, buttonCheck,
        [](StepContext& c, const std::string&, const Json& a) { c.in.setButton(a["button"], false); }}},
      {"axis",
       {{"name", "value"}, {}, false,
        [](const Json& s) { return s["name"].is_string() && s["value"].is_number() ? "" : kWrongType; },
        [](StepContext& c, const std::string&, const Json& a) { c.in.setAxisRaw(a["name"], a["value"].get<float>()); }}},
      {"pointer",
       {{"phase", "x", "y"}, {}, false,
        [](const Json& s) {
          const bool phase = s["phase"] == "down" || s["phase"] == "move" || s["phase"] == "up";
          return phase && s["x"].is_number() && s["y"].is_number() ? "" : kWrongType;
        },
        [](StepContext& c, const std::string&, const Json& a) {
          // Move can be the fallback because the check admits only the three phases.
          const PointerPhase p = a["phase"] == "down" ? PointerPhase::Down
                                 : a["phase"] == "up" ? PointerPhase::Up
                                                      : PointerPhase::Move;
          c.in.setPointer(p, {a["x"].get<float>(), a["y"].get<float>()});
        }}},
      {"wheel",
       {{"notches"}, {}, false, [](const Json& s) { return s["notches"].is_number() ? "" : kWrongType; },
        [](StepContext& c, const std::string&, const Json& a) { c.in.addWheel(a["notches"].get<float>()); }}},
      {"click", {{}, {}, true, anyTarget, clickStep}},
      {"call",
       {{"component", "action"}, {"arg"}, true,
        [](const Json& s) { return s["component"].is_string() && s["action"].is_string() ? "" : kWrongType; },
        callStep}},
      {"focus",
       {{"value"}, {}, false, boolCheck,
        [](StepContext& c, const std::string&, const Json& a) { c.app.reportFocus(a["value"].get<bool>()); }}},
      {"pause",
       {{"value"}, {}, false, boolCheck,
        [](StepContext& c, const std::string&, const Json& a) { c.app.reportPause(a["value"].get<bool>()); }}},
      {"screen",
       {{"width", "height"}, {}, false,
        [](const Json& s) {
          // Read as 64 bits, so that 4294967297 is refused rather than wrapped to 1.
          auto side = [&](const char* k) {
            // The integer test comes first, so 800.5 or a string never reaches the conversion. An
            // unsigned value too large for 64 signed bits turns negative and fails the test
            // against 0.
            return s[k].is_number_integer() && s[k].get<std::int64_t>() > 0 && s[k].get<std::int64_t>() <= kMaxScreenSide;
          };
          return side("width") && side("height") ? "" : kWrongType;
        },
        [](StepContext& c, const std::string&, const Json& a) {
          // Both sides were checked to lie between 1 and kMaxScreenSide, so narrowing to int loses
          // nothing.
          c.in.setScreen(a["width"].get<int>(), a["height"].get<int>());
        }}},
      {"dump",
       {{"file"}, {}, false, [](const Json& s) { return s["file"].is_string() ? "" : kWrongType; },
        [](StepContext& c, const std::string&, const Json& a) {
          // An empty onDump makes the step do nothing; calling an empty std::function would throw.
          if (c.onDump) c.onDump(a["file"].get<std::string>());
        }}},
      {"ads",
       {{}, {"rewarded", "interstitial"}, false,
        [](const Json& s) -> std::string {
          // Both keys are optional on their own, so the general key checks would pass a step with
          // neither; this is where one of them is demanded.
          if (!s.contains("rewarded") && !s.contains("interstitial")) return "give \"rewarded\" or \"interstitial\"";
          for (const char* k : {"rewarded", "interstitial"})
            if (s.contains(k) && !adWord(s[k])) return kWrongType;
          return "";
        },
        [](StepContext& c, const std::string& action, const Json& a) { applyAdStep(c.app, action, a); }}},
      {"ad",
       {{"end"}, {}, false,
        [](const Json& s) { return s["end"] == "watch" || s["end"] == "close" ? "" : kWrongType; },
        [](StepContext& c, const std::string& action, const Json& a) { applyAdStep(c.app, action, a); }}},
  };
  return kKinds;
}

// Checks go from the general to the particular, and the first failure is reported. Each failing
// return uses the comma operator to set `error` and then yield false. Steps count from 0 as
// written, so a first step {"at": 1, "do": "click"} gives: step 0 (click): missing "path" or "id".
bool checkStep(const Json& s, std::size_t i, ScriptStep& out, std::string& error) {
  const std::string where = "step " + std::to_string(i);
  if (!s.is_object()) return error = where + ": expected an object", false;
  if (!s.contains("at") || !s["at"].is_number() || s["at"].get<double>() < 0)
    return error = where + ": \"at\" must be a number of seconds ≥ 0", false;
  if (!s.contains("do") || !s["do"].is_string()) return error = where + ": \"do\" must name an action", false;
  const std::string action = s["do"].get<std::string>();
  auto it = kinds().find(action);
  if (it == kinds().end()) return error = where + ": unknown action \"" + action + "\"", false;
  const StepKind& kind = it->second;
  const std::string named = where + " (" + action + "): ";
  for (auto& k : kind.required)
    if (!s.contains(k)) return error = named + "missing \"" + k + "\"", false;
  if (kind.target) {
    if (!s.contains("path") && !s.contains("id")) return error = named + "missing \"path\" or \"id\"", false;
    if (s.contains("path") && s.contains("id")) return error = named + "give \"path\" or \"id\", not both", false;
    if (s.contains("path") && !s["path"].is_string()) return error = named + kWrongType, false;
    if (s.contains("id") && !s["id"].is_number_unsigned())
      return error = named + "\"id\" must be an object id from a dump", false;
  }
  // Refuses keys the kind does not list, so a misspelt optional key is an error and not silently
  // ignored. A "path" or "id" is known only to kinds that name an object.
  for (auto f = s.begin(); f != s.end(); ++f) {
    const std::string& k = f.key();
    if (k == "at" || k == "do") continue;
    bool known = kind.target && (k == "path" || k == "id");
    for (auto& r : kind.required) known |= r == k;
    for (auto& o : kind.optional) known |= o == k;
    if (!known) return error = named + "unknown key \"" + k + "\"", false;
  }
  if (const std::string why = kind.check(s); !why.empty()) return error = named + why, false;
  // `out` is filled only once every check has passed. The whole step is kept as args, "at" and
  // "do" included, and the apply functions pick their keys from it.
  out.at = s["at"].get<double>();
  out.action = action;
  out.args = s;
  return true;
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
  // Steps gather in a local Script, so a failure halfway leaves `out` untouched. A success
  // replaces it whole, which also puts next_ back to 0 and empties pressed_.
  Script s;
  for (std::size_t i = 0; i < doc.size(); ++i) {
    ScriptStep step;
    if (!checkStep(doc[i], i, step, error)) return false;
    s.steps_.push_back(std::move(step));
  }
  // The sort must be stable so that steps with equal times run as written: click at 2, press at 1,
  // hold at 1 becomes press, hold, click. It comes after the checks, so step numbers in errors
  // still match the text.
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

void Script::applyDue(App& app, double now, const std::function<void(const std::string&)>& onDump) {
  Input& in = app.input();
  // Presses from the previous call are released before new steps run, so a press lasts from one
  // applyDue to the next. Releasing afterwards would undo a press in the call that made it.
  for (const std::string& b : pressed_) in.setButton(b, false);
  pressed_.clear();
  StepContext context{app, in, pressed_, onDump};
  // The small allowance absorbs rounding in summed frame times: ten additions of 0.1 give slightly
  // less than 1, and a step at 1.0 is still due then. Since the list is sorted, the first step not
  // yet due ends the loop.
  while (next_ < steps_.size() && steps_[next_].at <= now + 1e-9) {
    const ScriptStep& s = steps_[next_++];
    // The lookup with at() finds its row because steps_ is filled only by parse, which refuses
    // unknown actions.
    kinds().at(s.action).apply(context, s.action, s.args);
  }
}

}  // namespace sk::platform
