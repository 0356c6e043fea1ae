// How this process was started, for what only a test run may change (the end-to-end suites
// start the program with --automation). Read from the process's own command line, so it needs
// no hand-over from start-up. Thread safe.
#pragma once

#include <optional>
#include <string>

namespace tessaline {

/// True when this process was started with the argument --automation (after the program's
/// own name). Reads /proc/self/cmdline on every call; false when it cannot be read.
bool started_for_automation();

/// The environment variable's value, read only in a run started with --automation; nothing in
/// the released program, whose settings are what was compiled in.
std::optional<std::string> automation_setting(const char* variable);

}  // namespace tessaline
