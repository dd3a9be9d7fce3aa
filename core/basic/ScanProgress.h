#pragma once
// What a file-system scan reports besides the numbers of its progress bar:
// the stage it is in, and each folder it puts into the tree while it runs.
// Plain C++, so that the window, the command line and the tests drive the
// same engine.

#include <cstdint>
#include <optional>
#include <string>

#include "common/ScanContext.h"

namespace dravel::basic {

enum class ScanStage {
  Validating,          // "Validating Partition ..."
  CalculatingParams,   // "Calculating Partition Params: " "%llu" "/ %llu"
  Scanning,            // "sectors scanned of total %llu" and "%llu"
  SearchingLost,       // "Searching Lost Directories. Please wait..."
  Storing,             // "Storing Directory Information. Please wait..."
};

// Every call comes from the scan thread. A sink that shows progress keeps
// it cheap (the NTFS pass reports once per record) and thread-safe.
class ScanProgress : public ProgressSink {
 public:
  virtual void stage(ScanStage /*stage*/) {}
  // A folder went into the tree while the scan runs: its node, its parent's
  // node and its text, copied, so a window can show it at once.
  virtual void folderInserted(std::uint32_t /*node*/, std::uint32_t /*parentNode*/, const std::string& /*text*/) {}
  // How many folders and files the scan has come upon so far (before the
  // tree is built); no files from an engine that cannot know them before a
  // folder is read.
  virtual void found(std::uint64_t /*folders*/, std::optional<std::uint64_t> /*files*/) {}
};

}  // namespace dravel::basic
