#pragma once
// What every long piece of work is given besides its input: one way to be
// stopped, one place to report progress, and counters of what could not be
// read. Scans, tree building, listings, saves and the partition search all
// take this, so the window, the command line and the tests drive them alike.
//
// Stopping is cooperative: the work polls stopRequested() at its named points
// (between blocks, records or files, never inside a row it is writing) and
// returns what it has. A std::stop_token is used because it can also wake a
// thread that waits (std::condition_variable_any::wait with the token).

#include <cstdint>
#include <optional>
#include <stop_token>

namespace dravel {

// A read that failed: where, how much, and the errno it failed with.
struct IoError {
  std::uint64_t sector = 0;
  std::uint32_t count = 0;
  int error = 0;
};

// Kept by the work while it runs; the outcome carries a copy.
struct ScanCounters {
  std::uint64_t unreadableSectors = 0;  // sectors that still failed after the retries
  std::optional<IoError> firstError;    // the first read that failed, for the message
};

// The numbers behind a progress bar. Every call comes from the working
// thread; a sink that shows them keeps them cheap and thread-safe (the
// window's sink throttles them by time).
class ProgressSink {
 public:
  virtual ~ProgressSink() = default;
  // The number a total text shows ("of total %llu") and the bar's range.
  virtual void total(std::uint64_t /*shownTotal*/, std::uint64_t /*barLow*/, std::uint64_t /*barHigh*/) {}
  // The bar's position and the current number the window shows.
  virtual void position(std::uint64_t /*barPosition*/, std::uint64_t /*shownNumber*/) {}
};

// Does nothing: the default when nobody watches.
inline ProgressSink& noProgress() {
  static ProgressSink sink;
  return sink;
}

class ScanContext {
 public:
  // `blockLimit` > 0 ends the work after that many blocks (or records, or
  // candidate positions) as if Stop had been pressed: the command line's
  // --stop-after, and tests that need a partial result.
  explicit ScanContext(std::stop_token stop = {}, ProgressSink* progress = nullptr, std::uint64_t blockLimit = 0)
      : m_stop(std::move(stop)), m_progress(progress != nullptr ? progress : &noProgress()), m_limit(blockLimit) {}

  [[nodiscard]] bool stopRequested() const { return m_stop.stop_requested() || (m_limit != 0 && m_blocks >= m_limit); }
  [[nodiscard]] const std::stop_token& token() const { return m_stop; }

  void blockDone() { ++m_blocks; }
  [[nodiscard]] std::uint64_t blocksDone() const { return m_blocks; }

  [[nodiscard]] ProgressSink& progress() const { return *m_progress; }
  // Where the progress of the work that follows goes (nullptr: nowhere).
  void setProgress(ProgressSink* progress) { m_progress = progress != nullptr ? progress : &noProgress(); }

  [[nodiscard]] ScanCounters& counters() { return m_counters; }
  [[nodiscard]] const ScanCounters& counters() const { return m_counters; }
  void unreadable(const IoError& error) {
    m_counters.unreadableSectors += error.count;
    if (!m_counters.firstError) m_counters.firstError = error;
  }

 private:
  std::stop_token m_stop;
  ProgressSink* m_progress;
  std::uint64_t m_limit;
  std::uint64_t m_blocks = 0;
  ScanCounters m_counters;
};

// How a piece of work ended. The windows and the command line map this to
// their own messages; the engines never hold display text.
enum class ScanEnd {
  Completed,          // the whole range or table was examined
  Stopped,            // Stop (or the block limit) ended it; what was found is kept
  DeviceUnavailable,  // the device did not open, or went away while it was read
  NoGeometry,         // the file system's parameters could be neither computed nor found
};

}  // namespace dravel
