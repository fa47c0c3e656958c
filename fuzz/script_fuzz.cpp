// Script files for `sim`: any text is a script or one message, never a crash.
#include <cstdint>
#include <string>

#include "platform/automation/script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  sk::platform::Script script;
  std::string error;
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (!sk::platform::Script::parse(text, script, error) && (error.empty() || error.find('\n') != std::string::npos))
    __builtin_trap();  // a refusal is exactly one line
  return 0;
}
