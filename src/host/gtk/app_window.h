// The window `main`: a GtkWindow holding the one WebKitWebView, set up from the configuration,
// with the page scripts, the command channel's transport and the navigation rules.
#pragma once

#include <functional>
#include <string>

#include "app_config.h"
#include "bridge.h"
#include "gtk_compat.h"

namespace tessaline::host::gtk {

/// The fragment of the page's address when it is loaded again after its process ended; the
/// front end reads it (frontend/src/platform/pageReload.ts).
inline constexpr const char* kAfterCrashFragment = "#after-crash";

/// Main thread only. The window owns itself once shown: GTK destroys it when it is closed;
/// `destroyed()` then answers true and the accessors answer null.
class AppWindow {
 public:
  /// `context` carries the app scheme; `bridge` must outlive the window.
  /// `opens_waiting`: files were waiting to be opened as the window was made (the page is told).
  AppWindow(const WindowConfig& config, WebKitWebContext* context, Bridge& bridge, bool automation,
            bool opens_waiting = false);
  AppWindow(const AppWindow&) = delete;
  AppWindow& operator=(const AppWindow&) = delete;
  ~AppWindow();

  /// Loads the configured content from the app origin and shows the window.
  void load_and_show();
  /// Hands `payload` to the page's listeners of `event`.
  void emit(const std::string& event, const nlohmann::json& payload);
  /// Like `emit`, then tells `done` on the main thread whether the page ran the delivery: false
  /// when its process ended (or the page was replaced) before it did, or the window is gone.
  void emit_then(const std::string& event, const nlohmann::json& payload, std::function<void(bool delivered)> done);
  /// Shows, restores and focuses the window.
  void present();

  GtkWindow* window() const { return window_; }
  WebKitWebView* view() const { return view_; }
  bool destroyed() const { return window_ == nullptr; }

 private:
  static void on_destroy(GtkWidget*, gpointer self);
  static gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer self);
  static void on_page_process_ended(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType, gpointer self);

  WindowConfig config_;
  Bridge& bridge_;
  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  WebKitUserContentManager* content_ = nullptr;
};

}  // namespace tessaline::host::gtk
