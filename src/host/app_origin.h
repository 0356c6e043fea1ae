// The app's fixed scheme and host. Local storage belongs to this origin: never change it.
#pragma once

#include <string_view>

namespace tessaline::host {

inline constexpr std::string_view kAppScheme = "tessaline";
inline constexpr std::string_view kAppOrigin = "tessaline://localhost";
inline constexpr std::string_view kAppHost = "localhost";

/// The content security policy of every served page: scripts (and workers) only from the app
/// scheme; no plug-ins; the page cannot be framed by another origin.
inline constexpr std::string_view kContentSecurityPolicy =
    "default-src 'self' tessaline:; "
    "script-src 'self' tessaline:; "
    "worker-src 'self' tessaline: blob:; "
    "style-src 'self' tessaline: 'unsafe-inline'; "
    "img-src 'self' tessaline: data: blob:; "
    "font-src 'self' tessaline: data:; "
    "connect-src 'self' tessaline: https: http://127.0.0.1:* http://localhost:*; "
    "object-src 'none'; base-uri 'self'; form-action 'none'; frame-ancestors 'self'";

/// The origin ("scheme://host[:port]") of `uri`, or an empty text when it has none.
std::string_view origin_of(std::string_view uri);

}  // namespace tessaline::host
