// The window facility (title, destruction, the cheap queries), the webview facility and the
// event facility. The close request itself is DesktopShell::request_close.
#include "desktop_shell.h"
#include "resource_id.h"

namespace tessaline::host::gtk {

namespace {

using Query = std::function<nlohmann::json(DesktopShell&, GtkWindow*)>;

// Until the window is realized it has no GdkWindow. The empty state returned then makes the flag
// tests in the queries below read false instead of dereferencing a null pointer.
GdkWindowState state_of(GtkWindow* win) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(win));
  return gdk ? gdk_window_get_state(gdk) : GdkWindowState(0);
}

// GTK measures in logical pixels while the geometry answers are in device pixels, so they are
// multiplied by this whole-number factor: a width of 800 at scale 2 is answered as 1600.
int scale_of(GtkWindow* win) { return gtk_widget_get_scale_factor(GTK_WIDGET(win)); }

// A null monitor becomes JSON null, so callers can pass on what GDK returns without testing it.
// Sizes and positions are multiplied by the monitor's own scale, not the window's: a 1920 x 1080
// geometry at scale 2 is answered as 3840 x 2160.
nlohmann::json monitor_json(GdkMonitor* monitor) {
  if (!monitor) return nullptr;
  GdkRectangle geometry{}, work{};
  gdk_monitor_get_geometry(monitor, &geometry);
  gdk_monitor_get_workarea(monitor, &work);
  const int scale = gdk_monitor_get_scale_factor(monitor);
  const char* model = gdk_monitor_get_model(monitor);
  return {{"name", model ? model : nullptr},
          {"size", {{"width", geometry.width * scale}, {"height", geometry.height * scale}}},
          {"position", {{"x", geometry.x * scale}, {"y", geometry.y * scale}}},
          {"workArea",
           {{"position", {{"x", work.x * scale}, {"y", work.y * scale}}},
            {"size", {{"width", work.width * scale}, {"height", work.height * scale}}}}},
          {"scaleFactor", scale}};
}

nlohmann::json xy(int x, int y) { return {{"x", x}, {"y", y}}; }
nlohmann::json wh(int w, int h) { return {{"width", w}, {"height", h}}; }

// Builds a table of read-only queries and registers them in one loop. The entries can use their
// window argument without a test, because the handler made in the loop has already refused a
// missing window.
void add_queries(Bridge& bridge, DesktopShell& shell) {
  const std::vector<std::pair<const char*, Query>> queries = {
      {"title", [](DesktopShell&, GtkWindow* w) -> nlohmann::json {
         // GTK returns null for a window that was never given a title; the page gets an empty text
         // then.
         const char* t = gtk_window_get_title(w);
         return t ? t : "";
       }},
      {"is_focused", [](DesktopShell&, GtkWindow* w) -> nlohmann::json { return bool(gtk_window_is_active(w)); }},
      {"is_visible", [](DesktopShell&, GtkWindow* w) -> nlohmann::json { return bool(gtk_widget_get_visible(GTK_WIDGET(w))); }},
      {"is_decorated", [](DesktopShell&, GtkWindow* w) -> nlohmann::json { return bool(gtk_window_get_decorated(w)); }},
      {"is_resizable", [](DesktopShell&, GtkWindow* w) -> nlohmann::json { return bool(gtk_window_get_resizable(w)); }},
      {"is_maximizable", [](DesktopShell&, GtkWindow* w) -> nlohmann::json { return bool(gtk_window_get_resizable(w)); }},
      {"is_minimizable", [](DesktopShell&, GtkWindow*) -> nlohmann::json { return true; }},
      {"is_closable", [](DesktopShell&, GtkWindow* w) -> nlohmann::json { return bool(gtk_window_get_deletable(w)); }},
      {"is_enabled", [](DesktopShell&, GtkWindow* w) -> nlohmann::json { return bool(gtk_widget_get_sensitive(GTK_WIDGET(w))); }},
      {"is_maximized", [](DesktopShell&, GtkWindow* w) -> nlohmann::json { return bool(gtk_window_is_maximized(w)); }},
      {"is_minimized", [](DesktopShell&, GtkWindow* w) -> nlohmann::json { return bool(state_of(w) & GDK_WINDOW_STATE_ICONIFIED); }},
      {"is_fullscreen", [](DesktopShell&, GtkWindow* w) -> nlohmann::json { return bool(state_of(w) & GDK_WINDOW_STATE_FULLSCREEN); }},
      {"is_always_on_top", [](DesktopShell& s, GtkWindow* w) -> nlohmann::json {
         // An unrealized window has no state to read, so the configured value is answered until
         // the window system can report the real one.
         GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w));
         return gdk ? bool(state_of(w) & GDK_WINDOW_STATE_ABOVE) : s.config.window.always_on_top;
       }},
      {"scale_factor", [](DesktopShell&, GtkWindow* w) -> nlohmann::json { return scale_of(w); }},
      {"inner_size", [](DesktopShell& s, GtkWindow* w) -> nlohmann::json {
         // The web view's allocation is what counts as the inner area, so other widgets in the
         // window are left out; without a view the window widget itself is measured.
         WebKitWebView* v = s.view();
         GtkWidget* inner = v ? GTK_WIDGET(v) : GTK_WIDGET(w);
         return wh(gtk_widget_get_allocated_width(inner) * scale_of(w), gtk_widget_get_allocated_height(inner) * scale_of(w));
       }},
      {"outer_size", [](DesktopShell&, GtkWindow* w) -> nlohmann::json {
         int width = 0, height = 0;
         gtk_window_get_size(w, &width, &height);
         return wh(width * scale_of(w), height * scale_of(w));
       }},
      {"outer_position", [](DesktopShell&, GtkWindow* w) -> nlohmann::json {
         int x = 0, y = 0;
         gtk_window_get_position(w, &x, &y);
         return xy(x * scale_of(w), y * scale_of(w));
       }},
      {"inner_position", [](DesktopShell&, GtkWindow* w) -> nlohmann::json {
         int x = 0, y = 0;
         // The origin is in root window coordinates, so this is a screen position and not an
         // offset inside the outer frame. An unrealized window answers 0, 0.
         if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w))) gdk_window_get_origin(gdk, &x, &y);
         return xy(x * scale_of(w), y * scale_of(w));
       }},
      {"theme", [](DesktopShell&, GtkWindow*) -> nlohmann::json {
         // The answer follows the GTK preference flag alone; the name of the theme in use is not
         // looked at.
         gboolean dark = FALSE;
         g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr);
         return dark ? "dark" : "light";
       }},
      {"current_monitor", [](DesktopShell&, GtkWindow* w) -> nlohmann::json {
         // Which monitor holds the window can be told only once a GdkWindow exists; before that
         // the answer is null.
         GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w));
         return gdk ? monitor_json(gdk_display_get_monitor_at_window(gdk_window_get_display(gdk), gdk)) : nullptr;
       }},
      {"primary_monitor", [](DesktopShell&, GtkWindow*) -> nlohmann::json {
         // GDK may have no primary monitor to name, in which case monitor_json answers null.
         return monitor_json(gdk_display_get_primary_monitor(gdk_display_get_default()));
       }},
      {"available_monitors", [](DesktopShell&, GtkWindow*) -> nlohmann::json {
         nlohmann::json list = nlohmann::json::array();
         GdkDisplay* display = gdk_display_get_default();
         for (int i = 0; i < gdk_display_get_n_monitors(display); ++i)
           list.push_back(monitor_json(gdk_display_get_monitor(display, i)));
         return list;
       }},
      {"cursor_position", [](DesktopShell&, GtkWindow* w) -> nlohmann::json {
         // The pointer position is relative to the screen, not to the window, though the window's
         // scale converts it. A display without a seat or a pointer answers 0, 0.
         GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
         int x = 0, y = 0;
         if (GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr) gdk_device_get_position(pointer, nullptr, &x, &y);
         return xy(x * scale_of(w), y * scale_of(w));
       }},
      {"get_all_windows", [](DesktopShell& s, GtkWindow*) -> nlohmann::json { return {s.config.window.label}; }},
  };
  for (const auto& [name, query] : queries) {
    std::string key = std::string("plugin:window|") + name;
    // The key and the query are copied into the handler because the table and the loop variables
    // are gone when add_queries returns. The shell is held by reference and so must outlive the
    // registered handlers.
    bridge.add_facility_op(key, [&shell, key, query](const nlohmann::json&, ReplySink reply) {
      // The window is asked for on each call and not remembered, so a query that arrives after its
      // destruction gets an error instead of a stale pointer.
      GtkWindow* win = shell.gtk_window();
      if (!win) return reply(CommandReply::fail(key + ": the window is gone"));
      reply(CommandReply::ok(query(shell, win)));
    });
  }
  // Both coordinates are checked before either is read, and one error covers both. Fractions are
  // cut toward zero by the conversion to int, so 10.9 is looked up as 10.
  bridge.add_facility_op("plugin:window|monitor_from_point", [](const nlohmann::json& args, ReplySink reply) {
    if (!args.contains("x") || !args["x"].is_number() || !args.contains("y") || !args["y"].is_number())
      return reply(bad_arg("plugin:window|monitor_from_point", "x", "numbers x and y"));
    GdkDisplay* display = gdk_display_get_default();
    reply(CommandReply::ok(monitor_json(
        gdk_display_get_monitor_at_point(display, int(args["x"].get<double>()), int(args["y"].get<double>())))));
  });
}

}  // namespace

// Registers the operations that change the window, then the queries, then those of the web view.
// The handlers keep a reference to the shell, which therefore has to live as long as they can be
// called.
void add_window_ops(Bridge& bridge, DesktopShell& shell) {
  bridge.add_facility_op("plugin:window|set_title", [&shell](const nlohmann::json& args, ReplySink reply) {
    // The text is accepted under either name, with `value` winning when both are present; the
    // error mentions `value` alone.
    auto title = text_arg(args, "value");
    if (!title) title = text_arg(args, "title");
    if (!title) return reply(bad_arg("plugin:window|set_title", "value", "a text"));
    GtkWindow* win = shell.gtk_window();
    if (!win) return reply(CommandReply::fail("plugin:window|set_title: the window is gone"));
    shell.ensure_hooks();
    gtk_window_set_title(win, title->c_str());
    reply(CommandReply::ok());
  });
  // Destruction is split in two: the handler answers at once, and an idle callback does the work
  // when the main loop next gets to it. A window that is already gone still counts as success.
  bridge.add_facility_op("plugin:window|destroy", [&shell](const nlohmann::json&, ReplySink reply) {
    GtkWindow* win = shell.gtk_window();
    reply(CommandReply::ok());
    // After the answer is on its way: destroying the window takes the page with it.
    if (win)
      g_idle_add(+[](gpointer data) -> gboolean {
        // The idle source carries a bare pointer, so the shell must still exist when the callback
        // runs.
        auto* s = static_cast<DesktopShell*>(data);
        // The window is looked up again because it may have gone between the answer and this
        // callback, for example through a second destroy request queued before the first one ran.
        if (GtkWindow* w = s->gtk_window()) gtk_widget_destroy(GTK_WIDGET(w));
        // Removing the source makes the callback run once; otherwise the main loop would keep
        // calling it.
        return G_SOURCE_REMOVE;
      }, &shell);
  });
  bridge.add_facility_op("plugin:window|internal_toggle_maximize", [&shell](const nlohmann::json&, ReplySink reply) {
    GtkWindow* win = shell.gtk_window();
    if (!win) return reply(CommandReply::fail("plugin:window|internal_toggle_maximize: the window is gone"));
    // A window that cannot be resized is left as it is, and the page still gets a success.
    if (gtk_window_get_resizable(win)) {
      if (gtk_window_is_maximized(win)) gtk_window_unmaximize(win);
      else gtk_window_maximize(win);
    }
    reply(CommandReply::ok());
  });
  // These two names are registered so that a call gets the explicit platform error.
  for (const char* name : {"activity_name", "scene_identifier"}) {
    std::string key = std::string("plugin:window|") + name;
    bridge.add_facility_op(key, [key](const nlohmann::json&, ReplySink reply) {
      reply(CommandReply::fail(not_on_this_platform(key)));
    });
  }
  add_queries(bridge, shell);

  // The web view facility: the one view of the window.
  bridge.add_facility_op("plugin:webview|get_all_webviews", [&shell](const nlohmann::json&, ReplySink reply) {
    // There is one view in one window, so the list has a single record and the same label serves
    // for both.
    const std::string& label = shell.config.window.label;
    reply(CommandReply::ok(nlohmann::json::array({{{"label", label}, {"windowLabel", label}}})));
  });
  // Makes the handlers for size and position from one body. The flag is copied into the returned
  // handler, since this outer lambda is gone once registration ends.
  auto view_geometry = [&shell](bool size) {
    return [&shell, size](const nlohmann::json&, ReplySink reply) {
      WebKitWebView* view = shell.view();
      GtkWindow* win = shell.gtk_window();
      if (!view || !win) return reply(CommandReply::fail("the web view is gone"));
      // The allocation places the view inside its window, so the position answered is not a screen
      // position. Both forms are scaled to device pixels like the window's own geometry.
      GtkAllocation a{};
      gtk_widget_get_allocation(GTK_WIDGET(view), &a);
      const int scale = scale_of(win);
      reply(CommandReply::ok(size ? wh(a.width * scale, a.height * scale) : xy(a.x * scale, a.y * scale)));
    };
  };
  bridge.add_facility_op("plugin:webview|webview_size", view_geometry(true));
  bridge.add_facility_op("plugin:webview|webview_position", view_geometry(false));
  bridge.add_facility_op("plugin:webview|internal_toggle_devtools", [&shell](const nlohmann::json&, ReplySink reply) {
    WebKitWebView* view = shell.view();
    if (!view) return reply(CommandReply::fail("the web view is gone"));
    // The inspector depends on this WebKit setting, so with it off the request fails with a text
    // instead of appearing to work.
    if (!webkit_settings_get_enable_developer_extras(webkit_web_view_get_settings(view)))
      return reply(CommandReply::fail("the developer tools are not part of this build"));
    WebKitWebInspector* inspector = webkit_web_view_get_inspector(view);
    // WebKit has a view for the inspector only while the inspector is loaded, so a non-null result
    // is taken as open and the toggle closes it.
    if (webkit_web_inspector_get_web_view(inspector)) webkit_web_inspector_close(inspector);
    else webkit_web_inspector_show(inspector);
    reply(CommandReply::ok());
  });
}

// Connects the page to the shell's event list: listen hands out the id that unlisten expects back
// as `eventId`, and the two emit operations share one handler body that ends in shell.emit.
void add_event_ops(Bridge& bridge, DesktopShell& shell) {
  bridge.add_facility_op("plugin:event|listen", [&shell](const nlohmann::json& args, ReplySink reply) {
    auto event = text_arg(args, "event");
    if (!event) return reply(bad_arg("plugin:event|listen", "event", "a text"));
    // The name is checked before anything is registered, so a refused name leaves no listener
    // behind.
    if (auto e = invalid_event_name(*event)) return reply(CommandReply::fail(*e));
    // The hooks are ensured before the listener is added, so the page does not hold an id while
    // they are still missing.
    shell.ensure_hooks();
    reply(CommandReply::ok(shell.events.listen(*event)));
  });
  bridge.add_facility_op("plugin:event|unlisten", [&shell](const nlohmann::json& args, ReplySink reply) {
    auto event = text_arg(args, "event");
    // A missing `eventId` and one that resource_id cannot read both end as an empty optional and
    // get the same error. The event name is reported first when both arguments are bad.
    auto id = args.contains("eventId") ? resource_id(args["eventId"]) : std::nullopt;
    if (!event) return reply(bad_arg("plugin:event|unlisten", "event", "a text"));
    if (!id) return reply(bad_arg("plugin:event|unlisten", "eventId", "a listener id"));
    shell.events.unlisten(*event, *id);
    reply(CommandReply::ok());
  });
  // The key is kept as a bare pointer, which works because the callers pass string literals; a
  // temporary string's text would dangle by the time the handler runs.
  auto deliver = [&shell](const char* key, bool targeted) {
    return [&shell, key, targeted](const nlohmann::json& args, ReplySink reply) {
      auto event = text_arg(args, "event");
      if (!event) return reply(bad_arg(key, "event", "a text"));
      if (auto e = invalid_event_name(*event)) return reply(CommandReply::fail(*e));
      // An event may carry no payload; listeners then get JSON null.
      const nlohmann::json payload = args.contains("payload") ? args["payload"] : nlohmann::json();
      // A plain emit skips the target test. For emit_to, a missing target is handed on as null for
      // target_reaches to judge, and a target that does not reach this window's label drops the
      // event while the caller still gets a success.
      if (!targeted || target_reaches(args.contains("target") ? args["target"] : nlohmann::json(), shell.config.window.label))
        shell.emit(*event, payload);
      reply(CommandReply::ok());
    };
  };
  bridge.add_facility_op("plugin:event|emit", deliver("plugin:event|emit", false));
  bridge.add_facility_op("plugin:event|emit_to", deliver("plugin:event|emit_to", true));
}

}  // namespace tessaline::host::gtk
