/*
 * Keeps a shared queue of found pictures and runs the loop that turns them into thumbnails. push()
 * comes from the scan's thread and pop() from the worker; one mutex guards them, and the condition
 * variable wakes pop() on push, close, discard or stop. m_bytes always equals the bytes held by
 * the waiting pictures.
 */
#include "ThumbnailFeed.h"

#include <algorithm>

#include "controls/PictureReader.h"

namespace dravel::app {

void PictureQueue::push(FoundPicture picture) {
  const std::lock_guard lock(m_mutex);
  if (m_closed) return;
  const std::size_t size = picture.bytes ? picture.bytes->size() : 0;
  // An over-budget picture is still queued, but without its bytes, so the reader opens its saved
  // path instead: 250 MiB held plus 10 MiB passes 256 MiB.
  if (picture.bytes && m_bytes + size > m_byteBudget) {
    picture.bytes.reset();
    ++m_counts.deferred;
  } else {
    m_bytes += size;
  }
  m_waiting.push_back(std::move(picture));
  // Each push adds one picture, so dropping one oldest keeps the queue at m_mostWaiting; its bytes
  // leave m_bytes with it.
  if (m_waiting.size() > m_mostWaiting) {
    if (m_waiting.front().bytes) m_bytes -= m_waiting.front().bytes->size();
    m_waiting.pop_front();
    ++m_counts.dropped;
  }
  m_counts.mostWaiting = std::max(m_counts.mostWaiting, m_waiting.size());
  m_changed.notify_all();
}

std::optional<FoundPicture> PictureQueue::pop(const std::stop_token& stop) {
  std::unique_lock lock(m_mutex);
  // The wait returns false only when stop was raised first.
  if (!m_changed.wait(lock, stop, [&] { return !m_waiting.empty() || m_closed; })) return std::nullopt;
  if (m_waiting.empty()) return std::nullopt;
  FoundPicture picture = std::move(m_waiting.front());
  m_waiting.pop_front();
  if (picture.bytes) m_bytes -= picture.bytes->size();
  ++m_counts.decoded;
  return picture;
}

void PictureQueue::close() {
  const std::lock_guard lock(m_mutex);
  m_closed = true;
  m_changed.notify_all();
}

void PictureQueue::discard() {
  const std::lock_guard lock(m_mutex);
  m_counts.dropped += m_waiting.size();
  m_waiting.clear();
  m_bytes = 0;
  m_closed = true;
  m_changed.notify_all();
}

FeedCounts PictureQueue::counts() const {
  const std::lock_guard lock(m_mutex);
  return m_counts;
}

FeedCounts makeThumbnails(PictureQueue& queue, const std::stop_token& stop,
                          const std::function<void(MadeThumbnail)>& deliver) {
  while (auto picture = queue.pop(stop)) {
    controls::CPicDataReader reader;
    if (picture->bytes) {
      const auto& bytes = *picture->bytes;
      reader.loadFromBytes(QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                                   static_cast<qsizetype>(bytes.size())));
    } else {
      reader.setSourceFilePath(picture->savedPath);
    }
    // Checked after decoding: once stopped, the picture just read is not delivered.
    if (stop.stop_requested()) break;
    deliver({controls::thumbnailOf(reader), picture->name, picture->savedPath, !reader.decoded()});
  }
  return queue.counts();
}

}  // namespace dravel::app
