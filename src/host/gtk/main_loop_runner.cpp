#include "main_loop_runner.h"

#include <exception>
#include <iostream>

namespace tessaline::host::gtk {

namespace {

using Task = std::function<void()>;

// No exception may cross into GLib: a failing task is reported and dropped.
void run_guarded(Task& task) {
  try {
    task();
  } catch (const std::exception& e) {
    std::cerr << "tessaline: task failed: " << e.what() << '\n';
  } catch (...) {
    std::cerr << "tessaline: task failed\n";
  }
}

gboolean run_main_task(gpointer data) {
  auto* task = static_cast<Task*>(data);
  run_guarded(*task);
  return G_SOURCE_REMOVE;
}

void delete_task(gpointer data) { delete static_cast<Task*>(data); }

void run_pool_task(gpointer data, gpointer) {
  auto* task = static_cast<Task*>(data);
  run_guarded(*task);
  delete task;
}

}  // namespace

MainLoopRunner::MainLoopRunner() {
  pool_ = g_thread_pool_new(run_pool_task, nullptr, 4, FALSE, nullptr);
}

MainLoopRunner::~MainLoopRunner() {
  if (pool_) g_thread_pool_free(pool_, FALSE, TRUE);
}

void MainLoopRunner::post_to_main(std::function<void()> task) {
  // Idle sources of one priority run in the order they were added.
  g_idle_add_full(G_PRIORITY_DEFAULT, run_main_task, new Task(std::move(task)), delete_task);
}

void MainLoopRunner::run_on_worker(std::function<void()> task) {
  auto* owned = new Task(std::move(task));
  GError* error = nullptr;
  if (!g_thread_pool_push(pool_, owned, &error)) {
    // No thread to run it: run it here rather than lose the call's answer.
    g_clear_error(&error);
    run_pool_task(owned, nullptr);
  }
}

}  // namespace tessaline::host::gtk
