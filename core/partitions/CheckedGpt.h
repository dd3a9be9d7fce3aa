#pragma once
// A disk's GPT read with its checksums: the primary copy (header at sector
// 1) when its header and entry array are intact, else the backup copy
// (header at the disk's last sector), which exists so that a lost primary
// can be replaced. Wiping tools and failed repartitionings usually destroy
// the start of a disk and leave its end alone.

#include <cstdint>
#include <optional>
#include <vector>

#include "ondisk/PartitionTableLayout.h"
#include "storage/SectorSource.h"

namespace dravel::partitions {

enum class GptCopy { Primary, Backup };

struct CheckedGpt {
  GptCopy copy = GptCopy::Primary;
  std::vector<ondisk::GptEntry> entries;  // every entry of the array, empty ones included, in order
};

// nullopt when neither copy has a valid header (CRC, own location, sizes)
// over a valid entry array (CRC).
[[nodiscard]] std::optional<CheckedGpt> readCheckedGpt(storage::SectorSource& source, std::uint64_t mediumSectors);

}  // namespace dravel::partitions
