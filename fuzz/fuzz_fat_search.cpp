// A FAT16 or FAT32 Basic Search end to end over a 2 MiB disk: a sound boot
// sector, and the FATs, the root directory and the data area from the
// fuzzer. Looping and endless chains, hostile entries, directories that
// name each other and absurd sizes must give fewer results in bounded time,
// never an out-of-bounds read.

#include "FuzzEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dravel;
  if (size < 1) return 0;
  // The last byte chooses the kind and the cluster size, so that a seed cut
  // from a real volume keeps its structures where they belong.
  const bool fat32 = (data[size - 1] & 1) != 0;
  const std::uint8_t spc = static_cast<std::uint8_t>(1u << ((data[size - 1] >> 1) % 4));
  SectorBuffer boot{};
  fuzz::put<std::uint16_t>(boot, 0x0B, 512);
  fuzz::put<std::uint8_t>(boot, 0x0D, spc);
  fuzz::put<std::uint16_t>(boot, 0x0E, fat32 ? 32 : 1);
  fuzz::put<std::uint8_t>(boot, 0x10, 2);
  fuzz::put<std::uint8_t>(boot, 0x15, 0xF8);
  fuzz::put<std::uint32_t>(boot, 0x20, fuzz::kDiskSectors);
  if (fat32) {
    fuzz::put<std::uint32_t>(boot, 0x24, 32);
    fuzz::put<std::uint32_t>(boot, 0x2C, 2);
    fuzz::putText(boot, 0x52, "FAT32   ");
  } else {
    fuzz::put<std::uint16_t>(boot, 0x11, 512);
    fuzz::put<std::uint16_t>(boot, 0x16, 16);
    fuzz::putText(boot, 0x36, "FAT16   ");
  }
  fuzz::put<std::uint8_t>(boot, 510, 0x55);
  fuzz::put<std::uint8_t>(boot, 511, 0xAA);
  storage::SparseSectorSource disk(fuzz::kDiskSectors);
  disk.write(0, boot);
  // Everything after the reserved sectors: the FATs, the root, the data.
  disk.write(fat32 ? 32 : 1, std::as_bytes(std::span(data, size)));
  fuzz::run(fat32 ? FileSystemKind::Fat32 : FileSystemKind::Fat16, disk);
  return 0;
}
