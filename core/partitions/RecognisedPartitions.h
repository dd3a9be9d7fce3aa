#pragma once
// The Deep Search window's list of partitions found inside logical drives:
// appended to by each logical-drive search, never emptied by it, read by the
// Deep Search start of a "Recognised" selection. Rows are keyed by the
// volume's device path and numbered per volume from 1 ("Recognised1").

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "PartitionSearch.h"
#include "VolumeBootSearch.h"

namespace dravel::partitions {

struct RecognisedPartition {
  std::string volumePath;  // "\\.\E:"
  int number = 0;          // 1, 2, ... among the volume's rows
  VolumeBootSector found;  // sectors on the volume, the boot sector's facts
  // Where the volume lies: the physical scan of the recognised partition
  // starts at volumeFirstOnDisk + found.firstSector on disk `diskNumber`.
  int diskNumber = -1;
  std::uint64_t volumeFirstOnDisk = 0;

  [[nodiscard]] FileSystemKind kind() const { return found.boot.kind; }
  [[nodiscard]] std::uint64_t diskFirstSector() const { return volumeFirstOnDisk + found.firstSector; }
  [[nodiscard]] std::uint64_t diskEndSector() const { return volumeFirstOnDisk + found.endSector; }
};

class RecognisedPartitions {
 public:
  [[nodiscard]] const std::vector<RecognisedPartition>& rows() const { return m_rows; }
  // The volume's rows as known partitions (volume sectors), for the next search.
  [[nodiscard]] std::vector<KnownPartition> knownOn(std::string_view volumePath) const;
  // Appends a find of `volumePath` with the volume's next number.
  const RecognisedPartition& append(const std::string& volumePath, const VolumeBootSector& found, int diskNumber,
                                    std::uint64_t volumeFirstOnDisk);
  [[nodiscard]] const RecognisedPartition* find(std::string_view volumePath, int number) const;

 private:
  std::vector<RecognisedPartition> m_rows;
};

// "Recognised2 - 15 MB - NTFS": the number, the size in whole MiB and the file system.
[[nodiscard]] std::string recognisedItemText(const RecognisedPartition& row);

}  // namespace dravel::partitions
