/*
 * Reads one GPT copy from its header sector: the header is read and probed, the entry array it
 * names is read and checked, and each entry slot is parsed. readCheckedGpt tries the primary
 * header at sector 1 first and falls back to the header in the medium's last sector.
 */
#include "CheckedGpt.h"

#include "ondisk/BootProbes.h"

namespace dravel::partitions {

using namespace dravel::ondisk;

namespace {

std::optional<std::vector<GptEntry>> readCopy(storage::SectorSource& source, std::uint64_t headerLba,
                                              std::uint64_t mediumSectors) {
  const auto sector = storage::readSector(source, headerLba);
  if (!sector) return std::nullopt;
  const auto header = probeGptHeader(ByteView(*sector), headerLba, mediumSectors);
  if (!header) return std::nullopt;
  // The probe bounds the array to 1 MiB on the disk.
  const auto count = static_cast<std::uint32_t>(header->entriesSectors());
  std::vector<std::byte> array(static_cast<std::size_t>(count) * kSectorSize);
  if (!source.read(header->entriesLba, count, array)) return std::nullopt;
  const ByteView all(array);
  // A truthy result from checkGptEntries means the array failed its check, so the whole copy is
  // refused.
  if (checkGptEntries(all, *header)) return std::nullopt;
  std::vector<GptEntry> entries;
  for (std::uint32_t i = 0; i < header->entryCount; ++i) {
    // Slots lie entrySize bytes apart, and each is cut to kGptEntrySize bytes; a slot that would
    // run past the read array ends the loop.
    const auto raw = all.sub(static_cast<std::size_t>(i) * header->entrySize, kGptEntrySize);
    if (!raw) break;
    // An entry that parseGptEntry rejects is left out of the result.
    if (auto entry = parseGptEntry(*raw)) entries.push_back(*entry);
  }
  return entries;
}

}  // namespace

std::optional<CheckedGpt> readCheckedGpt(storage::SectorSource& source, std::uint64_t mediumSectors) {
  constexpr std::uint64_t kPrimaryHeader = 1;
  // With two sectors or fewer, the backup header at mediumSectors - 1 would be sector 1 again or,
  // for 0, would wrap around.
  if (mediumSectors <= kPrimaryHeader + 1) return std::nullopt;
  if (auto entries = readCopy(source, kPrimaryHeader, mediumSectors)) {
    return CheckedGpt{GptCopy::Primary, std::move(*entries)};
  }
  if (auto entries = readCopy(source, mediumSectors - 1, mediumSectors)) {
    return CheckedGpt{GptCopy::Backup, std::move(*entries)};
  }
  return std::nullopt;
}

}  // namespace dravel::partitions
