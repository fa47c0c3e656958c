// Reading JSON from outside (web answers, files) with errors as values: nothing here throws.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace sk::platform {

using Json = nlohmann::json;

struct [[nodiscard]] JsonResult {
  Json value;         // null when parsing failed
  std::string error;  // empty on success

  bool ok() const { return error.empty(); }
  explicit operator bool() const { return ok(); }
};

// Deeper nesting than this is refused, so hostile input cannot exhaust the stack.
inline constexpr int kMaxJsonDepth = 128;

// Parses one JSON document; on failure `error` says where and why.
JsonResult parseJson(std::string_view text);

// Field getters: nullopt when `object` is not an object, the key is missing or the value has another type.
std::optional<std::string> getString(const Json& object, std::string_view key);
std::optional<bool> getBool(const Json& object, std::string_view key);
// Integers only (a number with a fraction or out of range gives nullopt).
std::optional<std::int64_t> getInt(const Json& object, std::string_view key);
// Any number.
std::optional<double> getNumber(const Json& object, std::string_view key);
// An object or array member, or nullptr.
const Json* getObject(const Json& object, std::string_view key);
const Json* getArray(const Json& object, std::string_view key);

}  // namespace sk::platform
