// What the desktop facilities share: the window `main` as they reach it, the event
// bookkeeping, the menus, the close request and the dialog test seam. Internal to src/host/gtk.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app_config.h"
#include "app_window.h"
#include "bridge.h"
#include "event_hub.h"
#include "gtk_compat.h"
#include "menu_description.h"

namespace tessaline::host::gtk {

/// Main thread only; lives as long as the operations that hold it.
struct DesktopShell {
  AppConfig config;
  std::function<AppWindow*()> window;
  EventHub events;
  MenuRegistry menus;
  std::vector<std::string> launch_args;  // this process's command line
  std::optional<std::string> test_dialog_dir;

  GtkWidget* layout = nullptr;   // the box holding the menu bar above the view
  GtkWidget* menu_bar = nullptr;
  GtkAccelGroup* accelerators = nullptr;
  GtkWidget* notice = nullptr;   // the one-line notice above the view, while shown
  GtkWindow* hooked = nullptr;   // the window whose close and load signals are connected
  size_t answers_used = 0;
  /// Closers of the resources the facilities hand out (menus, requests, bodies, images); each
  /// answers whether it knew the resource id. Menu ids count from 1, request and body ids from
  /// kHttpRids, image ids from kImageRids, so an id names one resource.
  std::vector<std::function<bool(uint32_t)>> closers;
  static constexpr uint32_t kHttpRids = 0x40000000;
  static constexpr uint32_t kImageRids = 0x60000000;

  GtkWindow* gtk_window();
  WebKitWebView* view();
  /// Connects the close request and the page-load reset to the window, once per window.
  void ensure_hooks();
  /// Sends `event` to the page's listeners.
  void emit(const std::string& event, const nlohmann::json& payload);
  /// The user asked to close the window: the page decides when it listens, else it closes.
  void request_close();
  /// Sends the close request to the listening page; should the page never run it (its
  /// process ended first), the window closes.
  void ask_page_to_close();
  /// Draws the installed menu as the window's menu bar (replacing the one drawn before).
  void draw_menu();
  /// Shows one line above the page, with a button that closes it (replacing an earlier one).
  void show_notice(const std::string& text);

  /// The seam's next answer for a dialog just shown, after recording `shown`; nothing when the
  /// seam is off or has no answer left.
  std::optional<std::string> test_answer(const nlohmann::json& shown);
};

/// "{key} is not available on Linux": the one refusal of operations without meaning here.
std::string not_on_this_platform(std::string_view key);

/// A text argument, or nothing when missing or not a text.
std::optional<std::string> text_arg(const nlohmann::json& args, const char* name);
/// The failure for a missing or malformed argument of `key`.
CommandReply bad_arg(std::string_view key, const char* name, const char* expected);

/// Registration of each facility's operations.
void add_dialog_ops(Bridge& bridge, DesktopShell& shell);
void add_menu_ops(Bridge& bridge, DesktopShell& shell);
void add_window_ops(Bridge& bridge, DesktopShell& shell);
void add_event_ops(Bridge& bridge, DesktopShell& shell);
void add_http_ops(Bridge& bridge, DesktopShell& shell);
void add_opener_ops(Bridge& bridge, DesktopShell& shell);
void add_app_ops(Bridge& bridge, DesktopShell& shell);

}  // namespace tessaline::host::gtk
