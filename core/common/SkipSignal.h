#pragma once
// A stop for one item at a time: Skip abandons the file being saved and the
// save goes on with the next, which gets a fresh token. Whoever shows the
// Skip button calls request() from any thread; the saving thread takes
// next() before each item.

#include <mutex>
#include <stop_token>

namespace dravel {

class SkipSignal {
 public:
  // Skips the current item (none yet: the first one).
  void request() {
    const std::lock_guard lock(m_mutex);
    m_source.request_stop();
  }
  // A token for the next item, not raised yet.
  [[nodiscard]] std::stop_token next() {
    const std::lock_guard lock(m_mutex);
    if (m_source.stop_requested()) m_source = std::stop_source();
    return m_source.get_token();
  }

 private:
  std::mutex m_mutex;
  std::stop_source m_source;
};

}  // namespace dravel
