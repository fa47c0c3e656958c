/*
 * Parses JSON text from outside and reads typed fields from it without letting the library's
 * exceptions out. parseJson first scans the raw text for nesting depth, then runs the library
 * parser and turns an exception into one line of text with the place worked out by placeOf. The
 * getters share one lookup, member, and then check the type, so a wrong type reads the same as a
 * missing key.
 */
#include "platform/web/json.h"

#include <algorithm>
#include <limits>

namespace sk::platform {

namespace {

// The byte at which brackets first nest deeper than `limit`, skipping strings; npos when they never
// do. Malformed text is left to the parser to report.
std::size_t tooDeepAt(std::string_view text, int limit) {
  int depth = 0;
  bool inString = false, escaped = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
      // Brackets inside a string are text, so they must not reach the depth count below; for
      // example "[[[" in quotes adds nothing.
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // With a limit of 128, the 129th bracket open at once is the one reported; exactly 128
      // levels pass.
      if (++depth > limit) return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return std::string_view::npos;
}

// "line L, column C" of a byte (0-based), both counted from 1 as editors do.
std::string placeOf(std::string_view text, std::size_t byte) {
  byte = std::min(byte, text.size());
  // The search starts one byte before the target, so a newline at the target itself still belongs
  // to the line it ends.
  const std::size_t lineStart = text.rfind('\n', byte == 0 ? 0 : byte - 1);
  const auto line = 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(byte), '\n');
  const std::size_t column = byte - (lineStart == std::string_view::npos || byte == 0 ? 0 : lineStart + 1) + 1;
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

const Json* member(const Json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

}  // namespace

JsonResult parseJson(std::string_view text) {
  JsonResult result;
  if (const std::size_t at = tooDeepAt(text, kMaxJsonDepth); at != std::string_view::npos) {
    result.error = "invalid JSON at " + placeOf(text, at) + ": nested deeper than " + std::to_string(kMaxJsonDepth);
    return result;
  }
  try {
    result.value = Json::parse(text);
  } catch (const Json::parse_error& e) {
    // One line: where (the library counts the byte from 1), then the library's cause.
    std::string cause = e.what();
    // The library's message opens with its own exception tag and position; what follows the first
    // ": " is the cause, and the position is given again by placeOf.
    const std::size_t colon = cause.find(": ");
    if (colon != std::string::npos) cause = cause.substr(colon + 2);
    std::replace(cause.begin(), cause.end(), '\n', ' ');
    result.value = nullptr;
    result.error = "invalid JSON at " + placeOf(text, e.byte == 0 ? 0 : e.byte - 1) + ": " + cause;
  } catch (const Json::exception& e) {
    result.value = nullptr;
    // Errors that are not syntax errors carry no byte, so no place is given; a number too large
    // for a double, such as 1e999, ends here.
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
  // This test must come before is_number_integer, which is also true for unsigned values.
  // 9223372036854775808 is one above the int64 maximum and would turn negative if it were cast
  // without the check.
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

// The pointer refers into `object`, so it is usable only while that value lives and the member
// stays in place.
const Json* getObject(const Json& object, std::string_view key) {
  const Json* v = member(object, key);
  return v != nullptr && v->is_object() ? v : nullptr;
}

const Json* getArray(const Json& object, std::string_view key) {
  const Json* v = member(object, key);
  return v != nullptr && v->is_array() ? v : nullptr;
}

}  // namespace sk::platform
