// The one place where GTK and WebKitGTK version differences are handled. Everything in
// src/host/gtk includes GTK and WebKit through this header.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#if !WEBKIT_CHECK_VERSION(2, 40, 0)
#error "WebKitGTK 2.40 or later is needed (script message handlers with reply)"
#endif

namespace tessaline::host::compat {

/// Runs `script` in the page's main world, ignoring its result.
inline void evaluate_script(WebKitWebView* view, const char* script) {
  webkit_web_view_evaluate_javascript(view, script, -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

/// A web context whose data (local storage and the rest) lives in `data_dir` and whose caches
/// live in `cache_dir`: the persistent profile.
inline WebKitWebContext* persistent_context(const char* data_dir, const char* cache_dir) {
  WebKitWebsiteDataManager* manager =
      webkit_website_data_manager_new("base-data-directory", data_dir, "base-cache-directory", cache_dir, nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);
  return context;
}

}  // namespace tessaline::host::compat
