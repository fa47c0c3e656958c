// Clock texts as `--clock` takes them: any text parses or is refused; what parses formats back to a
// text that parses to the same moment and offset.
#include <cstdint>
#include <string>

#include "platform/core/clock.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace sk::platform;
  const std::string text(reinterpret_cast<const char*>(data), size);
  ClockReading first;
  if (!parseIsoClock(text, first)) return 0;
  ClockReading again;
  if (!parseIsoClock(formatIsoClock(first), again)) __builtin_trap();
  if (again.utc != first.utc || again.offsetMinutes != first.offsetMinutes) __builtin_trap();
  return 0;
}
