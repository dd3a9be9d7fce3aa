// An NTFS Basic Search end to end over a 2 MiB disk: a sound boot sector
// whose MFT begins at sector 16, and the MFT's records (its own record 0
// and its runs included) from the fuzzer. Records that name each other as
// parents, attribute lists that loop, runs past the volume and absurd
// sizes must give fewer results in bounded time.

#include "FuzzEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dravel;
  if (size < 1) return 0;
  // The last byte chooses the cluster size, so that a seed cut from a real
  // MFT keeps its records where they belong.
  const std::uint8_t spc = static_cast<std::uint8_t>(1u << (data[size - 1] % 4));
  SectorBuffer boot{};
  fuzz::putText(boot, 3, "NTFS    ");
  fuzz::put<std::uint16_t>(boot, 0x0B, 512);
  fuzz::put<std::uint8_t>(boot, 0x0D, spc);
  fuzz::put<std::uint64_t>(boot, 0x28, fuzz::kDiskSectors - 1);
  fuzz::put<std::uint64_t>(boot, 0x30, 16u / spc);  // the MFT at sector 16
  fuzz::put<std::uint64_t>(boot, 0x38, 8u / spc);   // its mirror at sector 8
  fuzz::put<std::int8_t>(boot, 0x40, -10);          // 1024-byte records
  fuzz::put<std::int8_t>(boot, 0x44, 1);
  fuzz::put<std::uint8_t>(boot, 510, 0x55);
  fuzz::put<std::uint8_t>(boot, 511, 0xAA);
  storage::SparseSectorSource disk(fuzz::kDiskSectors);
  disk.write(0, boot);
  disk.write(16, std::as_bytes(std::span(data, size)));
  fuzz::run(FileSystemKind::Ntfs, disk);
  return 0;
}
