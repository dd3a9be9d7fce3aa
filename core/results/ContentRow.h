#pragma once
// The rows of the content list beside the result tree (a folder's subfolders
// and files), their date and time texts, and the count line.

#include <cstdint>
#include <optional>
#include <string>

#include "ContentLocator.h"
#include "FolderRecord.h"

namespace dravel::results {

// Calendar fields as stored: a FAT month of 0 stays 0 (shown as "ERR").
struct Timestamp {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// When a file's content was last written, as its file system keeps it: FAT
// the local time of the machine that wrote it, NTFS a UTC time.
struct ModifiedTime {
  Timestamp when;
  bool utc = false;
  std::uint32_t nanoseconds = 0;
};

[[nodiscard]] Timestamp fromFatDateTime(std::uint16_t date, std::uint16_t time);
// 100-ns intervals since 1601-01-01, converted without a time zone (UTC).
[[nodiscard]] Timestamp fromFileTime(std::uint64_t fileTime);
[[nodiscard]] Timestamp todayLocal();
// An NTFS time (100-ns intervals since 1601, UTC); nothing for 0, which no
// file was ever written at.
[[nodiscard]] std::optional<ModifiedTime> modifiedFromFileTime(std::uint64_t fileTime);
// Seconds since 1970 (UTC) and nanoseconds, for the file system here; a FAT
// local time is read in this machine's time zone. Nothing for fields out of
// range (a FAT date of 0, month 13, hour 24 ...).
struct UnixTime {
  std::int64_t seconds = 0;
  std::uint32_t nanoseconds = 0;
};
[[nodiscard]] std::optional<UnixTime> toUnixTime(const ModifiedTime& time);

// "07-MAR-2013" ("ERR" for a month out of range) and "HH:MM:SS".
[[nodiscard]] std::string formatListDate(const Timestamp& t);
[[nodiscard]] std::string formatListTime(const Timestamp& t);
// "07-Mar-2013": the orphan folder's row shows today's date this way.
[[nodiscard]] std::string formatAbbreviatedDate(const Timestamp& t);
// "2013-03-07" and "HH:MM:SS" for the command line.
[[nodiscard]] std::string formatIsoDate(const Timestamp& t);

struct ContentRow {
  bool folder = false;
  std::string name;
  std::string type;            // file type description, or "FOLDER"
  std::uint64_t size = 0;
  Timestamp when;
  bool orphanFolder = false;   // shows today's date in the abbreviated form
  bool deleted = false;
  std::uint64_t id = 0;        // first cluster, MFT record number, or folder SelfId
  std::uint64_t parent = 0;    // the parent id the entry names (a folder row's ParentId, an NTFS file's parent)
  // Where a file row's content lies; nothing for a folder row.
  ContentLocator locator;
  std::string shortName;       // FAT 8.3 name ("_" for a deleted first byte)
  // Given to a saved copy of the file; nothing when the medium does not say.
  std::optional<ModifiedTime> modified;
  NodeId node = kNoNode;       // the folder's tree node
};

// The hidden debug columns, derived from the row's identity: the first
// cluster of a FAT file, the record sector of an NTFS file, a folder's
// SelfId; the parent id of NTFS files and folders; a folder's tree node
// ("0" for NTFS files).
[[nodiscard]] std::uint64_t debugSelf(const ContentRow& row);
[[nodiscard]] std::optional<std::uint64_t> debugParent(const ContentRow& row);
[[nodiscard]] std::optional<std::uint64_t> debugTreeItem(const ContentRow& row);
// The volume a file row's content belongs to (0 for folder rows).
[[nodiscard]] VolumeIndex rowVolume(const ContentRow& row);

[[nodiscard]] std::string rowDateText(const ContentRow& row);
[[nodiscard]] std::string rowTimeText(const ContentRow& row);

[[nodiscard]] std::string countLine(std::uint64_t folders, std::uint64_t files);

}  // namespace dravel::results
