// Start-up: assembles the application in its fixed order, builds the configuration on a thread
// of its own with an 8 MiB stack, builds the application and runs the event loop.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "startup.h"

namespace tessaline {

/// The stack size of the configuration thread: 8 MiB.
inline constexpr std::size_t kConfigThreadStack = 8 * 1024 * 1024;

/// Runs `body` on a new thread with a stack of `stack_bytes` and waits for it. Answers the
/// system's error text when the thread cannot be created.
using ThreadRunner = std::function<std::optional<std::string>(std::size_t stack_bytes, std::function<void()> body)>;

/// The POSIX thread runner (pthread attributes with the given stack size; joined).
ThreadRunner posix_thread_runner();

/// What `run` is given. Each piece may be replaced by tests.
struct StartupDeps {
  std::vector<std::string> argv;
  Framework* framework = nullptr;
  /// Builds the configuration (on the configuration thread). May throw.
  std::function<AppConfig()> build_config = build_app_config;
  /// Fills the dispatcher's table.
  std::function<void(CommandTable&, PendingOpens&)> register_commands;
  /// The set-up step (the crash hook's installation).
  SetupStep setup;
  /// Fills the five facility slots; called once per name in order. Unknown names get no-ops.
  std::function<Facility(const std::string& name)> facility;
  ThreadRunner thread_runner = posix_thread_runner();
  std::ostream* err = nullptr;  // defaults to std::cerr
};

/// Runs the whole start and the event loop; answers the process's exit code: 0 after the event
/// loop ends or when another instance took this start over, 101 on a start-up failure.
int run(StartupDeps deps);

}  // namespace tessaline
