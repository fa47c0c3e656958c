// The one argument a timed action, message or button binding may carry.
#pragma once

#include <string>
#include <variant>

namespace sk::platform {

using Value = std::variant<std::monostate, int, float, std::string, bool>;

}  // namespace sk::platform
