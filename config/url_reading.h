// How the program reads a URL: with GLib's g_uri_parse and the flags libsoup parses with, so
// that the access policy checks an address exactly as the HTTP facility's sender will read it,
// and deep links take the same parser's normal form. Pure and thread safe.
#pragma once

#include <glib.h>

#include <optional>
#include <string>
#include <string_view>

namespace tessaline::policy {

/// libsoup's SOUP_HTTP_URI_FLAGS: the password kept apart, path, query and fragment left
/// percent-encoded, and the scheme's default port and empty path normalised.
inline constexpr GUriFlags kUrlFlags = GUriFlags(G_URI_FLAGS_HAS_PASSWORD | G_URI_FLAGS_ENCODED_PATH |
                                                 G_URI_FLAGS_ENCODED_QUERY | G_URI_FLAGS_ENCODED_FRAGMENT |
                                                 G_URI_FLAGS_SCHEME_NORMALIZE);

/// A URL as g_uri_parse reads it with kUrlFlags.
struct UrlParts {
  /// In lower case.
  std::string scheme;
  /// The host as GLib reads it (percent-decoded, an international name in its ASCII form, an
  /// IPv6 literal without brackets); nothing when the URL has no authority ("mailto:a@b").
  std::optional<std::string> host;
  /// The port given, or the scheme's default where GLib knows one (http and https among them);
  /// -1 when there is neither.
  int port = -1;
  /// Still percent-encoded, with dot segments removed.
  std::string path;
  /// The whole URL in GLib's normal form.
  std::string normal_form;
};

/// The parts of `text`, or nothing when g_uri_parse refuses it (a relative reference, a port
/// out of 0..65535, a bad percent-encoding, bytes that are not UTF-8, a NUL).
std::optional<UrlParts> read_url(std::string_view text);

}  // namespace tessaline::policy
