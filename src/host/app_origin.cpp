/*
 * Cuts a URI's origin out as a view into the caller's text, which must outlive the result.
 */
#include "app_origin.h"

namespace tessaline::host {

std::string_view origin_of(std::string_view uri) {
  auto sep = uri.find("://");
  if (sep == std::string_view::npos || sep == 0) return {};
  auto end = uri.find_first_of("/?#", sep + 3);
  return end == std::string_view::npos ? uri : uri.substr(0, end);
}

}  // namespace tessaline::host
