// The crash hook: writes a crash record into the telemetry bucket "crashes" whenever a thread
// fails with an unrecoverable error, then lets the previous handling run.
#pragma once

namespace tessaline {

/// The start-up set-up step: installs the crash hook when the telemetry folder can be
/// resolved, and nothing otherwise. Never fails. Call once, on the main thread, after the
/// main window exists.
void install_crash_hook();

}  // namespace tessaline
