// The TaskRunner of the GTK layer: the main thread is the GLib default main context, the
// worker pool a GThreadPool.
#pragma once

#include <glib.h>

#include "task_runner.h"

namespace tessaline::host::gtk {

/// Thread safe. Create and destroy on the main thread; destruction waits for running tasks.
class MainLoopRunner final : public TaskRunner {
 public:
  MainLoopRunner();
  ~MainLoopRunner() override;
  void post_to_main(std::function<void()> task) override;
  void run_on_worker(std::function<void()> task) override;

 private:
  GThreadPool* pool_ = nullptr;
};

}  // namespace tessaline::host::gtk
