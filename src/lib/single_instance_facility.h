// The facility `single-instance`: while the application is built, a later start hands its
// command line to the running instance and ends with exit code 0; the running instance serves
// later starts with `on_second_instance` for the rest of the process.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "env.h"
#include "pending_opens.h"
#include "second_launch.h"
#include "single_instance.h"
#include "startup.h"

namespace tessaline {

/// What the facility needs besides the configuration and the application handle.
struct SingleInstanceSetup {
  /// This process's command line, the program path first.
  std::vector<std::string> argv;
  /// The managed pending opens, asked for when the facility starts (it exists by then).
  std::function<PendingOpens*()> pending_opens;
  /// The deep-link facility's current link; may be null.
  DeepLinkState* deep_link = nullptr;
  Env* env = &Env::posix();
  /// How long a later start may take to send its message.
  std::chrono::milliseconds deadline = kSecondLaunchDeadline;
};

/// The facility. Its start answers exit code 0 when a running instance took this start over;
/// otherwise this process becomes the running instance (or, when the exchange is unavailable,
/// goes on alone). Later starts are accepted through the handle's `watch_readable`, read off the
/// main thread and handled on it through `post_to_main`; a framework without both gets no
/// exchange (each start then runs alone).
Facility single_instance_facility(SingleInstanceSetup setup);

}  // namespace tessaline
