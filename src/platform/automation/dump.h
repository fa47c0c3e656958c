// The whole state of an app as one JSON document: what `sim --dump` writes and tests read.
#pragma once

#include <nlohmann/json.hpp>

namespace sk::platform {

class App;
class Object;

// frame, time, unscaledTime, timeScale, scene, objects (every live object in creation order with its
// components and declared fields), store (key → kind and value), log.
nlohmann::json dumpApp(App& app);
nlohmann::json dumpObject(const Object& o);

}  // namespace sk::platform
