/*
 * Builds the window around a WebKitGTK view, carries the page's calls to the Bridge, sends events
 * into the page and keeps navigation within the app's origin. The constructor sets up scripts,
 * signals and widgets; load_and_show must follow to load the page. A page call runs from
 * on_message to Bridge::handle, and its answer returns through send_reply, at once or later. GTK
 * may destroy the window before the AppWindow goes: on_destroy then clears window_ and view_,
 * which emit, emit_then and present test before use.
 */
#include "app_window.h"

#include <iostream>
#include <memory>

#include "app_origin.h"
#include "facility_ops.h"
#include "page_scripts.h"

namespace tessaline::host::gtk {

namespace {

constexpr const char* kHandlerName = "tessaline";

// The whole text of a string property, NUL characters included: a text cut at its first NUL
// would let "read_text_file\u0000x" run read_text_file.
std::string property_text(JSCValue* object, const char* name) {
  JSCValue* value = jsc_value_object_get_property(object, name);
  std::string text;
  // A property that is missing or not a string gives an empty text; nothing is converted.
  if (value && jsc_value_is_string(value)) {
    if (GBytes* bytes = jsc_value_to_string_as_bytes(value)) {
      gsize size = 0;
      const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
      if (data) text.assign(data, size);
      g_bytes_unref(bytes);
    }
  }
  if (value) g_object_unref(value);
  return text;
}

// Only a real boolean true counts. The number 1, the text "true" or a missing property give false,
// so a call without `top` is not taken as coming from the main frame.
bool property_true(JSCValue* object, const char* name) {
  JSCValue* value = jsc_value_object_get_property(object, name);
  bool result = value && jsc_value_is_boolean(value) && jsc_value_to_boolean(value);
  if (value) g_object_unref(value);
  return result;
}

// The text is passed with its length, so a NUL inside it does not cut the reply short. The
// references to `reply` and `context` remain the caller's to release.
void send_reply(WebKitScriptMessageReply* reply, JSCContext* context, const CommandReply& answer) {
  std::string encoded = encode_reply(answer);
  GBytes* bytes = g_bytes_new(encoded.data(), encoded.size());
  JSCValue* value = jsc_value_new_string_from_bytes(context, bytes);
  g_bytes_unref(bytes);
  webkit_script_message_reply_return_value(reply, value);
  g_object_unref(value);
}

// A blob address carries the origin that made it. The slash after the origin matters: without it,
// a longer host or port that merely begins with the app's origin would match too.
bool app_owned(std::string_view uri) {
  return origin_of(uri) == kAppOrigin || uri == "about:blank" || uri == "about:srcdoc" ||
         uri.starts_with("blob:" + std::string(kAppOrigin) + "/");
}

bool openable_externally(std::string_view uri) {
  return uri.starts_with("http://") || uri.starts_with("https://") || uri.starts_with("mailto:") ||
         uri.starts_with("tel:");
}

}  // namespace

AppWindow::AppWindow(const WindowConfig& config, WebKitWebContext* context, Bridge& bridge, bool automation,
                     bool opens_waiting)
    : config_(config), bridge_(bridge) {
  content_ = webkit_user_content_manager_new();
  // The script carries the launch key. It goes into the top frame only, so it does not hand the
  // key to frames inside the page, and it runs at document start, before the page's own scripts.
  std::string script = document_start_script(bridge_.launch_key(), kAppOrigin, opens_waiting);
  WebKitUserScript* user_script =
      webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content_, user_script);
  webkit_user_script_unref(user_script);
  if (opens_waiting) {
    WebKitUserStyleSheet* sheet =
        webkit_user_style_sheet_new(opening_style_sheet(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                    WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
    webkit_user_content_manager_add_style_sheet(content_, sheet);
    webkit_user_style_sheet_unref(sheet);
  }
  // The part after "::" must equal kHandlerName, or messages would reach no one. The signal is
  // connected before the handler is registered, so no message can arrive in between.
  g_signal_connect(content_, "script-message-with-reply-received::tessaline", G_CALLBACK(on_message), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(content_, kHandlerName, nullptr);

  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_javascript(settings, config_.javascript);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
#ifndef NDEBUG
  webkit_settings_set_enable_developer_extras(settings, TRUE);
#else
  webkit_settings_set_enable_developer_extras(settings, FALSE);
#endif

  // The context, the content manager and the automation flag can be set only while the view is
  // being constructed, which is why they are passed as properties here.
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content_,
                                       "settings", settings, "is-controlled-by-automation", automation ? TRUE : FALSE,
                                       nullptr));
  g_object_unref(settings);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_page_process_ended), this);
  // A close request of the view itself (the automation driver ending its session) closes the window.
  g_signal_connect(view_, "close", G_CALLBACK(+[](WebKitWebView* view, gpointer) {
                     // For a widget outside any window, gtk_widget_get_toplevel answers the
                     // topmost widget it finds, so the type is checked first. Destroying the
                     // window leads to on_destroy, as any other way of closing it does.
                     if (GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view)); GTK_IS_WINDOW(top))
                       gtk_widget_destroy(top);
                   }),
                   nullptr);

  window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window_, config_.title.c_str());
  gtk_window_set_default_size(window_, config_.width, config_.height);
  GdkGeometry hints{};
  hints.min_width = config_.min_width;
  hints.min_height = config_.min_height;
  gtk_window_set_geometry_hints(window_, nullptr, &hints, GDK_HINT_MIN_SIZE);
  gtk_window_set_resizable(window_, config_.resizable);
  gtk_window_set_decorated(window_, config_.decorations);
  gtk_window_set_deletable(window_, config_.closable);
  gtk_window_set_skip_taskbar_hint(window_, config_.skip_taskbar);
  gtk_window_set_keep_above(window_, config_.always_on_top);
  gtk_window_set_keep_below(window_, config_.always_on_bottom);
  gtk_window_set_accept_focus(window_, TRUE);
  gtk_window_set_role(window_, config_.label.c_str());
  // The view sits in a box from the start, so that the page's menu bar joins it above the view
  // without taking the view out of its window (which makes the page draw itself anew).
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_end(GTK_BOX(box), GTK_WIDGET(view_), TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window_), box);
  g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);
}

AppWindow::~AppWindow() {
  if (content_) {
    // The view may still hold the content manager after our reference is given up, so on_message
    // has to be detached first or it could be called with a dead object.
    g_signal_handlers_disconnect_by_data(content_, this);
    g_object_unref(content_);
  }
  // window_ is null when GTK has already destroyed the window, which avoids destroying it twice.
  // Otherwise the handlers go first, because gtk_widget_destroy emits "destroy" and on_destroy
  // would run in the middle of the destructor.
  if (window_) {
    g_signal_handlers_disconnect_by_data(window_, this);
    gtk_widget_destroy(GTK_WIDGET(window_));
  }
}

// Call this while the window exists, as it uses both pointers directly. A window that is not
// configured as focused is shown but not brought to the front.
void AppWindow::load_and_show() {
  std::string uri = std::string(kAppOrigin) + "/" + config_.content;
  webkit_web_view_load_uri(view_, uri.c_str());
  gtk_widget_show_all(GTK_WIDGET(window_));
  if (config_.focused) gtk_window_present(window_);
}

void AppWindow::on_page_process_ended(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
  auto* self = static_cast<AppWindow*>(data);
  // The page, and with it the document the writer sees, is gone; what it kept (its local
  // storage, in the network process) is not. Loading it again brings the document back; the
  // fragment tells the page why it was loaded.
  std::cerr << "tessaline: the page's process ended ("
            << (reason == WEBKIT_WEB_PROCESS_CRASHED ? "crashed" : "ended by the system") << "); loading it again\n";
  // The address is built from the configuration, not from where the page last was, so the reload
  // begins at the start page.
  const std::string uri = std::string(kAppOrigin) + "/" + self->config_.content + kAfterCrashFragment;
  webkit_web_view_load_uri(view, uri.c_str());
}

// Nothing is reported back to the caller, and without a view the event is dropped; emit_then is
// for callers that need to know the outcome.
void AppWindow::emit(const std::string& event, const nlohmann::json& payload) {
  if (!view_) return;
  compat::evaluate_script(view_, event_dispatch_script(event, payload).c_str());
}

// Calls `done` once: with false before returning when there is no view, otherwise from the main
// loop after the script has ended. Callers must be ready for both. True means that WebKit ran the
// script and returned a value.
void AppWindow::emit_then(const std::string& event, const nlohmann::json& payload,
                          std::function<void(bool delivered)> done) {
  if (!view_) {
    done(false);
    return;
  }
  // The C callback can carry only a pointer, so the function moves to the heap and the callback's
  // unique_ptr frees it. The callback does not touch the AppWindow, so it may run after that is
  // gone.
  auto* waiting = new std::function<void(bool)>(std::move(done));
  webkit_web_view_evaluate_javascript(
      view_, event_dispatch_script(event, payload).c_str(), -1, nullptr, nullptr, nullptr,
      +[](GObject* view, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::function<void(bool)>> done(static_cast<std::function<void(bool)>*>(data));
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
        if (value) g_object_unref(value);
        if (error) {
          std::cerr << "tessaline: an event did not reach the page: " << error->message << '\n';
          g_error_free(error);
        }
        (*done)(value != nullptr);
      },
      waiting);
}

void AppWindow::present() {
  if (!window_) return;
  gtk_window_deiconify(window_);
  gtk_window_present(window_);
}

// The view is a child of the window and goes with it, so both pointers are cleared together.
// content_ is kept, because the AppWindow holds its own reference until the destructor.
void AppWindow::on_destroy(GtkWidget*, gpointer data) {
  auto* self = static_cast<AppWindow*>(data);
  self->window_ = nullptr;
  self->view_ = nullptr;
}

// Returns TRUE on each path, which tells WebKit that the message is handled and that the answer
// comes through `reply`. Exceptions are caught here because they must not unwind through the C
// code that emits the signal.
gboolean AppWindow::on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                               gpointer data) {
  auto* self = static_cast<AppWindow*>(data);
  JSCContext* context = jsc_value_get_context(value);
  try {
    if (!jsc_value_is_object(value)) {
      send_reply(reply, context, CommandReply::fail("malformed command call"));
      return TRUE;
    }
    BridgeCall call;
    call.key = property_text(value, "key");
    call.name = property_text(value, "name");
    call.args_json = property_text(value, "args");
    // The origin is that of the document the view shows, never the page's own claim.
    const char* uri = self->view_ ? webkit_web_view_get_uri(self->view_) : nullptr;
    call.origin = std::string(origin_of(uri ? uri : ""));
    call.main_frame = property_true(value, "top");
    call.window_label = self->config_.label;

    // The answer may come after this handler has returned, for example when a dialog is closed, so
    // both objects get a reference of their own. The sink releases them after sending, which
    // relies on the bridge calling it exactly once.
    webkit_script_message_reply_ref(reply);
    g_object_ref(context);
    self->bridge_.handle(call, [reply, context](CommandReply answer) {
      send_reply(reply, context, answer);
      webkit_script_message_reply_unref(reply);
      g_object_unref(context);
    });
  } catch (const std::exception& e) {
    std::cerr << "tessaline: command channel: " << e.what() << '\n';
  } catch (...) {
    std::cerr << "tessaline: command channel failed\n";
  }
  return TRUE;
}

// FALSE leaves a decision to WebKit, TRUE says it was made here. Only new windows and navigations
// are judged; response decisions take WebKit's default course.
gboolean AppWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                     gpointer) {
  try {
    // A new window is refused before its address is looked at, so such a request does not reach
    // the system opener either.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
    const char* raw = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    std::string uri = raw ? raw : "";
    if (app_owned(uri)) return FALSE;
    // Nothing leaves the app origin; a followed link to a web, mail or telephone address goes
    // to the system opener instead.
    webkit_policy_decision_ignore(decision);
    // Both the link type and the user's gesture are required, so a redirect or a navigation
    // started by a script is dropped without opening anything outside.
    if (webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED &&
        webkit_navigation_action_is_user_gesture(action) && openable_externally(uri)) {
      if (auto failure = open_url_with_system(uri)) std::cerr << "tessaline: " << *failure << '\n';
    }
    return TRUE;
  } catch (...) {
    // When the check itself fails the navigation is refused, so an error cannot let the page leave
    // its origin.
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
}

}  // namespace tessaline::host::gtk
