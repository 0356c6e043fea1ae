#include "desktop_shell.h"

#include <csignal>
#include <fstream>

#include <glib-unix.h>

#include "desktop_facilities.h"
#include "launch_mode.h"

namespace tessaline::host::gtk {

namespace {

std::vector<std::string> read_launch_args() {
  std::vector<std::string> args;
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string arg;
  while (std::getline(in, arg, '\0')) args.push_back(arg);
  return args;
}

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  auto* shell = static_cast<DesktopShell*>(data);
  if (!shell->events.has_listener(kCloseRequestedEvent)) return FALSE;
  shell->ask_page_to_close();
  return TRUE;  // the window stays until the page destroys it
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  // A reloaded page has none of the listeners the old page registered.
  if (event == WEBKIT_LOAD_STARTED) static_cast<DesktopShell*>(data)->events.clear();
}

void on_page_process_ended(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
  auto* shell = static_cast<DesktopShell*>(data);
  // Nothing listens any more: until the page is back, the close button closes the window.
  shell->events.clear();
  shell->show_notice("The page stopped unexpectedly and was loaded again; your unsaved changes were kept.");
}

// Test seam (--automation and TESSALINE_TEST_CLOSE_AS_PAGE_ENDS): SIGUSR1 asks to close the
// window as its close button does and ends the page's process in the same main-loop turn,
// so the request meets a page that is already gone.
void install_close_as_page_ends_hook(DesktopShell& shell) {
  g_unix_signal_add(SIGUSR1, +[](gpointer data) -> gboolean {
    auto* shell = static_cast<DesktopShell*>(data);
    if (GtkWindow* win = shell->gtk_window()) {
      shell->ensure_hooks();
      gboolean handled = FALSE;
      GdkEvent* event = gdk_event_new(GDK_DELETE);
      g_signal_emit_by_name(win, "delete-event", event, &handled);
      gdk_event_free(event);
      if (!handled) gtk_widget_destroy(GTK_WIDGET(win));
      if (WebKitWebView* view = shell->view()) webkit_web_view_terminate_web_process(view);
    }
    return G_SOURCE_CONTINUE;
  }, &shell);
}

}  // namespace

GtkWindow* DesktopShell::gtk_window() {
  AppWindow* w = window ? window() : nullptr;
  return w ? w->window() : nullptr;
}

WebKitWebView* DesktopShell::view() {
  AppWindow* w = window ? window() : nullptr;
  return w ? w->view() : nullptr;
}

void DesktopShell::ensure_hooks() {
  GtkWindow* win = gtk_window();
  if (!win || win == hooked) return;
  hooked = win;
  g_signal_connect(win, "delete-event", G_CALLBACK(on_delete), this);
  if (WebKitWebView* v = view()) {
    g_signal_connect(v, "load-changed", G_CALLBACK(on_load_changed), this);
    g_signal_connect(v, "web-process-terminated", G_CALLBACK(on_page_process_ended), this);
  }
  g_signal_connect(win, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                     auto* shell = static_cast<DesktopShell*>(data);
                     shell->hooked = nullptr;
                     shell->layout = nullptr;
                     shell->menu_bar = nullptr;
                     shell->accelerators = nullptr;
                     shell->notice = nullptr;
                   }),
                   this);
}

void DesktopShell::emit(const std::string& event, const nlohmann::json& payload) {
  if (AppWindow* w = window ? window() : nullptr) w->emit(event, payload);
}

void DesktopShell::request_close() {
  GtkWindow* win = gtk_window();
  if (!win) return;
  ensure_hooks();
  if (events.has_listener(kCloseRequestedEvent))
    ask_page_to_close();
  else
    gtk_widget_destroy(GTK_WIDGET(win));
}

void DesktopShell::ask_page_to_close() {
  AppWindow* w = window ? window() : nullptr;
  if (!w) return;
  // The page's process can end between the click and the page running the request (the shell
  // hears of the end only later). A request the page never ran would be lost, so it is carried
  // out as when no page listens: the window closes. Unsaved text is in its recovery copy,
  // which only the page's own close path removes.
  w->emit_then(kCloseRequestedEvent, nlohmann::json::object(), [this](bool delivered) {
    if (delivered) return;
    if (GtkWindow* win = gtk_window()) gtk_widget_destroy(GTK_WIDGET(win));
  });
}

std::optional<std::string> DesktopShell::test_answer(const nlohmann::json& shown) {
  if (!test_dialog_dir) return std::nullopt;
  {
    std::ofstream log(*test_dialog_dir + "/shown.jsonl", std::ios::app);
    log << shown.dump() << '\n';
  }
  std::ifstream in(*test_dialog_dir + "/answers.txt");
  std::string line;
  for (size_t i = 0; std::getline(in, line); ++i) {
    if (i < answers_used) continue;
    ++answers_used;
    return line;
  }
  return std::nullopt;
}

std::string not_on_this_platform(std::string_view key) { return std::string(key) + " is not available on Linux"; }

std::optional<std::string> text_arg(const nlohmann::json& args, const char* name) {
  auto it = args.find(name);
  if (it == args.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

CommandReply bad_arg(std::string_view key, const char* name, const char* expected) {
  return CommandReply::fail("invalid args `" + std::string(name) + "` for command " + std::string(key) + ": expected " +
                            expected);
}

void add_desktop_facilities(Bridge& bridge, const AppConfig& config, std::function<AppWindow*()> window) {
  // Lives for the rest of the process: the operations and GTK signal handlers point at it.
  auto* shell = new DesktopShell();
  shell->config = config;
  shell->window = std::move(window);
  shell->launch_args = read_launch_args();
  const char* seam = std::getenv("TESSALINE_TEST_DIALOGS");
  if (seam && *seam && started_for_automation()) shell->test_dialog_dir = seam;
  if (std::getenv("TESSALINE_TEST_CLOSE_AS_PAGE_ENDS") && started_for_automation()) install_close_as_page_ends_hook(*shell);

  add_dialog_ops(bridge, *shell);
  add_menu_ops(bridge, *shell);
  add_window_ops(bridge, *shell);
  add_event_ops(bridge, *shell);
  add_http_ops(bridge, *shell);
  add_opener_ops(bridge, *shell);
  add_app_ops(bridge, *shell);
}

}  // namespace tessaline::host::gtk
