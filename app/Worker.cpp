#include "Worker.h"

namespace dravel::app {

WorkerBase::~WorkerBase() {
  requestStop();
  join();
}

void WorkerBase::requestStop() {
  const std::lock_guard lock(m_mutex);
  if (m_jobRunning) m_thread.request_stop();
}

void WorkerBase::waitUntilEnded() {
  std::unique_lock lock(m_mutex);
  m_ended.wait(lock, [this] { return !m_jobRunning; });
}

void WorkerBase::abandon() {
  requestStop();
  ++m_generation;
  m_busy = false;
}

void WorkerBase::post(std::uint64_t generation, std::function<void()> call) {
  // Queued on this object: a call still queued when the worker goes is dropped with it.
  QMetaObject::invokeMethod(
      this,
      [this, generation, call = std::move(call)] {
        if (generation == m_generation) call();
      },
      Qt::QueuedConnection);
}

bool WorkerBase::launch(std::function<void(std::stop_token, std::uint64_t)> body) {
  if (m_busy) return false;
  // An abandoned job may still be running: it was asked to stop, and the
  // new one waits for it here rather than sharing the engine with it.
  join();
  const std::uint64_t gen = ++m_generation;
  m_busy = true;
  const std::lock_guard lock(m_mutex);  // requestStop() sees the new thread whole
  m_jobRunning = true;
  m_thread = std::jthread([this, body = std::move(body), gen](std::stop_token stop) {
    body(std::move(stop), gen);
    {
      const std::lock_guard ended(m_mutex);
      m_jobRunning = false;
    }
    m_ended.notify_all();
  });
  return true;
}

void WorkerBase::join() {
  if (m_thread.joinable()) m_thread.join();
}

}  // namespace dravel::app
