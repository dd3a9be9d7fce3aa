#pragma once
// The progress sink of a Worker's job: totals go to the GUI thread at once,
// positions at most every 50 ms (and the last one when the job ends), each
// as a call posted through the job's poster. Worker thread only.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "common/ScanContext.h"

namespace dravel::app {

class PostingProgressSink final : public ProgressSink {
 public:
  using Post = std::function<void(std::function<void()>)>;
  using Total = std::function<void(std::uint64_t shownTotal, std::uint64_t barLow, std::uint64_t barHigh)>;
  using Position = std::function<void(std::uint64_t barPosition, std::uint64_t shownNumber)>;

  // `total` and `position` run on the GUI thread.
  PostingProgressSink(Post post, Total total, Position position);
  // Sends the position held back.
  ~PostingProgressSink() override;
  PostingProgressSink(const PostingProgressSink&) = delete;
  PostingProgressSink& operator=(const PostingProgressSink&) = delete;

  void total(std::uint64_t shownTotal, std::uint64_t barLow, std::uint64_t barHigh) override;
  void position(std::uint64_t barPosition, std::uint64_t shownNumber) override;

 private:
  using Clock = std::chrono::steady_clock;
  void flush();

  Post m_post;
  Total m_total;
  Position m_position;
  std::optional<std::pair<std::uint64_t, std::uint64_t>> m_held;
  Clock::time_point m_sent{};
};

}  // namespace dravel::app
