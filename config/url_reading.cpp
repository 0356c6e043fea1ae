/*
 * Parses one URL with GLib and copies its parts into strings the result owns, because the GUri is
 * released before returning.
 */
#include "url_reading.h"

namespace tessaline::policy {

std::optional<UrlParts> read_url(std::string_view text) {
  // g_uri_parse takes a C string, so anything after a NUL would be cut off unseen.
  if (text.find('\0') != std::string_view::npos) return std::nullopt;
  GUri* uri = g_uri_parse(std::string(text).c_str(), kUrlFlags, nullptr);
  if (!uri) return std::nullopt;
  UrlParts parts;
  parts.scheme = g_uri_get_scheme(uri);
  for (char& c : parts.scheme) c = g_ascii_tolower(c);
  if (const char* host = g_uri_get_host(uri)) parts.host = host;
  parts.port = g_uri_get_port(uri);
  parts.path = g_uri_get_path(uri);
  gchar* normal = g_uri_to_string(uri);
  parts.normal_form = normal;
  g_free(normal);
  g_uri_unref(uri);
  return parts;
}

}  // namespace tessaline::policy
