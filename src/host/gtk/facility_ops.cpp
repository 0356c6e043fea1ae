/*
 * Launches xdg-open on a target and returns a failed start as text; the URL variant runs two
 * checks before sharing that launch.
 */
#include "facility_ops.h"

#include "access_policy.h"

namespace tessaline::host::gtk {

std::optional<std::string> open_with_system(const std::string& target) {
  // The casts only satisfy GLib's non-const signature; argv borrows target's buffer.
  gchar* argv[] = {const_cast<gchar*>("xdg-open"), const_cast<gchar*>(target.c_str()), nullptr};
  GError* error = nullptr;
  // Success means only that xdg-open started: GLib reaps the child itself, so a later non-zero
  // exit goes unreported.
  if (!g_spawn_async(nullptr, argv, nullptr, GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL), nullptr,
                     nullptr, nullptr, &error)) {
    std::string message = "open " + target + ": " + (error ? error->message : "cannot start xdg-open");
    g_clear_error(&error);
    return message;
  }
  return std::nullopt;
}

std::optional<std::string> open_url_with_system(const std::string& url) {
  if (auto refusal = policy::refuse_opener_url(url)) return refusal;
  // The scope admits only scheme-led addresses, so the URL can never read as an option.
  if (url.empty() || url.front() == '-') return "Not allowed to open url " + url;
  return open_with_system(url);
}

}  // namespace tessaline::host::gtk
