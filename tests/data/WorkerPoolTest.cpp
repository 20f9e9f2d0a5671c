#include "data/WorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace lenta {
namespace {

// Every part once per task, task after task, and what the parts wrote is
// there when Run returns (the sanitizers would see a race).
TEST(WorkerPool, RunsEveryPartOnceAndWaitsForAll) {
  for (const int threads : {1, 2, 7}) {
    WorkerPool pool(threads);
    EXPECT_EQ(pool.Threads(), threads);
    std::vector<int> calls(1000);
    for (int task = 1; task <= 50; ++task) {
      const std::size_t count = static_cast<std::size_t>(task * 17 % 1000);
      pool.Run(count, [&](std::size_t i) { ++calls[i]; });
      for (std::size_t i = 0; i < calls.size(); ++i) {
        ASSERT_EQ(calls[i], i < count ? 1 : 0) << "task " << task << ", part " << i;
        calls[i] = 0;
      }
    }
  }
}

TEST(WorkerPool, UsesItsThreads) {
  WorkerPool pool(4);
  std::atomic<int> inside{0};
  std::atomic<int> most{0};
  std::vector<std::thread::id> ids(4);
  pool.Run(4, [&](std::size_t i) {
    const int now = ++inside;
    for (int seen = most; seen < now && !most.compare_exchange_weak(seen, now);) {
    }
    // Every part waits until all four are running at once.
    while (most < 4) std::this_thread::yield();
    ids[i] = std::this_thread::get_id();
    --inside;
  });
  EXPECT_EQ(most, 4);
  for (std::size_t i = 1; i < ids.size(); ++i) EXPECT_NE(ids[i], ids[0]);
}

TEST(WorkerPool, ThrowsTheFirstErrorAndSkipsTheRest) {
  for (const int threads : {1, 3}) {
    WorkerPool pool(threads);
    std::atomic<int> done{0};
    EXPECT_THROW(pool.Run(10'000,
                          [&](std::size_t i) {
                            if (i == 5) throw std::runtime_error("part 5");
                            ++done;
                          }),
                 std::runtime_error);
    EXPECT_LT(done, 9'999);
    // The pool goes on working.
    done = 0;
    pool.Run(100, [&](std::size_t) { ++done; });
    EXPECT_EQ(done, 100);
  }
}

}  // namespace
}  // namespace lenta
