#pragma once
// Runs one job at a time on a thread of its own and brings what it reports,
// and its result, to the GUI thread. Jobs never touch a widget: they return a
// value (delivered by value to `done` on the GUI thread) and may post calls
// meanwhile (progress, batches), which run on the GUI thread in order, all
// before `done`.
//
// Stopping is cooperative: requestStop() raises the job's stop token, which
// the job polls (and which wakes a job that waits on a
// std::condition_variable_any with it). A thread is never killed. abandon()
// also drops what the job has not delivered yet, its `done` included, so a
// newer job can start at once; the old thread is joined when the next one
// starts or the worker goes.

#include <QObject>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>

namespace dravel::app {

// Hands a call to the GUI thread (a job's way of reporting while it works).
using GuiPost = std::function<void(std::function<void()>)>;

class WorkerBase : public QObject {
  Q_OBJECT
 public:
  explicit WorkerBase(QObject* parent = nullptr) : QObject(parent) {}
  // Raises the stop token of a running job and waits for it; nothing it
  // posted runs afterwards.
  ~WorkerBase() override;
  WorkerBase(const WorkerBase&) = delete;
  WorkerBase& operator=(const WorkerBase&) = delete;

  // True from start() until `done` has run on the GUI thread (or the job
  // was abandoned): while true, start() refuses. GUI thread.
  [[nodiscard]] bool busy() const { return m_busy; }
  // Raises the running job's stop token. Any thread.
  void requestStop();
  // Blocks until the job has returned; at once when none runs. Any thread
  // but the job's own.
  void waitUntilEnded();
  // Raises the stop token and drops whatever the job has not delivered yet,
  // `done` included; the worker is free at once. GUI thread.
  void abandon();

  // Runs `call` on the GUI thread unless the job of `generation` was
  // abandoned or replaced meanwhile. Any thread.
  void post(std::uint64_t generation, std::function<void()> call);

 protected:
  // Starts `body` (given the stop token and its generation) unless busy;
  // false then. GUI thread.
  bool launch(std::function<void(std::stop_token, std::uint64_t)> body);
  // `done` of `generation` is about to run: the worker is free again.
  void delivering() { m_busy = false; }

 private:
  void join();

  std::jthread m_thread;
  mutable std::mutex m_mutex;
  std::condition_variable m_ended;
  bool m_jobRunning = false;       // guarded by m_mutex: until the job returned
  bool m_busy = false;             // GUI thread only
  std::uint64_t m_generation = 0;  // GUI thread only
};

// A stop token raised when either of two is: a job that honours both a
// window's Stop and its worker's end.
class EitherStop {
 public:
  EitherStop(const std::stop_token& first, const std::stop_token& second)
      : m_first(first, Forward{&m_source}), m_second(second, Forward{&m_source}) {}
  [[nodiscard]] std::stop_token token() const { return m_source.get_token(); }

 private:
  struct Forward {
    std::stop_source* source;
    void operator()() const { source->request_stop(); }
  };
  std::stop_source m_source;  // before the callbacks, which may fire at once
  std::stop_callback<Forward> m_first;
  std::stop_callback<Forward> m_second;
};

template <class Result>
class Worker : public WorkerBase {
 public:
  // The job gets the stop token and a poster for calls to run on the GUI
  // thread while it works.
  using Post = GuiPost;
  using Job = std::function<Result(std::stop_token, const Post&)>;
  using Done = std::function<void(Result)>;

  using WorkerBase::WorkerBase;

  // Runs `job`; `done` gets its result on the GUI thread (not when the job
  // was abandoned). False while busy. GUI thread.
  bool start(Job job, Done done) {
    return launch([this, job = std::move(job), done = std::move(done)](std::stop_token stop, std::uint64_t gen) {
      const Post poster = [this, gen](std::function<void()> call) { post(gen, std::move(call)); };
      auto result = std::make_shared<Result>(job(std::move(stop), poster));
      post(gen, [this, done, result] {
        delivering();
        done(std::move(*result));
      });
    });
  }
};

}  // namespace dravel::app
