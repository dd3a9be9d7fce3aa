/*
 * Moves file writes onto a second thread through a queue bounded in bytes. write() copies and
 * queues, run() pops and writes jobs in order, and drain() waits for m_queued to reach zero. All
 * three share m_mutex and m_changed.
 */
#include "CarveWriter.h"

namespace dravel::signature {

CarveWriter::CarveWriter(std::size_t queueLimit)
    : m_limit(queueLimit), m_thread([this](std::stop_token stop) { run(stop); }) {}

CarveWriter::~CarveWriter() { (void)drain(); }

void CarveWriter::write(results::OutputFile& file, std::span<const std::byte> bytes) {
  if (bytes.empty()) return;
  std::unique_lock lock(m_mutex);
  // A job larger than the limit still goes when the queue is empty.
  m_changed.wait(lock, [&] { return m_queued == 0 || m_queued + bytes.size() <= m_limit; });
  if (m_error != 0) return;  // the scan ends at its next check; nothing more is written
  m_jobs.push_back({&file, std::vector<std::byte>(bytes.begin(), bytes.end())});
  m_queued += bytes.size();
  m_changed.notify_all();
}

int CarveWriter::drain() {
  std::unique_lock lock(m_mutex);
  m_changed.wait(lock, [&] { return m_queued == 0; });
  return m_error;
}

int CarveWriter::error() const {
  const std::lock_guard lock(m_mutex);
  return m_error;
}

void CarveWriter::run(const std::stop_token& stop) {
  std::unique_lock lock(m_mutex);
  while (true) {
    if (!m_changed.wait(lock, stop, [&] { return !m_jobs.empty(); })) return;
    Job job = std::move(m_jobs.front());
    m_jobs.pop_front();
    // After the first error, remaining jobs are popped but not written, so m_queued still falls to
    // zero and drain() returns.
    const bool failed = m_error != 0;
    lock.unlock();
    const int error = failed ? 0 : job.file->write(job.bytes);
    lock.lock();
    if (error != 0 && m_error == 0) m_error = error;
    m_queued -= job.bytes.size();
    m_changed.notify_all();
  }
}

}  // namespace dravel::signature
