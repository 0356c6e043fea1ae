// The app's fixed scheme and host. Local storage belongs to this origin: never change it.
#pragma once

#include <string_view>

namespace tessaline::host {

inline constexpr std::string_view kAppScheme = "tessaline";
inline constexpr std::string_view kAppOrigin = "tessaline://localhost";
inline constexpr std::string_view kAppHost = "localhost";

/// The origin ("scheme://host[:port]") of `uri`, or an empty text when it has none.
std::string_view origin_of(std::string_view uri);

}  // namespace tessaline::host
