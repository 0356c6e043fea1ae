#include "gtk_framework.h"

#include <glib-unix.h>
#include <glib/gstdio.h>

#include <algorithm>
#include <iostream>

#include "access_policy.h"
#include "app_origin.h"
#include "asset_scheme.h"
#include "child_processes.h"
#include "desktop_facilities.h"
#include "launch_mode.h"
#include "window_icon.h"

namespace tessaline::host::gtk {

GtkFramework::GtkFramework() : automation_(started_for_automation()) {}

GtkFramework::~GtkFramework() {
  for (guint source : watches_) g_source_remove(source);
  window_.reset();
  bridge_.reset();
  runner_.reset();
  if (context_) g_object_unref(context_);
}

Framework::BuildOutcome GtkFramework::build(AppBuilder& builder, const AppConfig& config) {
  builder_ = &builder;
  config_ = config;
  // Neither the runner nor the facilities' start needs the display, so it is opened only once
  // they are done: a later start hands its command line over and ends even where there is no
  // display at all (a terminal, a file manager of another session).
  runner_ = std::make_unique<MainLoopRunner>();
  handle_.emit = [this](const std::string& event, const nlohmann::json& payload) { emit(event, payload); };
  handle_.show_main_window = [this] {
    runner_->post_to_main([this] {
      if (window_) window_->present();
    });
  };
  handle_.watch_readable = [this](int fd, std::function<void()> on_ready) { watch_readable(fd, std::move(on_ready)); };
  handle_.post_to_main = [this](std::function<void()> task) { runner_->post_to_main(std::move(task)); };

  // The facilities in registration order; the second-launch one may end the start here.
  for (auto& facility : builder.facilities) {
    FacilityStart start = facility.init(config_, handle_);
    if (start.exit_now) return {start.exit_now, std::nullopt};
  }
  if (!gtk_init_check(nullptr, nullptr)) return {std::nullopt, "cannot open the display"};

  auto profile = webview_profile_folder(config_.identifier, process_env());
  if (!profile) return {std::nullopt, "no data folder: neither XDG_DATA_HOME nor HOME is set"};
  const std::string data_dir = profile->string();
  const std::string cache_dir = (*profile / "cache").string();
  if (g_mkdir_with_parents(cache_dir.c_str(), 0700) != 0)
    return {std::nullopt, "cannot create the web view's profile folder " + data_dir};

  assets_ = std::make_unique<AssetStore>(config_.frontend);
  context_ = compat::persistent_context(data_dir.c_str(), cache_dir.c_str());
  register_asset_scheme(context_, *assets_);
  if (automation_) {
    webkit_web_context_set_automation_allowed(context_, TRUE);
    g_signal_connect(context_, "automation-started", G_CALLBACK(on_automation_started), this);
  }

  std::string key;
  try {
    key = make_launch_key();
  } catch (const std::exception& e) {
    return {std::nullopt, e.what()};
  }
  bridge_ = std::make_unique<Bridge>(*builder.commands, policy::refuse_operation, std::move(key),
                                     std::string(kAppOrigin), *runner_);
  add_desktop_facilities(*bridge_, config_, [this] { return window_.get(); });
  set_default_window_icon();
  return {};
}

int GtkFramework::run_event_loop() {
  g_idle_add(on_ready, this);
  // A termination request (log-out, a test driver ending its session) takes the same road as
  // closing the window, so the web view's storage is written out before the process ends.
  auto on_terminate = +[](gpointer data) -> gboolean {
    auto* self = static_cast<GtkFramework*>(data);
    if (self->ending_) return G_SOURCE_CONTINUE;  // already on the way out, within its bound
    if (self->window_ && self->window_->window())
      gtk_widget_destroy(GTK_WIDGET(self->window_->window()));
    else
      gtk_main_quit();
    return G_SOURCE_CONTINUE;
  };
  g_unix_signal_add(SIGTERM, on_terminate, this);
  g_unix_signal_add(SIGINT, on_terminate, this);
  gtk_main();
  end_web_view();
  return exit_code_;
}

void GtkFramework::end_web_view() {
  ending_ = true;
  // The network process keeps what the page wrote to local storage and writes it out in
  // batches. It finishes that and ends once the web view and its context let it go, but
  // only if it is not cut short: ending this process first leaves it at the mercy of
  // whoever stops what is left of the program (a test driver does), the last batch
  // unwritten. So it is noted while it is still ours to find, let go of, and waited for,
  // within a bound.
  ChildProcesses storage = ChildProcesses::named(kStorageProcess);
  window_.reset();
  if (context_) {
    g_object_unref(context_);
    context_ = nullptr;
  }
  // WebKit finishes letting go from the main loop, so it keeps turning while we wait; a
  // turn is capped, so a source that is always ready cannot keep the bound from being checked.
  bool ended = storage.wait_ended(kStorageEndLimit, [] {
    for (int i = 0; i < 100 && g_main_context_iteration(nullptr, FALSE); ++i) {
    }
  });
  if (!ended) std::cerr << "tessaline: the web view's storage was still being written when the program ended\n";
}

gboolean GtkFramework::on_ready(gpointer data) {
  static_cast<GtkFramework*>(data)->ensure_window();
  return G_SOURCE_REMOVE;
}

void GtkFramework::ensure_window() {
  if (window_ || ending_) return;
  try {
    // The page is told whether files wait, so that it need not show its welcome screen first.
    const bool opens_waiting = builder_->pending_opens && builder_->pending_opens->any();
    window_ = std::make_unique<AppWindow>(config_.window, context_, *bridge_, automation_, opens_waiting);
    quit_when_closed();
    window_->load_and_show();
    // The set-up step runs once the window exists.
    if (auto failure = builder_->setup()) {
      std::cerr << "Failed to setup app: " << *failure << '\n';
      exit_code_ = 101;
      gtk_main_quit();
    }
  } catch (const std::exception& e) {
    std::cerr << "Failed to setup app: " << e.what() << '\n';
    exit_code_ = 101;
    gtk_main_quit();
  }
}

void GtkFramework::quit_when_closed() {
  // The process ends when the last window is gone.
  g_signal_connect(window_->window(), "destroy", G_CALLBACK(+[](GtkWidget*, gpointer) {
                     if (gtk_main_level() > 0) gtk_main_quit();
                   }),
                   nullptr);
}

void GtkFramework::watch_readable(int fd, std::function<void()> on_ready) {
  using Callback = std::function<void()>;
  auto ready = +[](gint, GIOCondition, gpointer data) -> gboolean {
    try {
      (*static_cast<Callback*>(data))();
    } catch (...) {
      // Nothing may cross into GLib; the watcher answers its own failures.
    }
    return G_SOURCE_CONTINUE;
  };
  auto destroy = +[](gpointer data) { delete static_cast<Callback*>(data); };
  watches_.push_back(g_unix_fd_add_full(G_PRIORITY_DEFAULT, fd, G_IO_IN, ready, new Callback(std::move(on_ready)), destroy));
}

void GtkFramework::emit(const std::string& event, const nlohmann::json& payload) {
  if (!runner_) return;
  runner_->post_to_main([this, event, payload] {
    if (window_) window_->emit(event, payload);
  });
}

void GtkFramework::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "Tessaline");
  webkit_application_info_set_version(info, 1, 0, 1);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_view), data);
}

WebKitWebView* GtkFramework::on_automation_create_view(WebKitAutomationSession*, gpointer data) {
  auto* self = static_cast<GtkFramework*>(data);
  // The driver drives the one real window; it never gets a window of its own. It may ask
  // before the loop's ready step ran, so the window is made here then.
  self->ensure_window();
  return self->window_ ? self->window_->view() : nullptr;
}

}  // namespace tessaline::host::gtk
