#pragma once
// The records a file's attributes are spread over, from its attribute list
// ($ATTRIBUTE_LIST): a resident list is read from the record, a
// non-resident one's bytes are handed in by whoever read its clusters.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "MftRecord.h"

namespace dravel::ondisk {

// A file with a thousand hard links spreads its names over about a hundred
// records; a list naming more than this is taken no further.
inline constexpr std::size_t kMaxRecordReferences = 512;

// The record's own index first, then each record named by an entry of its
// resident attribute lists, each once, in list order. An entry of type 0 or
// 0xFFFFFFFF, or one too short to hold its reference, ends its list, as
// does an entry whose fixed part would run past the list.
[[nodiscard]] std::vector<std::uint64_t> recordReferences(const std::vector<Attribute>& attributes,
                                                          std::uint64_t ownIndex);

// Adds the records the entries of one list's bytes name (each once, up to
// kMaxRecordReferences in all) to `references`.
void addListReferences(ByteView list, std::vector<std::uint64_t>& references);

}  // namespace dravel::ondisk
