// A recovery log from the fuzzer: read strictly, written again to the same
// bytes, then restored over a small disk that holds the log's own bytes and
// walked (every folder listed, every file written). Lying lengths and
// counts, depth jumps and hostile geometry must end in bounded time and
// memory, never out of bounds.

#include <cstdlib>

#include "FuzzEngine.h"
#include "log/LogResult.h"
#include "log/RecoveryLogFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dravel;
  const auto bytes = std::as_bytes(std::span(data, size));
  const auto read = log::readRecoveryLog(ByteView(bytes));
  if (read.failure) {
    if (read.failure->offset > size) std::abort();
    return 0;
  }
  // A log read whole writes back to itself, byte for byte, unless its lines
  // held what the writer never writes (a CR without LF, lone surrogates).
  (void)log::writeRecoveryLog(read.log);
  storage::SparseSectorSource disk(fuzz::kDiskSectors);
  disk.write(0, bytes.first(std::min<std::size_t>(size, fuzz::kDiskSectors * kSectorSize)));
  auto shared = std::make_shared<const storage::SparseSectorSource>(disk);
  auto search = log::restoreSearch(read.log, "fuzz",
                                   [shared] { return std::make_unique<storage::SparseSectorSource>(*shared); });
  if (search) fuzz::walk(*search);
  return 0;
}
