// World-clock texts read in every time zone, and the round-trip texts the timers store.
#include "rewards/moment.h"

#include <gtest/gtest.h>

#include "common/row_name.h"

#include <cstdlib>
#include <ctime>
#include <date/date.h>

namespace sk::rewards {
namespace {

using namespace std::chrono;

// Sets the process's time zone for one test and puts the old one back.
class ZoneGuard {
 public:
  explicit ZoneGuard(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    had_ = std::getenv("TZ") != nullptr;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ZoneGuard() {
    if (had_) setenv("TZ", old_.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

 private:
  std::string old_;
  bool had_ = false;
};

Instant utcOf(const char* text) {
  std::istringstream in(text);
  date::sys_seconds t;
  in >> date::parse("%FT%TZ", t);
  EXPECT_FALSE(in.fail()) << text;
  return Instant(t);
}

const OffsetAt kDevice = [](system_clock::time_point t) { return platform::localOffsetMinutes(t); };

struct ZoneCase {
  const char* name;
  const char* zone;
  const char* answer;     // the world clock's currentDateTime
  const char* utc;        // the instant it names
  int offsetMinutes;      // the device's offset at that instant
  const char* roundTrip;  // the stored text of that moment
};

class WorldClockText : public ::testing::TestWithParam<ZoneCase> {};

TEST_P(WorldClockText, ReadsTheInstantAndShowsItInDeviceLocalTime) {
  const ZoneCase& c = GetParam();
  ZoneGuard zone(c.zone);
  std::string error;
  const auto m = parseExact(c.answer, "yyyy-MM-dd'T'HH:mmzzz", kDevice, error);
  ASSERT_TRUE(m) << error;
  EXPECT_EQ(m->utc, utcOf(c.utc));
  EXPECT_EQ(m->offsetMinutes, c.offsetMinutes);
  EXPECT_EQ(formatRoundTrip(*m), c.roundTrip);
  const auto back = parseRoundTrip(c.roundTrip);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, *m);
}

INSTANTIATE_TEST_SUITE_P(
    Zones, WorldClockText,
    ::testing::Values(
        ZoneCase{"Utc", "UTC", "2026-12-23T10:00+01:00", "2026-12-23T09:00:00Z", 0,
                 "2026-12-23T09:00:00.0000000+00:00"},
        ZoneCase{"PlusFiveThirty", "Asia/Kolkata", "2026-12-23T10:00+01:00", "2026-12-23T09:00:00Z", 330,
                 "2026-12-23T14:30:00.0000000+05:30"},
        ZoneCase{"MinusEight", "America/Los_Angeles", "2026-12-23T10:00+01:00", "2026-12-23T09:00:00Z", -480,
                 "2026-12-23T01:00:00.0000000-08:00"},
        ZoneCase{"EasternAnswerInUtc", "UTC", "2026-12-23T04:00-05:00", "2026-12-23T09:00:00Z", 0,
                 "2026-12-23T09:00:00.0000000+00:00"},
        // Daylight saving time starts at 10:00 UTC on 8 March 2026 in Los Angeles.
        ZoneCase{"DstDayBeforeTheChange", "America/Los_Angeles", "2026-03-08T09:59+00:00", "2026-03-08T09:59:00Z",
                 -480, "2026-03-08T01:59:00.0000000-08:00"},
        ZoneCase{"DstDayAfterTheChange", "America/Los_Angeles", "2026-03-08T10:00+00:00", "2026-03-08T10:00:00Z",
                 -420, "2026-03-08T03:00:00.0000000-07:00"}),
    test::RowName{});

TEST(WorldClockText, ATextOffTheFormatIsRefusedWithAClearError) {
  ZoneGuard zone("UTC");
  const char* bad[] = {
      "2026-12-23T10:00",          // no offset
      "2026-12-23 10:00+01:00",    // a blank for the T
      "2026-12-23T10:00:00+01:00", // seconds the format lacks
      "2026-13-23T10:00+01:00",    // month 13
      "2026-02-30T10:00+01:00",    // no such day
      "2026-12-23T10:00+01:00x",   // trailing text
      "26-12-23T10:00+01:00",      // a short year
      "2026-12-23T10:00+1:000",    // an offset of the wrong shape
      "2026-12-23T10:00-99:99",    // an offset past any zone's, of the right shape
      "",
  };
  for (const char* text : bad) {
    std::string error;
    EXPECT_FALSE(parseExact(text, "yyyy-MM-dd'T'HH:mmzzz", kDevice, error)) << text;
    EXPECT_NE(error.find("does not match the format"), std::string::npos) << text << ": " << error;
  }
  std::string error;
  EXPECT_FALSE(parseExact("2026", "yyyy QQ", kDevice, error));
  EXPECT_NE(error.find("unsupported pattern"), std::string::npos) << error;
}

TEST(RoundTripText, ReadsStoredTextsAndRefusesOthers) {
  const auto z = parseRoundTrip("2026-12-23T09:00:00.1234567Z");
  ASSERT_TRUE(z);
  EXPECT_EQ(z->utc, utcOf("2026-12-23T09:00:00Z") + Ticks(1234567));
  // A year far outside the system clock's range still reads (and compares) safely.
  const auto early = parseRoundTrip("0001-01-01T00:00:00.0000000+00:00");
  ASSERT_TRUE(early);
  EXPECT_LT(early->utc, z->utc);
  for (const char* bad : {"", "yesterday", "2026-12-23T09:00:00.0000000", "2026-12-23T09:00:00.0000000+01:00 ",
                          "2026-12-23T09:00:00.+01:00", "2026-12-23T09:00:00.12345678+01:00",
                          "2026-12-23T09:00:00-2147483648", "2026-12-23T09:00:00.0000000+1:00"})
    EXPECT_FALSE(parseRoundTrip(bad)) << bad;
}

TEST(FormattedTime, ShowsTheHoursComponentMinutesAndSeconds) {
  EXPECT_EQ(formatSpan(86400 + 2 * 3600 + 3 * 60 + 4), "02:03:04");
  EXPECT_EQ(formatSpan(5), "00:00:05");
  EXPECT_EQ(formatSpan(59.99), "00:00:59");
  EXPECT_EQ(formatSpan(0), "00:00:00");
}

}  // namespace
}  // namespace sk::rewards
