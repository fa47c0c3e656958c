// Script files as a careless or hostile user writes them: one clear message, never a crash.
#include "platform/automation/script.h"

#include <gtest/gtest.h>

#include <string>

namespace sk::platform {
namespace {

TEST(ScriptFile, DeepNestingAndBadJsonAreOneLineSayingWhere) {
  const std::string deepArg = R"([{"at": 0, "do": "call", "path": "A", "component": "B", "action": "C", "arg": )" +
                              std::string(5000, '[') + std::string(5000, ']') + "}]";
  const std::pair<std::string, std::string> cases[] = {
      {deepArg, "invalid JSON at line 1, column "},
      {"[\n  {\"at\": 1,, \"do\": \"press\"}\n]", "invalid JSON at line 2, column "},
  };
  for (const auto& [text, lead] : cases) {
    SCOPED_TRACE(text.substr(0, 60));
    Script script;
    std::string error;
    EXPECT_FALSE(Script::parse(text, script, error));
    EXPECT_EQ(error.substr(0, lead.size()), lead) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace sk::platform
