// The application builder that start-up fills (facilities, the set-up step, the managed
// `PendingOpens`, the command dispatcher) and the framework interface that builds and runs it.
// Portable: the GTK layer implements `Framework`; tests inject their own.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app_config.h"
#include "command_table.h"
#include "pending_opens.h"

namespace tessaline {

/// What initialising a facility decided: go on, or end this process now with `exit_code`
/// (a later start that handed its command line to the running instance ends with 0).
struct FacilityStart {
  std::optional<int> exit_now;
};

/// What the running application lends its facilities. Owned by the framework, alive for the
/// whole run. `emit` and `show_main_window` may be called from any thread (work is moved to the
/// main thread); `watch_readable` only while the application is built.
struct AppHandle {
  /// Sends `payload` to the page's listeners of `event`.
  std::function<void(const std::string& event, const nlohmann::json& payload)> emit;
  /// Shows the window `main`, restores it when minimised and gives it the focus.
  std::function<void()> show_main_window;
  /// Calls `on_ready` on the main thread, from the event loop, each time `fd` can be read, for
  /// the rest of the run. The fd stays the caller's and must stay open while the loop runs;
  /// `on_ready` must not throw. Empty when the framework has no event loop to watch with.
  std::function<void(int fd, std::function<void()> on_ready)> watch_readable;
  /// Runs a task later on the main thread, in the order posted; callable from any thread.
  /// Empty when the framework has no event loop.
  std::function<void(std::function<void()>)> post_to_main;
};

/// One facility, addressed by the page as "plugin:{name}|{op}". `init` runs while the
/// application is built, in registration order, on the main thread, before the framework opens
/// the display: it must not need one (a later start hands over where there is no display).
struct Facility {
  std::string name;
  std::function<FacilityStart(const AppConfig&, AppHandle&)> init;
};

/// Success, or the error text.
using StepResult = std::optional<std::string>;

/// The set-up step: run once on the main thread after the window `main` exists.
using SetupStep = std::function<StepResult()>;

/// Everything `run` registers, in registration order. Owned by `run` for the whole process.
struct AppBuilder {
  std::vector<Facility> facilities;
  SetupStep setup = [] { return StepResult{}; };
  std::unique_ptr<PendingOpens> pending_opens;
  /// The dispatcher's table: the program's own commands.
  std::unique_ptr<CommandTable> commands;
};

/// The web-view application framework: builds the application and runs its event loop.
class Framework {
 public:
  virtual ~Framework() = default;
  /// Initialises the facilities in order and prepares the window. Answers the exit code when a
  /// facility ends the start, an error text when building fails, or neither to go on.
  struct BuildOutcome {
    std::optional<int> exit_now;
    std::optional<std::string> error;
  };
  virtual BuildOutcome build(AppBuilder& builder, const AppConfig& config) = 0;
  /// Runs the event loop: creates the window when the loop is ready, then the set-up step,
  /// then dispatches until the last window is gone. Answers the process's exit code.
  virtual int run_event_loop() = 0;
};

/// The facility names, in the order start-up registers them.
inline const std::vector<std::string>& facility_names() {
  static const std::vector<std::string> names = {"single-instance", "dialog", "http", "deep-link", "opener"};
  return names;
}

}  // namespace tessaline
