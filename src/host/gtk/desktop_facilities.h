// The facilities the page reaches as "plugin:{facility}|{op}": dialogs, the window menu, the
// window and its close request, events, HTTP, the opener, deep links, and the framework's app,
// path, image, webview and resources operations (the tray answers that it has no place here).
#pragma once

#include <functional>

#include "app_config.h"
#include "app_window.h"
#include "bridge.h"

namespace tessaline::host::gtk {

/// Registers every desktop facility operation on `bridge` (a later registration of a key
/// replaces an earlier one). `window` answers the window `main` once it exists (null before,
/// and its accessors answer null once it is gone). Main thread only; the facilities live as
/// long as `bridge` holds them.
///
/// Test seam: when the program runs with --automation AND TESSALINE_TEST_DIALOGS names a
/// folder, every dialog, once on screen, is described as one JSON line in
/// "{folder}/shown.jsonl" (title and text as GTK holds them; for a file dialog the default
/// path it was asked to open with) and answered by the next unused
/// line of "{folder}/answers.txt" (a test appends its answers)
/// ("ok", "cancel", "yes", "no", "replace", or "path:/abs/path" and optionally
/// "path:/abs/path|filter:Name" for file dialogs); with no line left it waits for real input.
/// With --automation AND TESSALINE_TEST_CLOSE_AS_PAGE_ENDS set, SIGUSR1 asks to close the
/// window as its close button does and ends the page's process in the same main-loop turn.
void add_desktop_facilities(Bridge& bridge, const AppConfig& config, std::function<AppWindow*()> window);

}  // namespace tessaline::host::gtk
