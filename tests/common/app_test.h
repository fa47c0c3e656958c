// A test on a fresh app (makeApp) at the fixed frame time, with the helpers most fixtures use.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "common/fixtures.h"

namespace sk::test {

class AppTest : public ::testing::Test {
 protected:
  void seconds(float s) { runSeconds(*app, s); }
  int get(std::string_view key) { return storedInt(*app, key); }
  void set(std::string_view key, int value) { storeInt(*app, key, value); }
  std::size_t copiesOf(const std::string& templateName) const { return countCopies(*app, templateName); }
  std::size_t logCount(std::string_view line) const { return test::logCount(*app, line); }

  std::unique_ptr<App> app = makeApp();
};

}  // namespace sk::test
