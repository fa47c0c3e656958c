/*
 * Turns text and whole numbers into name parts made of ASCII letters and digits alone.
 */
#include "common/row_name.h"

#include <cctype>

namespace sk::test {

std::string camelName(std::string_view text) {
  std::string out;
  bool wordStart = true;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 128 && std::isalnum(c)) {
      out += wordStart ? static_cast<char>(std::toupper(c)) : ch;
      wordStart = false;
    } else {
      wordStart = true;
    }
  }
  return out;
}

// Widening before the minus keeps INT_MIN from overflowing where long is wider than int.
std::string numberName(int n) { return n < 0 ? "Minus" + std::to_string(-static_cast<long>(n)) : std::to_string(n); }

}  // namespace sk::test
