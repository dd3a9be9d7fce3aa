/*
 * Turns FAT and NTFS time stamps into calendar fields, converts those to Unix seconds for saved
 * copies, and formats the list's date and time texts. Fields keep whatever the medium stored, so
 * out-of-range values reach the formatters, which print them, and toUnixTime, which rejects them.
 * The rest derives the hidden debug columns and the volume index from which alternative a row's
 * locator holds.
 */
#include "ContentRow.h"

#include <chrono>
#include <ctime>

#include "common/Text.h"

namespace dravel::results {

namespace {

const char* monthName(int month, bool capitals) {
  static const char* const kUpper[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                       "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  static const char* const kMixed[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // Months outside 1 to 12, such as a FAT month of 0, give "ERR" instead of indexing past the
  // tables.
  if (month < 1 || month > 12) return "ERR";
  return capitals ? kUpper[month - 1] : kMixed[month - 1];
}

}  // namespace

// Bit fields are unpacked without range checks: hour can reach 31, minute 63, second 62. E.g. date
// 0x4267 gives year 1980+33 = 2013, month 3, day 7.
Timestamp fromFatDateTime(std::uint16_t date, std::uint16_t time) {
  Timestamp t;
  t.year = 1980 + (date >> 9);
  t.month = (date >> 5) & 0x0F;
  t.day = date & 0x1F;
  t.hour = time >> 11;
  t.minute = (time >> 5) & 0x3F;
  t.second = (time & 0x1F) * 2;
  return t;
}

Timestamp fromFileTime(std::uint64_t fileTime) {
  // Days from 1601-01-01 to 1970-01-01.
  constexpr std::int64_t kEpochDays = 134774;
  // The 100-ns remainder is dropped. E.g. 116444736000000000 is 11644473600 seconds, exactly
  // 134774 days, so day 0 is 1970-01-01 00:00:00; earlier times give negative days.
  const std::uint64_t seconds = fileTime / 10000000ULL;
  const auto days = static_cast<std::int64_t>(seconds / 86400) - kEpochDays;
  const auto secondOfDay = static_cast<int>(seconds % 86400);
  const std::chrono::year_month_day ymd{std::chrono::sys_days{std::chrono::days{days}}};
  Timestamp t;
  t.year = static_cast<int>(ymd.year());
  t.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  t.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  t.hour = secondOfDay / 3600;
  t.minute = secondOfDay / 60 % 60;
  t.second = secondOfDay % 60;
  return t;
}

Timestamp todayLocal() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return Timestamp{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

std::optional<ModifiedTime> modifiedFromFileTime(std::uint64_t fileTime) {
  if (fileTime == 0) return std::nullopt;
  // The sub-second remainder times 100 is at most 999999900, so it fits and stays below one
  // second.
  return ModifiedTime{fromFileTime(fileTime), true, static_cast<std::uint32_t>(fileTime % 10000000ULL) * 100U};
}

std::optional<UnixTime> toUnixTime(const ModifiedTime& time) {
  const Timestamp& t = time.when;
  // Years a calendar type holds; a huge NTFS time reads as year 60000.
  if (t.year < 1 || t.year > 9999) return std::nullopt;
  // day.ok() rejects impossible dates such as 31 April or 29 February of a common year.
  const std::chrono::year_month_day day{std::chrono::year{t.year}, std::chrono::month{static_cast<unsigned>(t.month)},
                                        std::chrono::day{static_cast<unsigned>(t.day)}};
  if (t.month < 1 || t.month > 12 || t.day < 1 || !day.ok() || t.hour < 0 || t.hour > 23 || t.minute < 0 ||
      t.minute > 59 || t.second < 0 || t.second > 59 || time.nanoseconds >= 1000000000U) {
    return std::nullopt;
  }
  const std::int64_t secondOfDay = t.hour * 3600 + t.minute * 60 + t.second;
  // UTC times are counted straight from the calendar, with no time zone.
  if (time.utc) {
    const auto days = std::chrono::sys_days{day}.time_since_epoch().count();
    return UnixTime{static_cast<std::int64_t>(days) * 86400 + secondOfDay, time.nanoseconds};
  }
  std::tm local{};
  local.tm_year = t.year - 1900;
  local.tm_mon = t.month - 1;
  local.tm_mday = t.day;
  local.tm_hour = t.hour;
  local.tm_min = t.minute;
  local.tm_sec = t.second;
  local.tm_isdst = -1;  // whatever held on that day here
  const std::time_t seconds = std::mktime(&local);
  // -1 is also the true result for the last second of 1969, so on that local date it is kept
  // rather than treated as failure.
  if (seconds == static_cast<std::time_t>(-1) && !(t.year == 1969 && t.month == 12 && t.day == 31)) return std::nullopt;
  return UnixTime{static_cast<std::int64_t>(seconds), time.nanoseconds};
}

std::string formatListDate(const Timestamp& t) {
  return strprintf("%02d-%s-%04d", t.day, monthName(t.month, true), t.year);
}

std::string formatListTime(const Timestamp& t) { return strprintf("%02d:%02d:%02d", t.hour, t.minute, t.second); }

std::string formatAbbreviatedDate(const Timestamp& t) {
  return strprintf("%02d-%s-%04d", t.day, monthName(t.month, false), t.year);
}

std::string formatIsoDate(const Timestamp& t) { return strprintf("%04d-%02d-%02d", t.year, t.month, t.day); }

std::string rowDateText(const ContentRow& row) {
  // An orphan folder row ignores its stored time and shows today's local date.
  return row.orphanFolder ? formatAbbreviatedDate(todayLocal()) : formatListDate(row.when);
}

std::string rowTimeText(const ContentRow& row) { return formatListTime(row.when); }

// Folder rows give their id; a carved file gives its first extent's first sector, or 0 when it has
// no extents.
std::uint64_t debugSelf(const ContentRow& row) {
  if (row.folder) return row.id;
  if (const auto* fat = std::get_if<FatFileLocator>(&row.locator)) return fat->firstCluster;
  if (const auto* ntfs = std::get_if<NtfsFileLocator>(&row.locator)) return ntfs->recordSector;
  if (const auto* extents = std::get_if<ExtentLocator>(&row.locator)) {
    return extents->extents.empty() ? 0 : extents->extents.front().firstSector;
  }
  return row.id;
}

std::optional<std::uint64_t> debugParent(const ContentRow& row) {
  // Only folders and NTFS files name a parent; FAT and carved file rows show nothing.
  if (row.folder || std::holds_alternative<NtfsFileLocator>(row.locator)) return row.parent;
  return std::nullopt;
}

std::optional<std::uint64_t> debugTreeItem(const ContentRow& row) {
  if (row.folder) return row.node;
  if (std::holds_alternative<NtfsFileLocator>(row.locator)) return 0;
  return std::nullopt;
}

// Only FAT and NTFS locators carry a volume; folders, carved files and empty locators give 0.
VolumeIndex rowVolume(const ContentRow& row) {
  if (const auto* fat = std::get_if<FatFileLocator>(&row.locator)) return fat->volume;
  if (const auto* ntfs = std::get_if<NtfsFileLocator>(&row.locator)) return ntfs->volume;
  return 0;
}

std::string countLine(std::uint64_t folders, std::uint64_t files) {
  // The casts make the arguments match %llu whatever type std::uint64_t is.
  return strprintf("%llu Folders, %llu Files", static_cast<unsigned long long>(folders),
                   static_cast<unsigned long long>(files));
}

}  // namespace dravel::results
