// The GTK layer's task runner needs only GLib's main context, so it runs here without a display.
#include "main_loop_runner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace tessaline::host::gtk {
namespace {

// Runs the default main context until `done` or about five seconds have passed.
void spin_until(const std::function<bool()>& done) {
  for (int i = 0; i < 5000 && !done(); ++i) {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    if (!done()) g_usleep(1000);
  }
}

TEST(MainLoopRunnerTest, PoolWorkIsAnsweredOnTheMainThreadInPostingOrder) {
  MainLoopRunner runner;
  const auto main_thread = std::this_thread::get_id();
  std::vector<int> order;
  std::atomic<int> off_main{0};
  for (int i = 0; i < 20; ++i)
    runner.run_on_worker([&, i] {
      if (std::this_thread::get_id() != main_thread) ++off_main;
      runner.post_to_main([&, i] {
        EXPECT_EQ(std::this_thread::get_id(), main_thread);
        order.push_back(i);
      });
    });
  spin_until([&] { return order.size() == 20; });
  EXPECT_EQ(off_main.load(), 20);
  ASSERT_EQ(order.size(), 20u);

  std::vector<int> posted;
  for (int i = 0; i < 5; ++i) runner.post_to_main([&, i] { posted.push_back(i); });
  spin_until([&] { return posted.size() == 5; });
  EXPECT_EQ(posted, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(MainLoopRunnerTest, AThrowingTaskDoesNotStopTheOthers) {
  MainLoopRunner runner;
  std::atomic<int> ran{0};
  runner.run_on_worker([] { throw std::runtime_error("pool task"); });
  runner.post_to_main([] { throw std::runtime_error("main task"); });
  runner.post_to_main([&] { ++ran; });
  runner.run_on_worker([&] { runner.post_to_main([&] { ++ran; }); });
  spin_until([&] { return ran == 2; });
  EXPECT_EQ(ran.load(), 2);
}

}  // namespace
}  // namespace tessaline::host::gtk
