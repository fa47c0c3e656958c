// Enumerations that scene files and dumps name by text ("Radial360", "Sphere").
//
// A class declares the names once, in enumerator order:
//
//   template <> struct EnumNames<FillMethod> {
//     static constexpr std::array<std::string_view, 4> names{"None", "Horizontal", "Vertical", "Radial360"};
//   };
//
// A file that gives any other name is refused, with the list of names in the message.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/core/reflect.h"

namespace sk::platform {

template <class E>
struct EnumNames;

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires {
  EnumNames<E>::names;
};

template <NamedEnum E>
std::string_view enumName(E e) {
  const auto i = static_cast<std::size_t>(e);
  return i < EnumNames<E>::names.size() ? EnumNames<E>::names[i] : std::string_view("?");
}

// False when the text names no enumerator.
template <NamedEnum E>
bool enumFromName(std::string_view text, E& out) {
  const auto& names = EnumNames<E>::names;
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == text) {
      out = static_cast<E>(i);
      return true;
    }
  return false;
}

template <NamedEnum E>
struct Codec<E> {
  static bool read(const Json& v, E& out, LoadContext&, std::string& err) {
    const std::string* text = jsonString(v);
    if (text && enumFromName(*text, out)) return true;
    err = "expected one of";
    for (std::string_view n : EnumNames<E>::names) err += std::string(" \"") + std::string(n) + "\"";
    err += ", got " + (text ? "\"" + *text + "\"" : jsonTypeName(v));
    return false;
  }
  static void write(E e, Json& out) { jsonSetString(out, std::string(enumName(e))); }
};

}  // namespace sk::platform
