#include "Worker.h"

namespace dravel::app {

WorkerBase::~WorkerBase() {
  requestStop();
  join();
}

bool WorkerBase::running() const {
  const std::lock_guard lock(m_mutex);
  return m_running;
}

void WorkerBase::requestStop() {
  const std::lock_guard lock(m_mutex);
  if (m_running) m_thread.request_stop();
}

void WorkerBase::waitUntilEnded() {
  std::unique_lock lock(m_mutex);
  m_ended.wait(lock, [this] { return !m_running; });
}

void WorkerBase::post(std::uint64_t generation, std::function<void()> call) {
  QMetaObject::invokeMethod(
      this,
      [this, generation, call = std::move(call)] {
        if (generation == m_generation) call();
      },
      Qt::QueuedConnection);
}

bool WorkerBase::launch(std::function<void(std::stop_token, std::uint64_t)> body) {
  {
    const std::lock_guard lock(m_mutex);
    if (m_running) return false;
    m_running = true;
  }
  join();  // a job that returned before its end was handled
  const std::uint64_t gen = ++m_generation;
  m_thread = std::jthread([this, body = std::move(body), gen](std::stop_token stop) {
    body(std::move(stop), gen);
    {
      const std::lock_guard lock(m_mutex);
      m_running = false;
    }
    m_ended.notify_all();
  });
  return true;
}

void WorkerBase::join() {
  if (m_thread.joinable()) m_thread.join();
}

}  // namespace dravel::app
