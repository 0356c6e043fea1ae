// Handing addresses and folders to the user's own programs through xdg-open, started with an
// argument vector (never through a shell). The page's operations are desktop_facilities.h.
#pragma once

#include <optional>
#include <string>

#include "gtk_compat.h"

namespace tessaline::host::gtk {

/// Starts `xdg-open target`. Answers the error text ("open {target}: ..."), or nothing once
/// started. Main thread only.
std::optional<std::string> open_with_system(const std::string& target);

/// Hands `url` to the system opener when the opener's scope allows it. Answers the error text
/// ("Not allowed to open url ..." for an address outside the scope), or nothing on success.
std::optional<std::string> open_url_with_system(const std::string& url);

}  // namespace tessaline::host::gtk
