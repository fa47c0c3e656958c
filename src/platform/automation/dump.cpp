/*
 * Reads the live state of an app into plain JSON without stepping it. dumpApp gathers the timing,
 * scene, store, log and UI focus, and calls dumpObject for each object; dumpObject walks the
 * components and lets their declared fields write themselves.
 */
#include "platform/automation/dump.h"

#include "platform/core/app.h"
#include "platform/core/clock.h"
#include "platform/store/store.h"
#include "platform/ui/ui.h"

namespace sk::platform {

namespace {
Json vec(Vec3 v) {
  Json j;
  Codec<Vec3>::write(v, j);
  return j;
}
}  // namespace

Json dumpObject(const Object& o) {
  Json j = Json::object();
  j["id"] = o.id();
  j["path"] = o.path();
  j["name"] = o.name();
  j["tag"] = o.tag();
  j["layer"] = o.layer();
  j["active"] = o.activeSelf();
  j["shown"] = o.shown();
  j["position"] = vec(o.position());
  j["rotation"] = vec(o.eulerAngles());
  Json comps = Json::array();
  for (auto& c : o.components()) {
    Json cj = Json::object();
    cj["type"] = c->typeName();
    cj["enabled"] = c->enabled();
    Json fields = Json::object();
    // Indexing by name creates the entry, and the field then writes into that slot from the raw
    // component pointer.
    for (const FieldInfo& f : c->classInfo().fields) f.write(c.get(), fields[f.name]);
    cj["fields"] = std::move(fields);
    comps.push_back(std::move(cj));
  }
  j["components"] = std::move(comps);
  return j;
}

Json dumpApp(App& app) {
  Json d = Json::object();
  d["frame"] = app.frameCount();
  d["time"] = floatToJson(app.time());
  d["unscaledTime"] = floatToJson(app.unscaledTime());
  d["timeScale"] = floatToJson(app.timeScale());
  d["scene"] = app.sceneName();
  // Only a clock given at start reads the same in every run; the machine's would make equal runs differ.
  if (app.config().clockStart) d["clock"] = formatIsoClock(app.clock().now());
  Json objects = Json::array();
  for (auto& o : app.objects()) objects.push_back(dumpObject(*o));
  d["objects"] = std::move(objects);
  Json store = Json::object();
  for (const StoreEntry& e : app.store().entries()) {
    Json v;
    // The value is a variant: an int stays whole, a float goes through floatToJson, and what
    // remains must be text, as std::get throws on another type.
    if (auto* i = std::get_if<int>(&e.value)) v = *i;
    else if (auto* f = std::get_if<float>(&e.value)) v = floatToJson(*f);
    else v = std::get<std::string>(e.value);
    store[e.key] = {{"kind", e.kind}, {"value", v}};
  }
  d["store"] = std::move(store);
  d["log"] = app.log().lines();
  // The keyboard and gamepad focus as of the last UI step.
  const UiSystem& sys = ui(app);
  // Null stands for no open screen or no visible focus, so both keys are present in every dump.
  auto pathOf = [](const Object* o) { return o ? Json(o->path()) : Json(nullptr); };
  d["ui"] = {{"screen", pathOf(sys.topScreen() ? &sys.topScreen()->object() : nullptr)},
             {"focus", pathOf(sys.focusVisible() ? sys.focus() : nullptr)}};
  return d;
}

}  // namespace sk::platform
