#pragma once
// Runs one job at a time on a thread of its own and brings what it reports,
// and its result, to the GUI thread. Jobs never touch a widget: they return a
// value (delivered by value to `done` on the GUI thread) and may post calls
// meanwhile (progress, batches), which run on the GUI thread in order.
//
// Stopping is cooperative: requestStop() raises the job's stop token, which
// the job polls (and which wakes a job that waits on a
// std::condition_variable_any with it). A thread is never killed. Calls and
// results of a job that a newer start() has replaced are dropped.

#include <QObject>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>

namespace dravel::app {

class WorkerBase : public QObject {
  Q_OBJECT
 public:
  explicit WorkerBase(QObject* parent = nullptr) : QObject(parent) {}
  // Raises the stop token of a running job and waits for it.
  ~WorkerBase() override;
  WorkerBase(const WorkerBase&) = delete;
  WorkerBase& operator=(const WorkerBase&) = delete;

  // True from start() until the job has returned (its result may still be
  // on its way to the GUI thread). Any thread.
  [[nodiscard]] bool running() const;
  // Raises the running job's stop token. Any thread.
  void requestStop();
  // Blocks until the job has returned; at once when none runs. Any thread
  // but the job's own.
  void waitUntilEnded();

  // Runs `call` on the GUI thread unless a newer job has started since
  // `generation`'s. Any thread; the job gets its generation from start().
  void post(std::uint64_t generation, std::function<void()> call);

 protected:
  // Starts `body` (given the stop token and its generation) unless a job
  // runs; false then. GUI thread.
  bool launch(std::function<void(std::stop_token, std::uint64_t)> body);
  // The generation of the last start(); GUI thread.
  [[nodiscard]] std::uint64_t generation() const { return m_generation; }

 private:
  void join();

  std::jthread m_thread;
  mutable std::mutex m_mutex;
  std::condition_variable m_ended;
  bool m_running = false;
  std::uint64_t m_generation = 0;  // GUI thread only
};

template <class Result>
class Worker : public WorkerBase {
 public:
  // The job gets the stop token and a poster for calls to run on the GUI
  // thread while it works.
  using Post = std::function<void(std::function<void()>)>;
  using Job = std::function<Result(std::stop_token, const Post&)>;
  using Done = std::function<void(Result)>;

  using WorkerBase::WorkerBase;

  // Runs `job`; `done` gets its result on the GUI thread (not when a newer
  // job replaced it). False while a job runs. GUI thread.
  bool start(Job job, Done done) {
    return launch([this, job = std::move(job), done = std::move(done)](std::stop_token stop, std::uint64_t gen) {
      const Post poster = [this, gen](std::function<void()> call) { post(gen, std::move(call)); };
      auto result = std::make_shared<Result>(job(std::move(stop), poster));
      post(gen, [done, result] { done(std::move(*result)); });
    });
  }
};

}  // namespace dravel::app
