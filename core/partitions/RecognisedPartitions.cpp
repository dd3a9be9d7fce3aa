/*
 * Keeps found rows in the order they were appended and looks them up by volume path with linear
 * scans. Each row's number is one more than the count of rows the list already holds for that
 * path. The item text turns a row's sector span into whole MiB.
 */
#include "RecognisedPartitions.h"

#include "common/Text.h"

namespace dravel::partitions {

std::vector<KnownPartition> RecognisedPartitions::knownOn(std::string_view volumePath) const {
  std::vector<KnownPartition> known;
  for (const auto& row : m_rows) {
    if (row.volumePath == volumePath) known.push_back({row.kind(), row.found.firstSector, row.found.endSector});
  }
  return known;
}

const RecognisedPartition& RecognisedPartitions::append(const std::string& volumePath, const VolumeBootSector& found,
                                                        int diskNumber, std::uint64_t volumeFirstOnDisk) {
  int count = 0;
  // The number is a count, so a volume's first find is 1 and its third is 3; nothing shown removes
  // rows, so a volume's numbers do not repeat.
  for (const auto& row : m_rows) count += row.volumePath == volumePath ? 1 : 0;
  m_rows.push_back(RecognisedPartition{volumePath, count + 1, found, diskNumber, volumeFirstOnDisk});
  // The returned reference points into m_rows; a later append may reallocate the vector and leave
  // it dangling.
  return m_rows.back();
}

const RecognisedPartition* RecognisedPartitions::find(std::string_view volumePath, int number) const {
  for (const auto& row : m_rows) {
    if (row.volumePath == volumePath && row.number == number) return &row;
  }
  return nullptr;
}

std::string recognisedItemText(const RecognisedPartition& row) {
  const std::uint64_t sectors = row.found.endSector - row.found.firstSector;
  // The shift truncates: with 512-byte sectors, 30000 sectors are 15360000 bytes, which gives 14
  // MB.
  const auto megabytes = static_cast<unsigned long long>(sectors * kSectorSize >> 20);
  return strprintf("Recognised%d - %llu MB - %s", row.number, megabytes,
                   std::string(fileSystemName(row.kind())).c_str());
}

}  // namespace dravel::partitions
