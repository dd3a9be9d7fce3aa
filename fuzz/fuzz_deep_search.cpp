// A Deep Search end to end over a 2 MiB disk made entirely by the fuzzer
// from sector 0: boot sectors that lie, directory clusters that name each
// other or no cluster at all, pairs that fit a geometry by chance, MFT
// records anywhere, a record 0 whose runs and sizes are absurd. Everything
// must give fewer results in bounded time, never an out-of-bounds read.

#include "FuzzEngine.h"
#include "deep/DeepSearch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dravel;
  if (size < 1) return 0;
  // The last byte chooses the file system searched for.
  static constexpr FileSystemKind kKinds[] = {FileSystemKind::Fat16, FileSystemKind::Fat32, FileSystemKind::Ntfs};
  const FileSystemKind kind = kKinds[data[size - 1] % 3];
  storage::SparseSectorSource disk(fuzz::kDiskSectors);
  disk.write(0, std::as_bytes(std::span(data, size)));
  auto shared = std::make_shared<const storage::SparseSectorSource>(disk);
  deep::DeepInput input;
  input.scan = {"fuzz", kind, 0, fuzz::kDiskSectors};
  auto search = deep::createDeepSearch(input, [shared] { return std::make_unique<storage::SparseSectorSource>(*shared); });
  if (search) fuzz::exercise(*search);
  return 0;
}
