#include "platform/web/json.h"

#include <algorithm>
#include <limits>

namespace sk::platform {

namespace {

// Depth of the deepest bracket, skipping strings. Malformed text is left to the parser to report.
int nestingDepth(std::string_view text) {
  int depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

const Json* member(const Json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

}  // namespace

JsonResult parseJson(std::string_view text) {
  JsonResult result;
  if (nestingDepth(text) > kMaxJsonDepth) {
    result.error = "invalid JSON: nested deeper than " + std::to_string(kMaxJsonDepth);
    return result;
  }
  try {
    result.value = Json::parse(text);
  } catch (const Json::exception& e) {
    // The library's text names the byte and the cause; keep it, behind our own lead-in.
    result.value = nullptr;
    result.error = std::string("invalid JSON: ") + e.what();
  }
  return result;
}

std::optional<std::string> getString(const Json& object, std::string_view key) {
  const Json* v = member(object, key);
  if (v == nullptr || !v->is_string()) return std::nullopt;
  return v->get<std::string>();
}

std::optional<bool> getBool(const Json& object, std::string_view key) {
  const Json* v = member(object, key);
  if (v == nullptr || !v->is_boolean()) return std::nullopt;
  return v->get<bool>();
}

std::optional<std::int64_t> getInt(const Json& object, std::string_view key) {
  const Json* v = member(object, key);
  if (v == nullptr) return std::nullopt;
  if (v->is_number_unsigned()) {
    auto u = v->get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(u);
  }
  if (v->is_number_integer()) return v->get<std::int64_t>();
  return std::nullopt;
}

std::optional<double> getNumber(const Json& object, std::string_view key) {
  const Json* v = member(object, key);
  if (v == nullptr || !v->is_number()) return std::nullopt;
  return v->get<double>();
}

const Json* getObject(const Json& object, std::string_view key) {
  const Json* v = member(object, key);
  return v != nullptr && v->is_object() ? v : nullptr;
}

const Json* getArray(const Json& object, std::string_view key) {
  const Json* v = member(object, key);
  return v != nullptr && v->is_array() ? v : nullptr;
}

}  // namespace sk::platform
