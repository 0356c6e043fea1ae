// The web-view application framework on GTK 3 and WebKitGTK: builds the application from the
// builder and the configuration, and runs the GTK main loop with the window `main`.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app_window.h"
#include "asset_store.h"
#include "bridge.h"
#include "main_loop_runner.h"
#include "startup.h"

namespace tessaline::host::gtk {

/// Main thread only, one per process. A start with --automation (started_for_automation)
/// lets WebKitWebDriver drive the window.
class GtkFramework final : public Framework {
 public:
  GtkFramework();
  ~GtkFramework() override;

  BuildOutcome build(AppBuilder& builder, const AppConfig& config) override;
  int run_event_loop() override;

  /// Hands `payload` to the page's listeners of `event`; callable from any thread.
  void emit(const std::string& event, const nlohmann::json& payload);

 private:
  static gboolean on_ready(gpointer self);
  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self);
  static WebKitWebView* on_automation_create_view(WebKitAutomationSession*, gpointer self);
  void quit_when_closed();
  /// After the loop: lets the web view go and waits, within a bound, for the network process to
  /// write out the page's storage and end.
  void end_web_view();
  /// Calls `on_ready` from the main loop whenever `fd` is readable, until this is destroyed.
  void watch_readable(int fd, std::function<void()> on_ready);
  /// Creates the window `main`, loads the page and runs the set-up step, once; never once the
  /// program is on its way out.
  void ensure_window();

  static constexpr const char* kStorageProcess = "WebKitNetworkProcess";
  static constexpr std::chrono::milliseconds kStorageEndLimit{3000};

  bool automation_ = false;
  bool ending_ = false;
  int exit_code_ = 0;
  AppBuilder* builder_ = nullptr;
  AppConfig config_;
  AppHandle handle_;
  std::unique_ptr<AssetStore> assets_;
  std::unique_ptr<MainLoopRunner> runner_;
  std::unique_ptr<Bridge> bridge_;
  WebKitWebContext* context_ = nullptr;
  std::unique_ptr<AppWindow> window_;
  std::vector<guint> watches_;
};

}  // namespace tessaline::host::gtk
