// The edge of every callback that GTK, GLib or WebKit makes into the program's code.
//
// A C++ exception must never unwind through the C frames of those libraries. Wrapping the
// callback's body in guard_callback turns an exception that escapes it into the program's
// unrecoverable-failure path instead: std::terminate, which (once install_crash_hook has run)
// writes a crash record with the exception's message and the stack at the throw, then lets
// the previous handling end the process.
//
//   g_signal_connect(window, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
//     return tessaline::guard_callback([&] { return static_cast<Shell*>(data)->on_close(); });
//   }), shell);
#pragma once

#include <functional>
#include <utility>

namespace tessaline {

/// Runs `callback` and answers its result. An exception escaping it ends the process through
/// std::terminate (noexcept), so nothing ever unwinds into the caller. Any thread.
template <class F>
decltype(auto) guard_callback(F&& callback) noexcept {
  return std::invoke(std::forward<F>(callback));
}

}  // namespace tessaline
