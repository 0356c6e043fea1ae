// Thread names as the crash records show them, and the per-thread alternate signal stack that
// lets a crash record be written even when a thread has run out of stack.
//
// A crash record names the failing thread by the name the program gave it here; a thread the
// program did not name (one a library or the system started) is "unnamed", except the thread
// the process started on, which is "main". The system's own thread names cannot tell these
// apart on Linux (a new thread inherits its creator's name), so the program's names are kept
// per thread here.
#pragma once

#include <string_view>

namespace tessaline {

/// Gives the calling thread `name` (at most 63 bytes are kept; the system sees the first 15)
/// and an alternate signal stack. Call first thing in every thread the program starts.
void name_current_thread(std::string_view name);

/// The name given by name_current_thread on this thread, or "" when none was given.
/// Async-signal-safe.
std::string_view current_thread_name();

/// True on the thread the process started on. Async-signal-safe.
bool is_start_thread();

/// Gives the calling thread an alternate signal stack, unless it already has one. The stack
/// is released when the thread ends.
void ensure_signal_stack();

}  // namespace tessaline
