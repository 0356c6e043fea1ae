// The grants of the window `main`, as data. Each group below is one grant of the policy; the
// operation keys it covers are "plugin:{facility}|{op}".
#include <cstdlib>

#include "access_policy.h"
#include "launch_mode.h"

namespace tessaline::policy {

namespace {

// The three constants carry no trailing slash. They serve as they stand unless a test run supplies
// its own origin.
constexpr const char* kServiceOrigin = "https://api.tessaline.brackenfold.com";
constexpr const char* kStagingOrigin = "https://staging-api.tessaline.brackenfold.com";
constexpr const char* kFeedbackOrigin = "https://api.qaidfeedback.com";

// One row of the policy. Its facility and each of its operations are joined into the keys of
// operation_table().
struct GrantGroup {
  const char* name;
  const char* facility;
  std::vector<const char*> operations;
  // Rows that leave this out get grants without a URL scope. refuse_operation() looks only at a
  // grant's windows, so the address itself is checked separately, by refuse_http_url().
  bool http_scope = false;
};

// Keys are looked up by exact text, so an operation missing or misspelt here is refused. A
// facility may fill several rows, as window does.
const std::vector<GrantGroup>& grant_groups() {
  static const std::vector<GrantGroup> groups = {
      // core defaults: the default operation sets of the nine core facilities
      {"core defaults", "path",
       {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve", "resolve_directory"}},
      {"core defaults", "event", {"emit", "emit_to", "listen", "unlisten"}},
      {"core defaults", "window",
       {"activity_name", "available_monitors", "current_monitor", "cursor_position", "get_all_windows",
        "inner_position", "inner_size", "internal_toggle_maximize", "is_always_on_top", "is_closable",
        "is_decorated", "is_enabled", "is_focused", "is_fullscreen", "is_maximizable", "is_maximized",
        "is_minimizable", "is_minimized", "is_resizable", "is_visible", "monitor_from_point", "outer_position",
        "outer_size", "primary_monitor", "scale_factor", "scene_identifier", "theme", "title"}},
      {"core defaults", "webview", {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
      {"core defaults", "app",
       {"bundle_type", "identifier", "name", "register_listener", "remove_listener", "supports_multiple_windows",
        "version", "framework_version"}},
      {"core defaults", "image", {"from_bytes", "from_path", "new", "rgba", "size"}},
      {"core defaults", "resources", {"close"}},
      {"core defaults", "menu",
       {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new", "popup", "prepend",
        "remove", "remove_at", "set_accelerator", "set_as_app_menu", "set_as_help_menu_for_nsapp",
        "set_as_window_menu", "set_as_windows_menu_for_nsapp", "set_checked", "set_enabled", "set_icon", "set_text",
        "text"}},
      {"core defaults", "tray",
       {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_icon_with_as_template",
        "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"}},
      {"window title", "window", {"set_title"}},
      {"window destruction", "window", {"destroy"}},
      {"dialog defaults", "dialog", {"message", "open", "save"}},
      {"HTTP defaults", "http", {"fetch", "fetch_cancel", "fetch_send", "fetch_read_body", "fetch_cancel_body"}, true},
      {"opener defaults", "opener", {"open_url", "reveal_item_in_dir"}},
      {"deep-link defaults", "deep-link", {"get_current"}},
  };
  return groups;
}

// The setting's value without its trailing "/"s when it is given and not empty, else the
// built-in origin.
std::string origin_setting(const std::optional<std::string>& value, std::string_view built_in) {
  std::string origin = value && !value->empty() ? *value : std::string(built_in);
  while (!origin.empty() && origin.back() == '/') origin.pop_back();
  return origin;
}

}  // namespace

// The static is set on the first call and kept, so the HTTP scope and the content security policy
// use the same origin for the whole run.
const std::string& service_origin() {
  static const std::string origin = origin_setting(automation_setting("TESSALINE_SERVICE_ORIGIN"), kServiceOrigin);
  return origin;
}

const std::string& staging_origin() {
  static const std::string origin = origin_setting(automation_setting("TESSALINE_STAGING_ORIGIN"), kStagingOrigin);
  return origin;
}

const std::string& feedback_origin() {
  static const std::string origin = origin_setting(automation_setting("TESSALINE_FEEDBACK_ORIGIN"), kFeedbackOrigin);
  return origin;
}

// Sources within a directive are parted by spaces and directives by semicolons, so the separators
// around the three origins matter: without one, two origins would fuse into a single source.
const std::string& content_security_policy() {
  // The page reaches the network itself only for the feedback form (the maker's service is
  // reached through the HTTP facility, which this policy does not govern); scripts and workers
  // come only from the packed assets.
  static const std::string policy = "default-src 'self' tessaline:; "
                                    "script-src 'self' tessaline:; "
                                    "worker-src 'self' tessaline: blob:; "
                                    "style-src 'self' tessaline: 'unsafe-inline'; "
                                    "img-src 'self' tessaline: data: blob:; "
                                    "font-src 'self' tessaline: data:; "
                                    "connect-src 'self' tessaline: " +
                                    service_origin() + " " + staging_origin() + " " + feedback_origin() +
                                    "; "
                                    "object-src 'none'; base-uri 'self'; form-action 'none'; frame-ancestors 'self'";
  return policy;
}

const UrlScope& http_scope() {
  static const UrlScope scope{{service_origin() + "/**", staging_origin() + "/**", "http://localhost:*/**"}, {}};
  return scope;
}

const UrlScope& opener_scope() {
  static const UrlScope scope{{"mailto:*", "tel:*", "http://*", "https://*"}, {}};
  return scope;
}

const std::map<std::string, std::vector<Grant>, std::less<>>& operation_table() {
  // Built on the first call and constant afterwards. The builder must not call operation_table()
  // itself, since re-entering a static's initialisation is undefined.
  static const auto table = [] {
    std::map<std::string, std::vector<Grant>, std::less<>> out;
    for (const auto& group : grant_groups()) {
      for (const char* op : group.operations) {
        // The label has no "*", so it matches the window "main" alone; "main-2" would be refused.
        Grant grant{{"main"}, {}, std::nullopt};
        if (group.http_scope) grant.scope = http_scope();
        // Gives keys such as "plugin:http|fetch". Appending means that an operation listed in two
        // groups would keep both grants, and either one would be enough to allow it.
        out[std::string("plugin:") + group.facility + "|" + op].push_back(std::move(grant));
      }
    }
    return out;
  }();
  return table;
}

}  // namespace tessaline::policy
