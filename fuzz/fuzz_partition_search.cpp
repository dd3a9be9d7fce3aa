// The input is a whole small disk whose table may be anything. The partition
// search (a GPT's copies, every boundary, the boot-sector probes) and the
// logical-drive search run over it; neither may read out of bounds, loop or
// crash, and every find must lie where the search looked.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "partitions/PartitionSearch.h"
#include "partitions/VolumeBootSearch.h"
#include "storage/SectorSource.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dravel;
  std::vector<std::byte> bytes(size);
  if (size != 0) std::memcpy(bytes.data(), data, size);
  storage::MemorySectorSource disk(bytes);
  const std::uint64_t sectors = disk.sectorCount();

  // Small cylinders, so that a 64 KiB input has several of each boundary.
  const partitions::PartitionSearchTarget target{disk, sectors, partitions::DiskGeometry{sectors / 126, 2, 63}, {}};
  ScanContext context;
  for (const auto& found : partitions::searchPartitions(target, context).found) {
    if (found.firstSector >= sectors || found.endSector < found.firstSector) std::abort();
  }
  ScanContext volumeContext;
  const auto volume = partitions::searchVolumeBootSectors(disk, sectors, {}, volumeContext);
  for (const auto& found : volume.found) {
    if (found.firstSector >= sectors || found.endSector > sectors || found.endSector <= found.firstSector) std::abort();
  }
  return 0;
}
