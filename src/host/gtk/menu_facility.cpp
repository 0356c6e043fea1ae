// The menu facility: menus described by the page, drawn as the window's GtkMenuBar. A text
// entry's action reaches the page as the menu event; the predefined entries act here (the
// editing commands on the web view, Minimize, Fullscreen, About) except Quit, which raises the
// window's close request so that the page's unsaved-changes guard runs.
#include <cstring>
#include <set>
#include <string_view>

#include "accelerator.h"
#include "desktop_shell.h"
#include "resource_id.h"

namespace tessaline::host::gtk {

namespace {

// What an item's activate handler needs. The shared_ptr keeps the entry alive for as long as its
// widget, even when it has left the menu tree; the shell is a bare pointer and must outlive the
// widgets.
struct Activation {
  DesktopShell* shell;
  std::shared_ptr<MenuNode> node;
};

void free_activation(gpointer data, GClosure*) { delete static_cast<Activation*>(data); }

// Goes by the state GDK reports, not by a flag of our own, so a change made through the window
// manager counts too. A window not yet realized has no GdkWindow and is sent to fullscreen.
void toggle_fullscreen(GtkWindow* win) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(win));
  if (gdk && (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_FULLSCREEN))
    gtk_window_unfullscreen(win);
  else
    gtk_window_fullscreen(win);
}

void show_about(DesktopShell& shell, const nlohmann::json& about) {
  // A field that is missing or not a text falls back, so name and version come from the
  // configuration and the optional lines below stay out of the dialog.
  auto field = [&](const char* key, const std::string& fallback) {
    auto it = about.find(key);
    return it != about.end() && it->is_string() ? it->get<std::string>() : fallback;
  };
  GtkWidget* dialog = gtk_about_dialog_new();
  auto* box = GTK_ABOUT_DIALOG(dialog);
  gtk_about_dialog_set_program_name(box, field("name", shell.config.product_name).c_str());
  gtk_about_dialog_set_version(box, field("version", shell.config.version).c_str());
  if (auto comments = field("comments", ""); !comments.empty()) gtk_about_dialog_set_comments(box, comments.c_str());
  if (auto copyright = field("copyright", ""); !copyright.empty()) gtk_about_dialog_set_copyright(box, copyright.c_str());
  if (auto website = field("website", ""); !website.empty()) gtk_about_dialog_set_website(box, website.c_str());
  if (GtkWindow* win = shell.gtk_window()) gtk_window_set_transient_for(GTK_WINDOW(dialog), win);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  // The dialog is shown without a nested main loop; any response, closing included, destroys it.
  g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  gtk_widget_show(dialog);
}

// Runs for a click and for a registered shortcut alike. Check and plain entries only tell the page
// their id; predefined entries act on the view or window.
void on_activate(GtkMenuItem* item, gpointer data) {
  auto* act = static_cast<Activation*>(data);
  DesktopShell& shell = *act->shell;
  const MenuNode& node = *act->node;
  try {
    if (node.kind == MenuKind::check) {
      // GTK has already toggled the item when this handler runs, so the new state is copied into
      // the node. Without that the next redraw would put the old mark back and is_checked would
      // answer with it.
      act->node->checked = gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(item));
      shell.emit(kMenuEvent, {{"id", node.id}});
      return;
    }
    if (node.kind != MenuKind::predefined) {
      shell.emit(kMenuEvent, {{"id", node.id}});
      return;
    }
    WebKitWebView* view = shell.view();
    GtkWindow* win = shell.gtk_window();
    switch (node.predefined) {
      case PredefinedItem::cut:
        if (view) webkit_web_view_execute_editing_command(view, WEBKIT_EDITING_COMMAND_CUT);
        break;
      case PredefinedItem::copy:
        if (view) webkit_web_view_execute_editing_command(view, WEBKIT_EDITING_COMMAND_COPY);
        break;
      case PredefinedItem::paste:
        if (view) webkit_web_view_execute_editing_command(view, WEBKIT_EDITING_COMMAND_PASTE);
        break;
      case PredefinedItem::minimize:
        if (win) gtk_window_iconify(win);
        break;
      case PredefinedItem::fullscreen:
        if (win) toggle_fullscreen(win);
        break;
      case PredefinedItem::quit:
        shell.request_close();
        break;
      case PredefinedItem::about:
        show_about(shell, node.about);
        break;
      // An entry of a kind not handled here can still be drawn when the page gave it a text;
      // choosing it does nothing.
      default:
        break;
    }
  } catch (...) {
    // Nothing may escape a GTK callback.
  }
}

// The page's own text wins over the built-in one. An empty result means that this platform has no
// such entry, and draw_entry leaves it out.
std::string predefined_label(const MenuNode& node, const DesktopShell& shell) {
  if (!node.text.empty()) return node.text;
  switch (node.predefined) {
    case PredefinedItem::about: return "About " + shell.config.product_name;
    case PredefinedItem::quit: return "Quit";
    case PredefinedItem::cut: return "Cut";
    case PredefinedItem::copy: return "Copy";
    case PredefinedItem::paste: return "Paste";
    case PredefinedItem::minimize: return "Minimize";
    case PredefinedItem::fullscreen: return "Fullscreen";
    default: return {};
  }
}

// The shortcut shown beside the editing entries. It is only shown: the web view handles these
// keys itself, so the page's own key handling keeps seeing them.
const char* shown_shortcut(PredefinedItem item) {
  switch (item) {
    case PredefinedItem::cut: return "<Control>x";
    case PredefinedItem::copy: return "<Control>c";
    case PredefinedItem::paste: return "<Control>v";
    default: return nullptr;
  }
}

GtkWidget* labelled_item(const std::string& text, bool check) {
  // Labels are plain text: no mnemonic underscores, no markup.
  return check ? gtk_check_menu_item_new_with_label(text.c_str()) : gtk_menu_item_new_with_label(text.c_str());
}

void connect_activation(GtkWidget* item, DesktopShell& shell, const std::shared_ptr<MenuNode>& node) {
  g_signal_connect_data(item, "activate", G_CALLBACK(on_activate), new Activation{&shell, node}, free_activation,
                        GConnectFlags(0));
}

GtkWidget* draw_entry(DesktopShell& shell, const std::shared_ptr<MenuNode>& node, int depth);

// Builds the popup part of a submenu, and the whole of a context menu for popup. Children that
// draw_entry declines are skipped. shell.accelerators must exist by now, so ensure_layout has to
// come first.
GtkWidget* draw_submenu(DesktopShell& shell, const MenuNode& node, int depth) {
  GtkWidget* menu = gtk_menu_new();
  gtk_menu_set_accel_group(GTK_MENU(menu), shell.accelerators);
  for (const auto& child : node.children)
    if (GtkWidget* w = draw_entry(shell, child, depth + 1)) gtk_menu_shell_append(GTK_MENU_SHELL(menu), w);
  return menu;
}

GtkWidget* draw_entry(DesktopShell& shell, const std::shared_ptr<MenuNode>& node, int depth) {
  // Ends the recursion on very deep trees. The bar's entries are at depth 0 and each submenu adds
  // one, so an entry at depth 32 is drawn and one at 33 is left out, with all below it.
  if (depth > 32) return nullptr;
  GtkWidget* item = nullptr;
  switch (node->kind) {
    case MenuKind::menu:
      return nullptr;
    case MenuKind::submenu:
      item = labelled_item(node->text, false);
      gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), draw_submenu(shell, *node, depth));
      break;
    case MenuKind::item:
    case MenuKind::check:
      item = labelled_item(node->text, node->kind == MenuKind::check);
      // Must come before connect_activation: making an item active emits activate, so with the
      // handler connected each drawing of a checked entry would send the page a menu event that no
      // user caused.
      if (node->kind == MenuKind::check) gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), node->checked);
      if (!node->accelerator.empty()) {
        // The text is parsed again at each drawing. If it can't be read, or GTK knows no such key
        // and key stays 0, the entry is drawn without a shortcut.
        auto parsed = parse_accelerator(node->accelerator);
        if (auto* acc = std::get_if<Accelerator>(&parsed)) {
          guint key = 0;
          GdkModifierType mods{};
          gtk_accelerator_parse(gtk_accelerator_name(*acc).c_str(), &key, &mods);
          // Registers the shortcut with the window's group, so pressing it activates the item just
          // as a click does; GTK_ACCEL_VISIBLE also shows it beside the label.
          if (key) gtk_widget_add_accelerator(item, "activate", shell.accelerators, key, mods, GTK_ACCEL_VISIBLE);
        }
      }
      connect_activation(item, shell, node);
      break;
    case MenuKind::predefined: {
      if (node->predefined == PredefinedItem::separator) return gtk_separator_menu_item_new();
      std::string label = predefined_label(*node, shell);
      if (label.empty()) return nullptr;  // an entry of another platform's application menu
      item = labelled_item(label, false);
      if (const char* shortcut = shown_shortcut(node->predefined)) {
        guint key = 0;
        GdkModifierType mods{};
        gtk_accelerator_parse(shortcut, &key, &mods);
        // Sets the text on the label only. Nothing is added to the accelerator group, so the keys
        // are not taken from the web view.
        if (GtkWidget* child = gtk_bin_get_child(GTK_BIN(item)); GTK_IS_ACCEL_LABEL(child))
          gtk_accel_label_set_accel(GTK_ACCEL_LABEL(child), key, mods);
      }
      connect_activation(item, shell, node);
      break;
    }
  }
  gtk_widget_set_sensitive(item, node->enabled);
  return item;
}

// The box under which the menu bar sits, above the view; found once per window.
GtkWidget* ensure_layout(DesktopShell& shell) {
  // Null means there is no window, no view or no box around it; callers then draw nothing. A
  // success is kept, with one accelerator group that the bars drawn later go on using.
  if (shell.layout) return shell.layout;
  GtkWindow* win = shell.gtk_window();
  WebKitWebView* view = shell.view();
  if (!win || !view) return nullptr;
  // The window made the box when it made the view.
  GtkWidget* box = gtk_widget_get_parent(GTK_WIDGET(view));
  if (!GTK_IS_BOX(box)) return nullptr;
  shell.layout = box;
  shell.accelerators = gtk_accel_group_new();
  gtk_window_add_accel_group(win, shell.accelerators);
  g_object_unref(shell.accelerators);  // the window holds it
  return box;
}

uint32_t rid_arg(const nlohmann::json& args) { return resource_id_arg(args); }

CommandReply fail_or(const std::variant<bool, std::string>& result) {
  if (auto* e = std::get_if<std::string>(&result)) return CommandReply::fail(*e);
  return CommandReply::ok(std::get<bool>(result));
}

}  // namespace

void DesktopShell::show_notice(const std::string& text) {
  GtkWidget* box = ensure_layout(*this);
  if (!box) return;
  if (notice) gtk_widget_destroy(notice);
  notice = gtk_info_bar_new();
  gtk_info_bar_set_message_type(GTK_INFO_BAR(notice), GTK_MESSAGE_WARNING);
  gtk_info_bar_set_show_close_button(GTK_INFO_BAR(notice), TRUE);
  GtkWidget* label = gtk_label_new(text.c_str());
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  gtk_container_add(GTK_CONTAINER(gtk_info_bar_get_content_area(GTK_INFO_BAR(notice))), label);
  g_signal_connect(notice, "response", G_CALLBACK(+[](GtkInfoBar* bar, gint, gpointer data) {
                     // Cleared before the bar is destroyed, so that a later show_notice does not
                     // destroy a widget that is gone.
                     static_cast<DesktopShell*>(data)->notice = nullptr;
                     gtk_widget_destroy(GTK_WIDGET(bar));
                   }),
                   this);
  // Under the menu bar, above the page.
  gtk_box_pack_start(GTK_BOX(box), notice, FALSE, FALSE, 0);
  // pack_start put the notice behind the box's other children at that end; the menu bar holds
  // place 0, so the notice goes to 1.
  if (menu_bar) gtk_box_reorder_child(GTK_BOX(box), notice, 1);
  gtk_widget_show_all(notice);
}

// Builds the bar anew from the installed menu; the nodes are the truth and the widgets only a
// drawing of them. With no menu installed, or no window to draw in, nothing changes.
void DesktopShell::draw_menu() {
  auto menu = menus.installed();
  if (!menu) return;
  GtkWidget* box = ensure_layout(*this);
  if (!box) return;
  // Destroying the old bar also ends its handlers and shortcuts, so none is registered twice.
  if (menu_bar) gtk_widget_destroy(menu_bar);
  menu_bar = gtk_menu_bar_new();
  for (const auto& child : menu->children)
    if (GtkWidget* w = draw_entry(*this, child, 0)) gtk_menu_shell_append(GTK_MENU_SHELL(menu_bar), w);
  gtk_box_pack_start(GTK_BOX(box), menu_bar, FALSE, FALSE, 0);
  gtk_box_reorder_child(GTK_BOX(box), menu_bar, 0);  // above a notice shown before it
  gtk_widget_show_all(menu_bar);
}

void add_menu_ops(Bridge& bridge, DesktopShell& shell) {
  // An operation that may change the shown menu draws it afresh once it succeeded.
  auto op = [&bridge, &shell](const char* name, std::function<CommandReply(const nlohmann::json&)> run) {
    // An op missing from this list redraws, so a new one that only reads belongs here. new and
    // create_default are listed because what they make is in no window until set_as_window_menu or
    // an insertion; popup draws its own widgets.
    static const std::set<std::string_view> kReadOnly = {"new", "create_default", "items", "get", "text", "is_enabled",
                                                         "is_checked", "popup"};
    const bool redraws = !kReadOnly.contains(name);
    bridge.add_facility_op(std::string("plugin:menu|") + name,
                           [&shell, redraws, run = std::move(run)](const nlohmann::json& args, ReplySink reply) {
                             shell.ensure_hooks();
                             // The order matters to the page: the bar is rebuilt before the reply
                             // goes out, so by the time the answer comes the widgets already carry
                             // the change. A failed op leaves the bar alone.
                             CommandReply answer = run(args);
                             if (redraws && !answer.failed()) shell.draw_menu();
                             reply(std::move(answer));
                           });
  };
  auto node_of = [&shell](const nlohmann::json& args) { return shell.menus.find(rid_arg(args)); };
  auto unknown = [](const nlohmann::json& args) {
    return CommandReply::fail("unknown menu entry " + (args.contains("rid") ? args["rid"].dump() : std::string("(no rid)")));
  };

  op("new", [&shell](const nlohmann::json& args) {
    auto made = shell.menus.create(args);
    if (auto* e = std::get_if<std::string>(&made)) return CommandReply::fail(*e);
    return CommandReply::ok(menu_entry_json(*std::get<0>(made)));
  });
  op("create_default", [&shell](const nlohmann::json&) {
    // Goes through the same create as a description from the page. The menu is not installed here;
    // it appears once the page passes it to set_as_window_menu.
    nlohmann::json description = {
        {"kind", "Menu"},
        {"items",
         {{{"kind", "Submenu"}, {"text", "File"}, {"items", {{{"kind", "Predefined"}, {"item", "Quit"}}}}},
          {{"kind", "Submenu"},
           {"text", "Edit"},
           {"items",
            {{{"kind", "Predefined"}, {"item", "Cut"}},
             {{"kind", "Predefined"}, {"item", "Copy"}},
             {{"kind", "Predefined"}, {"item", "Paste"}}}}},
          {{"kind", "Submenu"},
           {"text", "Window"},
           {"items", {{{"kind", "Predefined"}, {"item", "Minimize"}}, {{"kind", "Predefined"}, {"item", "Fullscreen"}}}}}}}};
    auto made = shell.menus.create(description);
    if (auto* e = std::get_if<std::string>(&made)) return CommandReply::fail(*e);
    return CommandReply::ok(menu_entry_json(*std::get<0>(made)));
  });
  op("set_as_window_menu", [&shell](const nlohmann::json& args) {
    auto installed = shell.menus.install(rid_arg(args));
    if (auto* e = std::get_if<std::string>(&installed)) return CommandReply::fail(*e);
    return CommandReply::ok(std::get<bool>(installed));
  });
  // Shared by append, prepend and insert. A position of -1 stands for the end and 0 for the front;
  // insert returns a text only on failure.
  auto insert_at = [&shell](const nlohmann::json& args, int64_t position) {
    auto items = args.find("items");
    if (items == args.end()) return CommandReply::fail("invalid args `items` for a menu insertion: expected entries");
    if (auto e = shell.menus.insert(rid_arg(args), *items, position)) return CommandReply::fail(*e);
    return CommandReply::ok();
  };
  op("append", [insert_at](const nlohmann::json& args) { return insert_at(args, -1); });
  op("prepend", [insert_at](const nlohmann::json& args) { return insert_at(args, 0); });
  op("insert", [insert_at](const nlohmann::json& args) {
    auto pos = args.find("position");
    if (pos == args.end() || !pos->is_number_integer()) return bad_arg("plugin:menu|insert", "position", "a number");
    // A negative position from the page becomes 0: passed on as it is, -1 would append instead of
    // going to the front.
    return insert_at(args, pos->get<int64_t>() < 0 ? 0 : pos->get<int64_t>());
  });
  op("remove", [&shell](const nlohmann::json& args) {
    auto item = args.contains("item") ? resource_id(args["item"]) : std::nullopt;
    if (!item) return bad_arg("plugin:menu|remove", "item", "an entry's rid");
    return fail_or(shell.menus.remove(rid_arg(args), *item));
  });
  op("remove_at", [&shell](const nlohmann::json& args) {
    auto pos = args.find("position");
    if (pos == args.end() || !pos->is_number_integer()) return bad_arg("plugin:menu|remove_at", "position", "a number");
    auto removed = shell.menus.remove_at(rid_arg(args), pos->get<int64_t>());
    if (auto* e = std::get_if<std::string>(&removed)) return CommandReply::fail(*e);
    auto node = std::get<0>(removed);
    // When no entry comes back the page gets null, not a failure.
    return CommandReply::ok(node ? menu_entry_json(*node) : nlohmann::json());
  });
  op("items", [node_of, unknown](const nlohmann::json& args) {
    auto node = node_of(args);
    if (!node) return unknown(args);
    nlohmann::json list = nlohmann::json::array();
    for (const auto& child : node->children) list.push_back(menu_entry_json(*child));
    return CommandReply::ok(list);
  });
  op("get", [&shell](const nlohmann::json& args) {
    auto id = text_arg(args, "id");
    if (!id) return bad_arg("plugin:menu|get", "id", "a text");
    auto node = shell.menus.find_by_id(rid_arg(args), *id);
    return CommandReply::ok(node ? menu_entry_json(*node) : nlohmann::json());
  });
  op("text", [node_of, unknown](const nlohmann::json& args) {
    auto node = node_of(args);
    return node ? CommandReply::ok(node->text) : unknown(args);
  });
  op("set_text", [node_of, unknown](const nlohmann::json& args) {
    auto node = node_of(args);
    if (!node) return unknown(args);
    auto text = text_arg(args, "text");
    if (!text) return bad_arg("plugin:menu|set_text", "text", "a text");
    // Only the node is changed; op redraws the bar from it. The same holds for the other setters.
    node->text = *text;
    return CommandReply::ok();
  });
  op("is_enabled", [node_of, unknown](const nlohmann::json& args) {
    auto node = node_of(args);
    return node ? CommandReply::ok(node->enabled) : unknown(args);
  });
  op("set_enabled", [node_of, unknown](const nlohmann::json& args) {
    auto node = node_of(args);
    if (!node) return unknown(args);
    if (!args.contains("enabled") || !args["enabled"].is_boolean())
      return bad_arg("plugin:menu|set_enabled", "enabled", "true or false");
    node->enabled = args["enabled"].get<bool>();
    return CommandReply::ok();
  });
  op("is_checked", [node_of, unknown](const nlohmann::json& args) {
    auto node = node_of(args);
    return node ? CommandReply::ok(node->checked) : unknown(args);
  });
  op("set_checked", [node_of, unknown](const nlohmann::json& args) {
    auto node = node_of(args);
    if (!node) return unknown(args);
    // Only a Check entry is drawn with a mark. The change raises no menu event, since draw_entry
    // sets the mark before it connects the handler.
    if (node->kind != MenuKind::check) return CommandReply::fail("menu entry " + std::to_string(node->rid) + " is not a Check");
    if (!args.contains("checked") || !args["checked"].is_boolean())
      return bad_arg("plugin:menu|set_checked", "checked", "true or false");
    node->checked = args["checked"].get<bool>();
    return CommandReply::ok();
  });
  op("set_accelerator", [node_of, unknown](const nlohmann::json& args) {
    auto node = node_of(args);
    if (!node) return unknown(args);
    // A missing or empty text removes the shortcut. Another is parsed before it is stored, so a
    // bad one is reported and the old one stays.
    std::string accelerator = text_arg(args, "accelerator").value_or("");
    if (!accelerator.empty()) {
      auto parsed = parse_accelerator(accelerator);
      if (auto* e = std::get_if<std::string>(&parsed)) return CommandReply::fail(*e);
    }
    node->accelerator = accelerator;
    return CommandReply::ok();
  });
  op("popup", [&shell, node_of, unknown](const nlohmann::json& args) {
    auto node = node_of(args);
    if (!node) return unknown(args);
    // Called for its effect too: it makes the accelerator group that draw_submenu hands to the
    // menu, which may not exist yet if no bar was ever drawn.
    if (!ensure_layout(shell)) return CommandReply::fail("plugin:menu|popup: the window is gone");
    GtkWidget* menu = draw_submenu(shell, *node, 0);
    gtk_widget_show_all(menu);
    g_signal_connect(menu, "deactivate", G_CALLBACK(+[](GtkMenuShell* m, gpointer) {
                       // GTK sends deactivate before it activates the chosen item. Destroying the
                       // menu right here would lose that choice, so it waits for an idle turn,
                       // after the activation.
                       g_idle_add(+[](gpointer w) -> gboolean {
                         gtk_widget_destroy(GTK_WIDGET(w));
                         return G_SOURCE_REMOVE;
                       }, m);
                     }),
                     nullptr);
    gtk_menu_attach_to_widget(GTK_MENU(menu), GTK_WIDGET(shell.gtk_window()), nullptr);
    // Returns without waiting for a choice; the reply only says the menu was put up, and a chosen
    // text entry reaches the page later as the menu event.
    gtk_menu_popup_at_pointer(GTK_MENU(menu), nullptr);
    return CommandReply::ok();
  });
  // Registered straight with the bridge, not through op, since there is nothing to run or redraw:
  // each only answers with a refusal. key is copied into the handler because the loop's string
  // ends with its turn.
  for (const char* name : {"set_as_app_menu", "set_as_help_menu_for_nsapp", "set_as_windows_menu_for_nsapp", "set_icon"}) {
    std::string key = std::string("plugin:menu|") + name;
    bridge.add_facility_op(key, [key](const nlohmann::json&, ReplySink reply) {
      reply(CommandReply::fail(not_on_this_platform(key)));
    });
  }
}

}  // namespace tessaline::host::gtk
