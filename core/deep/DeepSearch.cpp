/*
 * Builds the Deep Search engine for the chosen file system: FAT16 and FAT32 share the FAT engine,
 * NTFS gets its own, and Unknown gets nullptr.
 */
#include "DeepSearch.h"

#include "DeepFatSearch.h"
#include "DeepNtfsSearch.h"

namespace dravel::deep {

std::unique_ptr<basic::BasicSearch> createDeepSearch(const DeepInput& input, basic::SourceFactory sources) {
  // With no factory given, sectors are read from the input's device.
  if (!sources) sources = basic::deviceSourceFactory(input.scan.devicePath);
  switch (input.scan.fileSystem) {
    case FileSystemKind::Fat16:
    case FileSystemKind::Fat32: return std::make_unique<DeepFatSearch>(input, std::move(sources));
    case FileSystemKind::Ntfs: return std::make_unique<DeepNtfsSearch>(input, std::move(sources));
    case FileSystemKind::Unknown: break;
  }
  return nullptr;
}

}  // namespace dravel::deep
