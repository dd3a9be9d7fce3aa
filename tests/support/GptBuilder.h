#pragma once
// One copy of a GPT (header and entry array) with its CRCs, as sfdisk writes
// it: the primary (header at sector 1, entries from 2) or the backup (header
// at the last sector, entries in the 32 sectors before it).

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ondisk/PartitionTableLayout.h"
#include "storage/SectorSource.h"

namespace dravel::test {

class GptBuilder {
 public:
  static constexpr std::uint32_t kEntries = 128;

  // `headerLba` 1 for the primary, diskSectors − 1 for the backup.
  GptBuilder(std::uint64_t diskSectors, std::uint64_t headerLba);

  void entry(int index, const ondisk::Guid& type, std::uint64_t firstLba, std::uint64_t lastLba);
  void setHeader32(std::size_t offset, std::uint32_t value);
  void setHeader64(std::size_t offset, std::uint64_t value);
  // Computes the entry array's CRC, then the header's.
  void seal();
  [[nodiscard]] std::uint64_t entriesLba() const;
  // The header and the entries at their sectors.
  void writeTo(storage::SparseSectorSource& disk) const;

  std::array<std::byte, 512> header{};
  std::vector<std::byte> entries;

 private:
  std::uint64_t m_headerLba;
};

}  // namespace dravel::test
