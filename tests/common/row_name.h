// Names for the rows of a table of cases, so that ctest lists stable names `ctest -R` can pick.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace sk::test {

// The words of a text joined in CamelCase, other characters dropped: "timed, combo" -> "TimedCombo",
// "--size 800x600" -> "Size800x600".
std::string camelName(std::string_view text);

// A whole number as a name may hold it: "Minus3" for -3.
std::string numberName(int n);

// The row's `name` in CamelCase, else "Row<index>".
struct RowName {
  template <class P>
  std::string operator()(const ::testing::TestParamInfo<P>& info) const {
    if constexpr (requires { std::string_view(info.param.name); }) {
      std::string n = camelName(info.param.name);
      if (!n.empty()) return n;
    }
    return "Row" + std::to_string(info.index);
  }
};

}  // namespace sk::test
