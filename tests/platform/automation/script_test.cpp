// Script files as a careless or hostile user writes them: one clear message, never a crash.
#include "platform/automation/script.h"

#include <gtest/gtest.h>

#include <string>

namespace sk::platform {
namespace {

TEST(ScriptFile, DeepNestingAndBadJsonAreOneLineSayingWhere) {
  // The 5000 brackets are balanced and the other keys are well formed, so it is the depth alone
  // that can get this text refused.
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
    // Just the start is compared, which leaves the column number free; the search for a line break
    // after it covers the whole message.
    EXPECT_EQ(error.substr(0, lead.size()), lead) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

TEST(ScriptFile, AScreenSizePastWhatAWindowHoldsIsRefused) {
  // 4294967297 is 2^32 + 1 and would become 1 if cut to 32 bits, so the range has to be checked on
  // the full number. The rest cover a negative side, a zero side and a width just past 16384.
  for (const char* size : {R"("width": 4294967297, "height": 720)", R"("width": 1280, "height": -720)",
                           R"("width": 0, "height": 720)", R"("width": 16385, "height": 720)"}) {
    SCOPED_TRACE(size);
    Script script;
    std::string error;
    EXPECT_FALSE(Script::parse(std::string(R"([{"at": 0, "do": "screen", )") + size + "}]", script, error));
    EXPECT_EQ(error, "step 0 (screen): a value has the wrong type");
  }
  Script script;
  std::string error;
  EXPECT_TRUE(Script::parse(R"([{"at": 0, "do": "screen", "width": 1080, "height": 2400}])", script, error)) << error;
}

}  // namespace
}  // namespace sk::platform
