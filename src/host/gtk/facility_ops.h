// The facility operations built so far: the dialog facility's message box (behind the page's
// alert and confirm) and the opener's open_url (behind link clicks).
#pragma once

#include <string>

#include "bridge.h"
#include "gtk_compat.h"

namespace tessaline::host::gtk {

/// Hands `url` to the system opener (xdg-open, argument vector, no shell) when the opener's
/// scope allows it. Answers the error text, or nothing on success.
std::optional<std::string> open_url_with_system(const std::string& url);

/// Adds "plugin:dialog|message" and "plugin:opener|open_url" to `bridge`. `parent` answers the
/// window that dialogs belong to (may answer null).
void add_facility_ops(Bridge& bridge, std::function<GtkWindow*()> parent);

}  // namespace tessaline::host::gtk
