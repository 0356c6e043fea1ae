#include "run.h"

#include <pthread.h>

#include <cstring>
#include <exception>
#include <iostream>
#include <memory>

namespace tessaline {

namespace {

constexpr int kStartFailure = 101;

struct ThreadBody {
  std::function<void()> body;
};

void* thread_entry(void* arg) {
  std::unique_ptr<ThreadBody> owned(static_cast<ThreadBody*>(arg));
  owned->body();
  return nullptr;
}

}  // namespace

ThreadRunner posix_thread_runner() {
  return [](std::size_t stack_bytes, std::function<void()> body) -> std::optional<std::string> {
    pthread_attr_t attr;
    if (int rc = pthread_attr_init(&attr)) return std::string(std::strerror(rc));
    int rc = pthread_attr_setstacksize(&attr, stack_bytes);
    pthread_t thread;
    auto* payload = new ThreadBody{std::move(body)};
    if (rc == 0) rc = pthread_create(&thread, &attr, thread_entry, payload);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
      delete payload;
      return std::string(std::strerror(rc)) + " (os error " + std::to_string(rc) + ")";
    }
    pthread_join(thread, nullptr);
    return std::nullopt;
  };
}

int run(StartupDeps deps) {
  std::ostream& err = deps.err ? *deps.err : std::cerr;

  // 1. The builder with the framework's defaults.
  AppBuilder builder;

  // 2. The five facilities, in their fixed order.
  for (const auto& name : facility_names()) {
    Facility facility = deps.facility ? deps.facility(name) : Facility{};
    facility.name = name;
    if (!facility.init) facility.init = [](const AppConfig&, AppHandle&) { return FacilityStart{}; };
    builder.facilities.push_back(std::move(facility));
  }

  // 3. The set-up step.
  if (deps.setup) builder.setup = deps.setup;

  // 4. The files named on this start's command line.
  builder.pending_opens = std::make_unique<PendingOpens>(collect_launch_paths(deps.argv));

  // 5. The dispatcher's command table.
  builder.commands = std::make_unique<CommandTable>();
  if (deps.register_commands) deps.register_commands(*builder.commands, *builder.pending_opens);

  // 6. The configuration, on a thread of its own with an 8 MiB stack.
  std::optional<AppConfig> config;
  std::string config_failure;
  auto thread_error = deps.thread_runner(kConfigThreadStack, [&] {
    try {
      config = deps.build_config();
    } catch (const std::exception& e) {
      config_failure = e.what();
    } catch (...) {
      config_failure = "unknown error";
    }
  });
  if (thread_error) {
    err << "unable to create thread with 8MiB stack: " << *thread_error << '\n';
    return kStartFailure;
  }
  if (!config) {
    err << "building the configuration failed during its creation: " << config_failure << '\n';
    return kStartFailure;
  }

  // 7. Build the application; the second-launch facility may end this start here.
  if (!deps.framework) {
    err << "error while building Tessaline: no web-view framework\n";
    return kStartFailure;
  }
  auto outcome = deps.framework->build(builder, *config);
  if (outcome.exit_now) return *outcome.exit_now;
  if (outcome.error) {
    err << "error while building Tessaline: " << *outcome.error << '\n';
    return kStartFailure;
  }

  // 8-9. The event loop: window, set-up step, then messages until the last window is gone.
  return deps.framework->run_event_loop();
}

}  // namespace tessaline
