#pragma once
// Found pictures on their way from the scan to the thumbnail list. The
// scan's thread hands each picture over and goes on at once; a worker beside
// it decodes them (PictureReader) and posts the thumbnails to the window.
//
// The scan never waits for the thumbnails. While the pictures waiting hold
// more than the byte budget, a new one keeps only the path of the file it
// was written to and is decoded from there (deferred); while more than the
// most waiting are queued, the oldest is dropped: the list would be emptied
// of it before it was seen.

#include <QImage>
#include <QString>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <vector>

namespace dravel::app {

struct FoundPicture {
  QString name;       // "GNDR00007.JPG"
  QString savedPath;  // the file it was written to
  std::shared_ptr<const std::vector<std::byte>> bytes;  // null once deferred
};

struct FeedCounts {
  std::size_t mostWaiting = 0;  // pictures handed over and not yet decoded, at most
  std::size_t deferred = 0;     // decoded from their written file, their bytes let go
  std::size_t dropped = 0;      // never shown
  std::size_t decoded = 0;      // thumbnails made (fallbacks included)
};

class PictureQueue {
 public:
  static constexpr std::size_t kByteBudget = std::size_t{256} << 20;
  static constexpr std::size_t kMostWaiting = 4000;

  explicit PictureQueue(std::size_t byteBudget = kByteBudget, std::size_t mostWaiting = kMostWaiting)
      : m_byteBudget(byteBudget), m_mostWaiting(mostWaiting) {}

  // Any thread; never waits.
  void push(FoundPicture picture);
  // The oldest waiting picture; waits for one. None once closed and empty,
  // or when `stop` is raised.
  [[nodiscard]] std::optional<FoundPicture> pop(const std::stop_token& stop);
  // No more pictures come: pop() ends once the waiting ones are taken.
  void close();
  // Drops every waiting picture and closes.
  void discard();
  [[nodiscard]] FeedCounts counts() const;

 private:
  std::size_t m_byteBudget;
  std::size_t m_mostWaiting;
  mutable std::mutex m_mutex;
  std::condition_variable_any m_changed;
  std::deque<FoundPicture> m_waiting;
  std::size_t m_bytes = 0;  // held by m_waiting
  bool m_closed = false;
  FeedCounts m_counts;
};

// One thumbnail made on the worker.
struct MadeThumbnail {
  QImage image;  // 100 × 100
  QString name;
  QString savedPath;
  bool fallback = false;  // the bytes were no picture that could be read
};

// The worker's loop: makes the thumbnail of every picture the queue gives
// and hands it to `deliver`, until the queue ends or `stop` is raised.
FeedCounts makeThumbnails(PictureQueue& queue, const std::stop_token& stop,
                          const std::function<void(MadeThumbnail)>& deliver);

}  // namespace dravel::app
