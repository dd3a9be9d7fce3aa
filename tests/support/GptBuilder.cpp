/*
 * Builds one GPT copy in memory and places it on a sparse disk. The constructor fills the 92-byte
 * header for a 128-entry array, `entry` writes partition entries, `seal` stores both CRCs, and
 * `writeTo` copies the header and entries to their sectors. Any header or entry change made after
 * `seal` leaves the stored CRCs stale unless `seal` runs again.
 */
#include "GptBuilder.h"

#include <cstring>

#include "common/Crc32.h"

namespace dravel::test {

namespace {

void put(std::span<std::byte> bytes, std::size_t offset, std::uint64_t value, int width) {
  for (int i = 0; i < width; ++i) bytes[offset + static_cast<std::size_t>(i)] = static_cast<std::byte>(value >> (8 * i));
}

}  // namespace

GptBuilder::GptBuilder(std::uint64_t diskSectors, std::uint64_t headerLba)
    : entries(std::size_t{kEntries} * ondisk::kGptEntrySize), m_headerLba(headerLba) {
  // The alternate-header and entry-array LBAs depend on which copy this is. For a 1000-sector
  // backup, the header is at 999 and points back to 1, and its entries sit at 967, filling the 32
  // sectors before it (128 × 128 bytes).
  const bool primary = headerLba == 1;
  std::memcpy(header.data(), "EFI PART", 8);
  setHeader32(0x08, 0x00010000);
  setHeader32(0x0C, 92);
  setHeader64(0x18, headerLba);
  setHeader64(0x20, primary ? diskSectors - 1 : 1);
  setHeader64(0x28, 34);
  setHeader64(0x30, diskSectors - 34);
  header[0x38] = std::byte{0x5D};  // a disk GUID that is not zero
  setHeader64(0x48, primary ? 2 : diskSectors - 33);
  setHeader32(0x50, kEntries);
  setHeader32(0x54, ondisk::kGptEntrySize);
}

void GptBuilder::entry(int index, const ondisk::Guid& type, std::uint64_t firstLba, std::uint64_t lastLba) {
  const auto e = std::span(entries).subspan(static_cast<std::size_t>(index) * ondisk::kGptEntrySize);
  for (std::size_t i = 0; i < 16; ++i) e[i] = static_cast<std::byte>(type.bytes[i]);
  // Makes the unique partition GUID at offset 16 nonzero.
  e[16] = std::byte{0xA5};
  put(e, 32, firstLba, 8);
  put(e, 40, lastLba, 8);
}

void GptBuilder::setHeader32(std::size_t offset, std::uint32_t value) { put(header, offset, value, 4); }
void GptBuilder::setHeader64(std::size_t offset, std::uint64_t value) { put(header, offset, value, 8); }

// The entry CRC goes first because it lies inside the header that the second CRC covers. The
// header CRC field is zeroed before its own CRC is taken.
void GptBuilder::seal() {
  setHeader32(0x58, crc32(entries));
  setHeader32(0x10, 0);
  setHeader32(0x10, crc32(std::span(header).first(92)));
}

// Reads the entry LBA back from the header, so an override through `setHeader64(0x48, …)` also
// moves where `writeTo` puts the entries.
std::uint64_t GptBuilder::entriesLba() const {
  std::uint64_t lba = 0;
  for (int i = 0; i < 8; ++i) lba |= static_cast<std::uint64_t>(header[0x48 + static_cast<std::size_t>(i)]) << (8 * i);
  return lba;
}

void GptBuilder::writeTo(storage::SparseSectorSource& disk) const {
  disk.write(m_headerLba, header);
  disk.write(entriesLba(), entries);
}

}  // namespace dravel::test
