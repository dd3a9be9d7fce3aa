#pragma once
// The one writer and the one reader of the recovery log's byte layout.
// Both are strict: the writer emits exactly the sections the mode and the
// file system call for, and the reader accepts nothing else, saying at
// which byte offset the log stops making sense.

#include <cstddef>
#include <optional>
#include <string>

#include "RecoveryLog.h"
#include "common/ByteView.h"
#include "common/Expected.h"

namespace dravel::log {

struct LogFailure {
  enum class Kind {
    BadMarker,  // not a recovery log (or one of a layout this program does not read)
    BadMode,    // neither a Basic nor a Deep log
    Damaged,    // a value missing, cut short or out of place
  };
  Kind kind = Kind::Damaged;
  std::size_t offset = 0;  // where the value that failed begins
  std::string what;        // which value, for the developer's eyes
};

// Whether a log must be written with the 64-bit fields.
[[nodiscard]] bool needsWideFields(const RecoveryLog& log);

// The bytes of the whole log. The marker is chosen here: the wide one only
// when a value does not fit the narrow fields.
[[nodiscard]] std::string writeRecoveryLog(const RecoveryLog& log);

struct LogRead {
  RecoveryLog log;  // on failure: what was read before it
  std::optional<LogFailure> failure;
  bool identityRead = false;  // the header and the drive identity are whole
};

[[nodiscard]] LogRead readRecoveryLog(ByteView bytes);

// The header alone (three strings and the mode), for choosing the window a
// log opens in.
[[nodiscard]] Expected<LogHeader, LogFailure> readLogHeader(ByteView bytes);

}  // namespace dravel::log
