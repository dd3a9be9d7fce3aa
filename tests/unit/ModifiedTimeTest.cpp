// The modification time a saved file is given: a FAT time is the local time
// of the machine that wrote it, read in this machine's zone; an NTFS time is
// UTC with its fraction; fields no calendar has give no time at all.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "results/ContentRow.h"

namespace dravel::results {
namespace {

// A fixed zone for the test (three hours east of UTC, no summer time); the
// process's zone comes back afterwards.
class ScopedZone {
 public:
  explicit ScopedZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) m_old = old;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~ScopedZone() {
    if (m_old) {
      ::setenv("TZ", m_old->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }
  ScopedZone(const ScopedZone&) = delete;
  ScopedZone& operator=(const ScopedZone&) = delete;

 private:
  std::optional<std::string> m_old;
};

struct TimeCase {
  const char* name;
  ModifiedTime time;
  std::optional<std::int64_t> seconds;
};
void PrintTo(const TimeCase& c, std::ostream* os) { *os << c.name; }

class ToUnixTime : public ::testing::TestWithParam<TimeCase> {};

TEST_P(ToUnixTime, ReadsTheFieldsInTheirZone) {
  const ScopedZone zone("XYZ-3");
  const auto unix = toUnixTime(GetParam().time);
  ASSERT_EQ(unix.has_value(), GetParam().seconds.has_value());
  if (unix) {
    EXPECT_EQ(unix->seconds, *GetParam().seconds);
    EXPECT_EQ(unix->nanoseconds, GetParam().time.nanoseconds);
  }
}

// 2020-01-02 03:04:05 UTC is 1577934245.
INSTANTIATE_TEST_SUITE_P(
    Fields, ToUnixTime,
    ::testing::Values(TimeCase{"Utc", {{2020, 1, 2, 3, 4, 5}, true, 123456700}, 1577934245},
                      TimeCase{"LocalIsThreeHoursAhead", {{2020, 1, 2, 6, 4, 5}, false, 0}, 1577934245},
                      TimeCase{"LeapDay", {{2024, 2, 29, 0, 0, 0}, true, 0}, 1709164800},
                      TimeCase{"FatDateZeroHasMonthZero", {fromFatDateTime(0, 0), false, 0}, std::nullopt},
                      TimeCase{"NoSuchDay", {{2023, 2, 30, 0, 0, 0}, false, 0}, std::nullopt},
                      TimeCase{"Hour24", {{2023, 5, 1, 24, 0, 0}, true, 0}, std::nullopt},
                      TimeCase{"Minute60", {{2023, 5, 1, 0, 60, 0}, false, 0}, std::nullopt},
                      TimeCase{"FatSeconds62", {{2023, 5, 1, 0, 0, 62}, false, 0}, std::nullopt},
                      TimeCase{"LargestNtfsTime", *modifiedFromFileTime(UINT64_MAX), std::nullopt}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(ModifiedFromFileTime, KeepsTheFractionAndRefusesZero) {
  // 2020-01-02 03:04:05.1234567 UTC.
  const auto time = modifiedFromFileTime(132224078451234567ULL);
  ASSERT_TRUE(time);
  EXPECT_TRUE(time->utc);
  EXPECT_EQ(time->nanoseconds, 123456700U);
  EXPECT_EQ(formatIsoDate(time->when), "2020-01-02");
  EXPECT_EQ(formatListTime(time->when), "03:04:05");
  EXPECT_FALSE(modifiedFromFileTime(0));
}

}  // namespace
}  // namespace dravel::results
