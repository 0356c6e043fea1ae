// The crash hook: writes a crash record into the telemetry bucket "crashes" whenever a thread
// fails with an unrecoverable error, then lets the previous handling run, so the process ends
// as it would have without the hook.
//
// Unrecoverable failures are an uncaught exception or any other call of std::terminate (also
// an exception escaping a std::thread function or a guard_callback, see callback_guard.h), and
// the fatal signals SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT. The previous handling is the
// terminate handler, or the signal's disposition, that was in place at installation.
#pragma once

#include <string>

namespace tessaline {

namespace telemetry {
class TelemetryStore;
}

/// The start-up set-up step: installs the crash hook when the telemetry folder can be
/// resolved, and nothing otherwise. Never fails. Call once, on the main thread, after the
/// main window exists; later calls do nothing. Does no file input or output. In a start with
/// --automation and TESSALINE_TEST_FAIL_THREAD set (the end-to-end suite only), it then makes
/// the program fail as start_requested_test_failure describes.
void install_crash_hook();

/// The same over `store`'s telemetry root (tests).
void install_crash_hook(telemetry::TelemetryStore& store);

/// Installs the hook writing into `crash_dir`, which need not exist (the hook makes it, with
/// its parents, at each failure). Does nothing when a hook is installed already.
void install_crash_hook_at(const std::string& crash_dir);

/// The environment variable the test-only failure reads.
inline constexpr const char* kTestFailureVariable = "TESSALINE_TEST_FAIL_THREAD";

/// Test-only: when `started_for_automation` (the program was started with --automation) and
/// the environment variable TESSALINE_TEST_FAIL_THREAD holds a name, starts a thread of that
/// name that fails with an uncaught exception ("test failure on thread {name}"), which ends
/// the program through the crash hook. Does nothing in any other start.
void start_requested_test_failure(bool started_for_automation);

}  // namespace tessaline
