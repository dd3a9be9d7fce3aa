#pragma once
// Writes carved bytes on a thread of its own, so that the next block is
// read and matched while the last one is written: a file that runs to the
// next header or to its maximum size is as many bytes to write as to read.
// Jobs are written in the order they were queued.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "results/OutputFile.h"

namespace dravel::signature {

class CarveWriter {
 public:
  explicit CarveWriter(std::size_t queueLimit = std::size_t{32} << 20);
  // Writes what is queued, then ends the thread.
  ~CarveWriter();
  CarveWriter(const CarveWriter&) = delete;
  CarveWriter& operator=(const CarveWriter&) = delete;

  // Copies `bytes` and queues them for `file`, which must stay alive until
  // drain() has returned. Waits while the queue is full.
  void write(results::OutputFile& file, std::span<const std::byte> bytes);
  // Waits until everything queued is written; the first write error
  // (errno) since the writer started, 0 when none.
  [[nodiscard]] int drain();
  // The first write error so far, without waiting.
  [[nodiscard]] int error() const;

 private:
  struct Job {
    results::OutputFile* file;
    std::vector<std::byte> bytes;
  };
  void run(const std::stop_token& stop);

  std::size_t m_limit;
  mutable std::mutex m_mutex;
  std::condition_variable_any m_changed;
  std::deque<Job> m_jobs;
  std::size_t m_queued = 0;  // bytes in m_jobs and in the job being written
  int m_error = 0;
  std::jthread m_thread;  // last: started when the rest is ready, joined first
};

}  // namespace dravel::signature
