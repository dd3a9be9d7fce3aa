// Arbitrary bytes as a signature database file: the record reader, the
// extension list, the record loader and the index built from what loads. A
// hostile file must give fewer records, never an out-of-bounds write past a
// record's 50 header bytes, an overflow or an endless loop.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "signature/SignatureDatabase.h"
#include "signature/SignatureIndex.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dravel;
  using namespace dravel::signature;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto file = parseDatabase(text);
  std::set<std::string> keys;
  for (const auto& row : listExtensions(file, file)) keys.insert(row.key);
  const auto list = loadRecords(file, keys);
  const SignatureIndex index(list);
  // Match the file's own bytes as if they were a block read from a disk.
  const ByteView bytes(std::as_bytes(std::span(data, size)));
  std::size_t hits = 0;
  for (std::size_t p = 0; p < size; p += 512) index.match(bytes, p, [&hits](std::uint32_t) { ++hits; });
  return 0;
}
