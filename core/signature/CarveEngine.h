#pragma once
// The carving engine: files found by their headers, sector by sector, with
// no file system, and written below a destination as they are found.
//
// A pass reads the range in 256 KiB blocks (the block that holds the last
// sector is read whole). At every sector position the loaded records are
// matched (SignatureIndex); each hit opens a pending file that takes the
// bytes from its sector on. A pending file ends at the next hit, at the
// first block end at which the bytes it counted there pass its maximum size,
// at the end of the range, or at Stop; it holds at most its maximum size.
// With `trim` a file also ends where its format says it ends (EndFinder),
// and a header that lies inside a pending file's structure (an Exif
// thumbnail) does not end it. Each finished file is written through a
// temporary file that gets its name only when whole.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CarveLayout.h"
#include "EndFinder.h"
#include "SignatureDatabase.h"
#include "common/ScanContext.h"
#include "storage/SectorSource.h"

namespace dravel::signature {

// How found files are numbered. Per type (Signature and Video Search):
// "JPG00003.JPG", the number of each type going on from one pass to the
// next. In sequence (Photo Search): every hit of a pass takes the next
// number after the pass's prefix: "GNDR00001.JPG", "GNDR00002.PNG", then
// "THDR00001.JPG" in the Thorough pass.
struct NamingScheme {
  bool perType = true;
  std::string generalPrefix = "GNDR";
  std::string thoroughPrefix = "THDR";
};

struct CarveSettings {
  std::string searchName = "Signature";  // "Signature", "Video", "Photo": the search's folder
  NamingScheme naming;
  bool trim = false;
  // The Photo Search reads its whole range even when a pass has no records.
  bool readWithoutRecords = false;
  // Each file's bytes are also kept in memory, one buffer per pending file
  // (at most its maximum size), and handed over with it: the Photo Search
  // makes its thumbnails from them without reading anything back.
  bool keepBytes = false;
};

// The Photo Search: "Photo Search" folders, one running number per pass over
// every type (GNDR00001.JPG, GNDR00002.PNG, THDR00001.CR2), and the whole
// range read even by a pass without records.
[[nodiscard]] CarveSettings photoSearchSettings();

struct CarvedFile {
  CarvePass pass = CarvePass::General;
  std::string extension;     // without its dot: "JPG"
  std::string description;   // of the record that found it
  std::string headerHex;     // the record's header and offset: which record it was
  std::int32_t headerOffset = 1;
  std::string name;          // as the naming gives it: "JPG00001.JPG"
  std::uint64_t number = 0;  // the number in the name
  std::uint32_t hitNumber = 0;  // 0 for the first hit at its sector, then 1, 2...
  std::uint64_t firstSector = 0;
  std::uint64_t length = 0;  // bytes written
  // Below the destination, '/'-separated; the file name may differ from
  // `name` when a file of that name was there already ("JPG00001-2.JPG").
  std::string relativePath;
  std::filesystem::path savedPath;
  Verdict verdict = Verdict::Unchecked;
  // The `length` bytes written, when the settings keep them (else null);
  // shared so that an observer hands them on without a copy.
  std::shared_ptr<const std::vector<std::byte>> bytes;
};

enum class DeviceAnswer : std::uint8_t { Retry, Cancel };

// What the window or the command line is told; called on the scanning thread.
class CarveObserver {
 public:
  virtual ~CarveObserver() = default;
  virtual void passStarted(CarvePass /*pass*/, std::uint64_t /*firstSector*/, std::uint64_t /*lastSector*/) {}
  // A file was finished and written.
  virtual void fileCarved(const CarvedFile& file) = 0;
  // The device did not open, or went away while it was read. Retry opens it
  // again and reads the same block once more (zeros if that fails too).
  virtual DeviceAnswer deviceUnavailable(std::uint64_t /*sector*/) { return DeviceAnswer::Cancel; }
};

// Opens the scanned device read-only; nullptr when it does not open.
using SourceOpener = std::function<std::unique_ptr<storage::SectorSource>()>;
// An opener for a device path (OpenDeviceSource).
[[nodiscard]] SourceOpener deviceOpener(std::string devicePath);
// An opener that lends `source`, which must outlive the scan (tests, fuzzers).
[[nodiscard]] SourceOpener borrowedOpener(storage::SectorSource& source);

struct CarveRequest {
  SourceOpener open;
  std::uint64_t firstSector = 0;
  std::uint64_t lastSector = 0;  // inclusive
  std::filesystem::path destination;  // an existing folder, not on the scanned medium
  CarveSettings settings;
};

// The numbering that goes on from one pass to the next.
struct CarveNumbering {
  std::map<std::string, std::uint64_t> lastByType;  // per type: the newest number given
  std::uint64_t sequence = 0;                       // in sequence: this pass's newest number
};

struct CarveOutcome {
  ScanEnd end = ScanEnd::Completed;  // Completed, Stopped (Stop, or a failed write), DeviceUnavailable
  std::optional<int> destinationError;  // errno of the write that ended the scan (ENOSPC: full)
  std::uint64_t generalFiles = 0;
  std::uint64_t thoroughFiles = 0;
  ScanCounters counters;
};

// One pass over the request's range with `records`.
CarveOutcome carvePass(const CarveRequest& request, const RecordList& records, CarvePass pass,
                       CarveNumbering& numbering, CarveObserver& observer, ScanContext& context);

// The General pass, then, unless it was stopped, the Thorough pass with the
// records `thorough` gives (not called when null; a pass with no records is
// skipped unless the settings read without records). The numbering goes on
// across the two.
CarveOutcome carveSearch(const CarveRequest& request, const RecordList& general,
                         const std::function<RecordList()>& thorough, CarveObserver& observer,
                         ScanContext& context);

}  // namespace dravel::signature
