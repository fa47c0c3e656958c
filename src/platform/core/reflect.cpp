/*
 * Converts between JSON and the values of fields, action arguments and button bindings. Codec
 * reads are strict: a value of the wrong type or range returns false with a message in err, to
 * which the list and record codecs add the index or field name. Codec writes produce the dump
 * form, with floats going through floatToJson(). The valueTo functions are lenient instead: they
 * convert between the kinds a Value can hold and fall back to zero, false or an empty string.
 */
#include "platform/core/reflect.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include <nlohmann/json.hpp>

namespace sk::platform {

std::string describeObject(const Object* o) {
  if (!o) return {};
  // The prefix tells a template's object from a scene object with the same path.
  if (o->isTemplate()) return "template:" + o->path();
  return o->path();
}

std::string jsonTypeName(const Json& v) {
  // Must come before is_number(), which is true for integers as well.
  if (v.is_number_integer()) return "an integer";
  if (v.is_number()) return "a number";
  if (v.is_string()) return "a string";
  if (v.is_boolean()) return "a boolean";
  if (v.is_null()) return "null";
  if (v.is_array()) return "a list";
  return "an object";
}

Json floatToJson(float f) {
  // JSON has no number for infinity or NaN, and the library would dump them as null, so they are
  // kept as text.
  if (!std::isfinite(f)) return formatFloat(f);
  // Through the shortest text, so that 0.1f dumps as 0.1 rather than 0.10000000149011612.
  return std::strtod(formatFloat(f).c_str(), nullptr);
}

bool jsonIsArray(const Json& v) { return v.is_array(); }
bool jsonIsObject(const Json& v) { return v.is_object(); }
// The pointer leads into v itself and is good only while v lives unchanged.
const std::string* jsonString(const Json& v) { return v.is_string() ? &v.get_ref<const std::string&>() : nullptr; }
std::size_t jsonSize(const Json& v) { return v.size(); }
const Json& jsonAt(const Json& v, std::size_t i) { return v[i]; }
bool jsonForEachMember(const Json& v, const std::function<bool(const std::string&, const Json&)>& visit) {
  // v must be an object, as key() throws for other kinds. The library keeps members sorted by key,
  // so they are visited in that order and not in the file's.
  for (auto it = v.begin(); it != v.end(); ++it)
    if (!visit(it.key(), it.value())) return false;
  return true;
}
void jsonSetArray(Json& out) { out = Json::array(); }
Json& jsonAppend(Json& array) {
  // Adds a null for the caller to fill in. The reference holds only until the next append, which
  // may move the elements.
  array.push_back(nullptr);
  return array.back();
}
void jsonSetObject(Json& out) { out = Json::object(); }
// A missing key is created with a null value, which the caller then fills.
Json& jsonMember(Json& object, const std::string& key) { return object[key]; }
void jsonSetString(Json& out, const std::string& text) { out = text; }
void jsonSetObjectRef(Json& out, const Object* o) { out = o ? Json(describeObject(o)) : Json(nullptr); }

// --- codecs of plain types ---

// A number that a 32-bit float holds (infinite ones only when written so, which JSON cannot), or an
// error: a value past the range would load as infinity without a word.
static bool readFloat(const Json& v, float& out, std::string& err) {
  const double d = v.get<double>();
  // 1e39 is refused, while a tiny 1e-50 passes and becomes 0.
  if (std::isfinite(d) && std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) {
    err = "number out of the 32-bit float range";
    return false;
  }
  out = static_cast<float>(d);
  return true;
}

bool Codec<int>::read(const Json& v, int& out, LoadContext&, std::string& err) {
  // The parser stores integers without a minus sign as unsigned. They are tested first because
  // is_number_integer() is true for them too, and a value above the long long range would turn
  // negative there and could pass the check.
  if (v.is_number_unsigned()) {
    if (v.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
      err = "integer out of range (-2147483648 … 2147483647)";
      return false;
    }
    out = static_cast<int>(v.get<std::uint64_t>());
    return true;
  }
  if (v.is_number_integer()) {
    const long long n = v.get<long long>();
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) {
      err = "integer out of range (-2147483648 … 2147483647)";
      return false;
    }
    out = static_cast<int>(n);
    return true;
  }
  if (v.is_number_float()) {
    const double d = v.get<double>();
    // Whole numbers written as floats are accepted: 1e3 reads as 1000, while 5.5 falls through to
    // the error. The size test keeps the cast within int.
    if (d == std::floor(d) && std::fabs(d) < 2147483648.0) {
      out = static_cast<int>(d);
      return true;
    }
  }
  err = "expected an integer, got " + jsonTypeName(v);
  return false;
}
void Codec<int>::write(int v, Json& out) { out = v; }

bool Codec<float>::read(const Json& v, float& out, LoadContext&, std::string& err) {
  if (v.is_number()) return readFloat(v, out, err);
  err = "expected a number, got " + jsonTypeName(v);
  return false;
}
void Codec<float>::write(float v, Json& out) { out = floatToJson(v); }

bool Codec<bool>::read(const Json& v, bool& out, LoadContext&, std::string& err) {
  if (v.is_boolean()) {
    out = v.get<bool>();
    return true;
  }
  err = "expected true or false, got " + jsonTypeName(v);
  return false;
}
void Codec<bool>::write(bool v, Json& out) { out = v; }

bool Codec<std::string>::read(const Json& v, std::string& out, LoadContext&, std::string& err) {
  if (v.is_string()) {
    out = v.get<std::string>();
    return true;
  }
  err = "expected a string, got " + jsonTypeName(v);
  return false;
}
void Codec<std::string>::write(const std::string& v, Json& out) { out = v; }

template <int N>
bool VecCodec<N>::read(const Json& v, V& out, LoadContext&, std::string& err) {
  if (!v.is_array() || v.size() != N) {
    err = "expected an array of " + std::to_string(N) + " numbers, got " + jsonTypeName(v);
    return false;
  }
  for (int i = 0; i < N; ++i) {
    if (!v[i].is_number()) {
      err = "expected an array of " + std::to_string(N) + " numbers";
      return false;
    }
    // Components go straight into out, so after a failure it may hold some new numbers. The list
    // and record codecs are not affected, as they read into a temporary.
    if (!readFloat(v[i], out[i], err)) return false;
  }
  return true;
}
template <int N>
void VecCodec<N>::write(const V& v, Json& out) {
  out = Json::array();
  for (int i = 0; i < N; ++i) out.push_back(floatToJson(v[i]));
}
// The template bodies are visible only here, so another size needs a line here and a matching
// extern one in the header.
template struct VecCodec<2>;
template struct VecCodec<3>;
template struct VecCodec<4>;

// --- action arguments ---

int valueToInt(const Value& v) {
  if (auto* i = std::get_if<int>(&v)) return *i;
  if (auto* f = std::get_if<float>(&v)) {
    // NaN and both infinities give 0. Finite values round first, 2.5 to 2 and 3.5 to 4, and are
    // then clamped, because casting a double outside the int range is undefined.
    if (!std::isfinite(*f)) return 0;
    const double r = std::nearbyint(static_cast<double>(*f));  // halves to even
    if (r >= 2147483647.0) return 2147483647;
    if (r <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(r);
  }
  if (auto* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
  // Leading digits count and the rest is ignored: "12abc" gives 12, and text without a number
  // gives 0.
  if (auto* s = std::get_if<std::string>(&v)) return static_cast<int>(std::strtol(s->c_str(), nullptr, 10));
  return 0;
}

float valueToFloat(const Value& v) {
  if (auto* f = std::get_if<float>(&v)) return *f;
  if (auto* i = std::get_if<int>(&v)) return static_cast<float>(*i);
  if (auto* b = std::get_if<bool>(&v)) return *b ? 1.0f : 0.0f;
  if (auto* s = std::get_if<std::string>(&v)) return std::strtof(s->c_str(), nullptr);
  return 0;
}

std::string valueToString(const Value& v) {
  if (auto* s = std::get_if<std::string>(&v)) return *s;
  if (auto* i = std::get_if<int>(&v)) return formatInt(*i);
  if (auto* f = std::get_if<float>(&v)) return formatFloat(*f);
  if (auto* b = std::get_if<bool>(&v)) return *b ? "True" : "False";
  return {};
}

bool valueToBool(const Value& v) {
  if (auto* b = std::get_if<bool>(&v)) return *b;
  if (auto* i = std::get_if<int>(&v)) return *i != 0;
  if (auto* f = std::get_if<float>(&v)) return *f != 0;
  // Just these two spellings are true; "1" and "TRUE" are false. "True" is what valueToString()
  // writes.
  if (auto* s = std::get_if<std::string>(&v)) return *s == "true" || *s == "True";
  return false;
}

Value valueFromJson(const Json& v) {
  if (v.is_boolean()) return v.get<bool>();
  // Tested before is_number() so that 3 stays an int and only 3.0 becomes a float. Null, lists and
  // objects end as a default Value.
  if (v.is_number_integer()) return static_cast<int>(v.get<long long>());
  if (v.is_number()) return v.get<float>();
  if (v.is_string()) return v.get<std::string>();
  return {};
}

Json valueToJson(const Value& v) {
  if (auto* b = std::get_if<bool>(&v)) return *b;
  if (auto* i = std::get_if<int>(&v)) return *i;
  if (auto* f = std::get_if<float>(&v)) return floatToJson(*f);
  if (auto* s = std::get_if<std::string>(&v)) return *s;
  return nullptr;
}

bool Codec<Binding>::read(const Json& v, Binding& out, LoadContext& ctx, std::string& err) {
  if (!v.is_object()) {
    err = "a binding is {\"target\", \"component\", \"action\", \"arg\"}";
    return false;
  }
  // Unknown keys are refused, so a misspelt "arg" is reported and not silently dropped.
  for (auto it = v.begin(); it != v.end(); ++it)
    if (it.key() != "target" && it.key() != "component" && it.key() != "action" && it.key() != "arg") {
      err = "unknown key \"" + it.key() + "\" in a binding";
      return false;
    }
  // Filled on the side, so out keeps its old value if a later check fails.
  Binding b;
  // contains() must come first: reading a missing key of a const object is undefined. An err that
  // is still empty means that the resolver gave no message of its own, as when the key is missing.
  if (!v.contains("target") || !ctx.resolveObject(v["target"], b.target, err)) {
    if (err.empty()) err = "a binding needs a target";
    return false;
  }
  // A null target resolves without error to the empty reference, so it needs its own check.
  if (!b.target) {
    err = "a binding needs a target";
    return false;
  }
  if (!v.contains("component") || !v["component"].is_string() || !v.contains("action") ||
      !v["action"].is_string()) {
    err = "a binding needs \"component\" and \"action\" names";
    return false;
  }
  b.component = v["component"].get<std::string>();
  b.action = v["action"].get<std::string>();
  bool found = false;
  // Compares exact class names, so naming a base class does not match. The target must already
  // have its components when the binding is read.
  for (auto& c : b.target->components())
    if (c->classOrNull() && c->classOrNull()->name == b.component) found = true;
  if (!found) {
    err = "object \"" + b.target->path() + "\" has no " + b.component;
    return false;
  }
  if (v.contains("arg")) b.arg = valueFromJson(v["arg"]);
  out = std::move(b);
  return true;
}

void Codec<Binding>::write(const Binding& b, Json& out) {
  Json o = Json::object();
  // A target that is empty is dumped as null, though read() does not accept a binding without one.
  o["target"] = b.target ? Json(describeObject(b.target.get())) : Json(nullptr);
  o["component"] = b.component;
  o["action"] = b.action;
  o["arg"] = valueToJson(b.arg);
  out = std::move(o);
}

}  // namespace sk::platform
