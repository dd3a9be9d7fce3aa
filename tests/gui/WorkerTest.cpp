// The one worker helper of the desktop program: results by value on the GUI
// thread after everything the job posted, one job at a time, stopping that
// wakes a waiting job, and abandoned jobs whose reports never arrive.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "app/Worker.h"

namespace dravel::app {
namespace {

// QTest::qWaitFor keeps processing Qt events while it polls, and the worker's posts and results
// reach the GUI thread only through those events, so every test waits this way; it gives up after
// 10 seconds and returns false.
bool waitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 10000); }

// Waits until its stop token is raised; nothing else ends it.
int waitForStop(std::stop_token stop) {
  std::mutex mutex;
  std::condition_variable_any woken;
  std::unique_lock lock(mutex);
  // The predicate is never true, so only a stop request on the token can end this wait, through
  // the stop_token overload of condition_variable_any; the job then returns -1 so that tests can
  // tell a stopped job from a finished one.
  woken.wait(lock, stop, [] { return false; });
  return -1;
}

TEST(Worker, DeliversTheResultOnTheGuiThreadAfterItsPosts) {
  Worker<std::vector<int>> worker;
  std::vector<int> seen;
  std::optional<std::vector<int>> result;
  bool allOnGuiThread = true;
  const auto gui = std::this_thread::get_id();
  // The job runs on another thread and posts three closures before it returns; each closure and
  // the done callback check that they run on the thread that called start.
  ASSERT_TRUE(worker.start(
      [&](std::stop_token, const GuiPost& post) {
        for (int i = 1; i <= 3; ++i) post([&, i] {
            allOnGuiThread = allOnGuiThread && std::this_thread::get_id() == gui;
            seen.push_back(i);
          });
        return std::vector<int>{7, 8};
      },
      [&](std::vector<int> value) {
        allOnGuiThread = allOnGuiThread && std::this_thread::get_id() == gui;
        result = std::move(value);
      }));
  // The worker counts as busy as soon as start accepts the job, before any event has been
  // processed.
  EXPECT_TRUE(worker.busy());
  ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
  // Because the result is delivered after every post, all three posted values are already here, in
  // order, when the wait on the result ends.
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(*result, (std::vector<int>{7, 8}));
  EXPECT_TRUE(allOnGuiThread);
  // Once the result has been delivered the worker is idle again.
  EXPECT_FALSE(worker.busy());
}

TEST(Worker, OneJobAtATimeAndTheNextMayStartFromDone) {
  Worker<int> worker;
  std::vector<int> results;
  // job(1) blocks until it is stopped and then yields -1; any other value is returned at once.
  const auto job = [](int value) { return [value](std::stop_token stop, const GuiPost&) {
                                     return value == 1 ? waitForStop(std::move(stop)) : value;
                                   }; };
  // The first job's done callback starts the second job, which shows that start is accepted from
  // inside a done callback.
  ASSERT_TRUE(worker.start(job(1), [&](int r) {
    results.push_back(r);
    EXPECT_TRUE(worker.start(job(2), [&](int second) { results.push_back(second); }));
  }));
  // This start is refused because job(1) is still waiting, so 3 never reaches the results.
  EXPECT_FALSE(worker.start(job(3), [&](int r) { results.push_back(r); }));
  worker.requestStop();  // wakes the waiting job
  ASSERT_TRUE(waitFor([&] { return results.size() == 2; }));
  // -1 comes from the stopped first job, then 2 from the job started inside its callback.
  EXPECT_EQ(results, (std::vector<int>{-1, 2}));
}

TEST(Worker, AnAbandonedJobDeliversNothing) {
  Worker<int> worker;
  int posted = 0;
  int done = 0;
  ASSERT_TRUE(worker.start(
      [&](std::stop_token stop, const GuiPost& post) {
        const int r = waitForStop(std::move(stop));
        post([&] { ++posted; });
        return r;
      },
      [&](int) { ++done; }));
  // The job is still blocked when it is abandoned, yet the worker reports idle at once.
  worker.abandon();
  EXPECT_FALSE(worker.busy());
  int second = 0;
  // A new job is accepted while the abandoned one may still be running.
  ASSERT_TRUE(worker.start([](std::stop_token, const GuiPost&) { return 5; }, [&](int r) { second = r; }));
  ASSERT_TRUE(waitFor([&] { return second == 5; }));
  // This extra pass flushes any report the abandoned job queued, so that the zero counts below are
  // checked after it.
  QCoreApplication::processEvents();
  EXPECT_EQ(posted, 0);
  EXPECT_EQ(done, 0);
}

TEST(Worker, GoingAwayStopsTheJobAndDropsItsReports) {
  int delivered = 0;
  {
    Worker<int> worker;
    ASSERT_TRUE(worker.start(
        [](std::stop_token stop, const GuiPost& post) {
          post([] {});
          return waitForStop(std::move(stop));
        },
        [&](int) { ++delivered; }));
  }  // must return: the stop wakes the job
  QCoreApplication::processEvents();
  EXPECT_EQ(delivered, 0);
}

TEST(EitherStop, RaisedByEither) {
  // Each pass raises a different one of the two sources, so both inputs are checked.
  for (const int which : {0, 1}) {
    std::stop_source first;
    std::stop_source second;
    const EitherStop either(first.get_token(), second.get_token());
    EXPECT_FALSE(either.token().stop_requested());
    (which == 0 ? first : second).request_stop();
    EXPECT_TRUE(either.token().stop_requested()) << which;
  }
}

}  // namespace
}  // namespace dravel::app
