// The dialog facility: message boxes and the open and save dialogs, modal on the window
// `main`. Every text is shown as plain text. A save dialog asks before replacing a file (after
// the chosen filter's extension was added to a bare name), and filters ignore letter case.
#include <sys/stat.h>

#include <algorithm>
#include <memory>

#include "desktop_shell.h"
#include "file_filters.h"

namespace tessaline::host::gtk {

namespace {

// Any kind other than "warning" and "error", an unknown one included, is shown as information.
GtkMessageType message_type(const std::string& kind) {
  if (kind == "warning") return GTK_MESSAGE_WARNING;
  if (kind == "error") return GTK_MESSAGE_ERROR;
  return GTK_MESSAGE_INFO;
}

// A button's label and the response GTK reports when it is clicked. Choice boxes count their
// responses up from kFirstChoice, which keeps them apart from GTK's own responses, all of them
// negative.
struct Button {
  std::string label;
  int response;
};

// Responses of the buttons of a choice box: the first choice's, then one more for each.
constexpr int kFirstChoice = 100;

// The buttons of a choice box {choices: [labels…], default: label}: one button per label,
// left to right. Answers nothing when the labels are missing, empty or not texts, or the
// default is not one of them.
std::optional<std::vector<Button>> choice_buttons(const nlohmann::json& buttons) {
  // Each key is checked with contains before it is read, because [] on a constant JSON object must
  // not be used with a missing key.
  if (!buttons.is_object() || !buttons.contains("choices") || !buttons["choices"].is_array()) return std::nullopt;
  const auto& choices = buttons["choices"];
  if (choices.empty() || !buttons.contains("default") || !buttons["default"].is_string()) return std::nullopt;
  std::vector<Button> result;
  for (const auto& choice : choices) {
    if (!choice.is_string() || choice.get<std::string>().empty()) return std::nullopt;
    // The size is read before the button is added, so the labels Save, Discard and Cancel get the
    // responses 100, 101 and 102.
    result.push_back({choice.get<std::string>(), kFirstChoice + int(result.size())});
  }
  const auto wanted = buttons["default"].get<std::string>();
  // show_message looks the default up by its label, so a default that names no button is refused
  // here.
  if (std::none_of(result.begin(), result.end(), [&](const Button& b) { return b.label == wanted; })) return std::nullopt;
  return result;
}

// The buttons of a message box: "Ok" (default), "OkCancel", "YesNo", or custom labels
// {ok, cancel} for an OK/Cancel pair. Answers nothing for anything else.
std::optional<std::vector<Button>> message_buttons(const nlohmann::json& args) {
  auto it = args.find("buttons");
  // Choices are looked for first, so an object that holds both "choices" and "ok" is a choice box.
  // show_message repeats this test to tell the two kinds apart; the two must stay in step.
  if (it != args.end() && it->is_object() && it->contains("choices")) return choice_buttons(*it);
  // The underscore marks the letter that works as the keyboard shortcut. In every pair the
  // affirmative button stands last, because show_message takes the last button as the default.
  if (it == args.end() || it->is_null() || *it == "Ok") return std::vector<Button>{{"_OK", GTK_RESPONSE_OK}};
  if (*it == "OkCancel") return std::vector<Button>{{"_Cancel", GTK_RESPONSE_CANCEL}, {"_OK", GTK_RESPONSE_OK}};
  if (*it == "YesNo") return std::vector<Button>{{"_No", GTK_RESPONSE_NO}, {"_Yes", GTK_RESPONSE_YES}};
  if (it->is_object() && it->contains("ok") && (*it)["ok"].is_string()) {
    std::vector<Button> buttons;
    // A missing cancel label, or one that is not a text, gives a box with the OK button alone; it
    // is not an error.
    if (it->contains("cancel") && (*it)["cancel"].is_string())
      buttons.push_back({(*it)["cancel"].get<std::string>(), GTK_RESPONSE_CANCEL});
    buttons.push_back({(*it)["ok"].get<std::string>(), GTK_RESPONSE_OK});
    return buttons;
  }
  return std::nullopt;
}

// The seam answers a choice box with "choice:" and a button's label.
int seam_choice(GtkWidget* dialog, const std::string& label) {
  // show_message attaches this list to choice boxes only. On another dialog, or for an unknown
  // label, the answer is GTK_RESPONSE_NONE, which the response handlers treat like a closed
  // dialog.
  auto* labels = static_cast<std::vector<Button>*>(g_object_get_data(G_OBJECT(dialog), "tessaline-choices"));
  if (!labels) return GTK_RESPONSE_NONE;
  for (const auto& b : *labels)
    if (b.label == label) return b.response;
  return GTK_RESPONSE_NONE;
}

// "replace" becomes GTK_RESPONSE_ACCEPT, the response confirm_replace waits for. The file dialogs
// also accept nothing else, so "ok" given to one of them ends it with null, as a cancel does.
// Unknown words give GTK_RESPONSE_NONE.
int seam_response(const std::string& answer) {
  if (answer == "ok") return GTK_RESPONSE_OK;
  if (answer == "cancel") return GTK_RESPONSE_CANCEL;
  if (answer == "yes") return GTK_RESPONSE_YES;
  if (answer == "no") return GTK_RESPONSE_NO;
  if (answer == "replace") return GTK_RESPONSE_ACCEPT;
  return GTK_RESPONSE_NONE;
}

// What the idle callback needs to answer; it holds a reference to the dialog until the callback
// has run.
struct SeamAnswer {
  GtkDialog* dialog;
  int response;
};

// The seam answers from the main loop, after the dialog is up.
void answer_later(GtkDialog* dialog, int response) {
  // The dialog can be destroyed before the idle callback runs. The reference keeps the object
  // valid until then, and the visibility check drops an answer to a dialog that has gone.
  g_object_ref(dialog);
  g_idle_add(+[](gpointer data) -> gboolean {
    std::unique_ptr<SeamAnswer> a(static_cast<SeamAnswer*>(data));
    if (gtk_widget_get_visible(GTK_WIDGET(a->dialog))) gtk_dialog_response(a->dialog, a->response);
    g_object_unref(a->dialog);
    return G_SOURCE_REMOVE;
  }, new SeamAnswer{dialog, response});
}

// Offers a dialog that was just shown to the test seam (when it is on).
void offer_to_seam(DesktopShell& shell, GtkWidget* dialog, nlohmann::json shown) {
  // Must be called before gtk_widget_show: the work is done in a handler of the "map" signal,
  // which a dialog already on screen would not send again. With the seam off nothing is connected
  // and the dialog waits for the user.
  if (!shell.test_dialog_dir) return;
  struct Offer {
    DesktopShell* shell;
    nlohmann::json shown;
  };
  // The Offer belongs to this connection and is deleted with it, so it lasts as long as the dialog
  // can be mapped.
  g_signal_connect_data(dialog, "map", G_CALLBACK(+[](GtkWidget* w, gpointer data) {
                          auto* offer = static_cast<Offer*>(data);
                          GtkWindow* parent = gtk_window_get_transient_for(GTK_WINDOW(w));
                          offer->shown["modalFor"] = parent && gtk_window_get_title(parent) ? gtk_window_get_title(parent) : "";
                          // What the window shows, read back from GTK rather than from the request.
                          const char* title = gtk_window_get_title(GTK_WINDOW(w));
                          offer->shown["title"] = title ? title : "";
                          if (GTK_IS_MESSAGE_DIALOG(w)) {
                            gchar* text = nullptr;
                            gboolean markup = FALSE;
                            // g_object_get hands out a copy of the text, which is why it is freed
                            // below. The markup flag lets a test see that the text was shown as it
                            // is.
                            g_object_get(w, "text", &text, "use-markup", &markup, nullptr);
                            offer->shown["message"] = text ? text : "";
                            offer->shown["markup"] = bool(markup);
                            g_free(text);
                          }
                          // The dialog is recorded even when no answer is left; it then stays open
                          // for real input.
                          auto answer = offer->shell->test_answer(offer->shown);
                          if (!answer) return;
                          // The prefix "path:" is 5 characters and "|filter:" is 8. From
                          // "path:/tmp/a|filter:Text" the first cut leaves "/tmp/a|filter:Text"
                          // with the bar at 6; the filter is read from 14 as "Text" and the path
                          // is cut to "/tmp/a".
                          if (answer->starts_with("path:") && GTK_IS_FILE_CHOOSER(w)) {
                            std::string path = answer->substr(5);
                            std::string filter;
                            if (auto bar = path.find("|filter:"); bar != std::string::npos) {
                              filter = path.substr(bar + 8);
                              path.resize(bar);
                            }
                            auto* chooser = GTK_FILE_CHOOSER(w);
                            if (!filter.empty()) {
                              // The chooser owns the filters and only the list is ours to free. A
                              // name that matches no filter leaves the current one in place.
                              GSList* filters = gtk_file_chooser_list_filters(chooser);
                              for (GSList* f = filters; f; f = f->next)
                                if (filter == gtk_file_filter_get_name(GTK_FILE_FILTER(f->data)))
                                  gtk_file_chooser_set_filter(chooser, GTK_FILE_FILTER(f->data));
                              g_slist_free(filters);
                            }
                            // A file to be saved need not exist yet, so it cannot be selected; its
                            // folder and its name are set one by one, as if the name had been
                            // typed.
                            if (gtk_file_chooser_get_action(chooser) == GTK_FILE_CHOOSER_ACTION_SAVE) {
                              gchar* dir = g_path_get_dirname(path.c_str());
                              gchar* base = g_path_get_basename(path.c_str());
                              gtk_file_chooser_set_current_folder(chooser, dir);
                              gtk_file_chooser_set_current_name(chooser, base);
                              g_free(dir);
                              g_free(base);
                            } else {
                              gtk_file_chooser_select_filename(chooser, path.c_str());
                            }
                            // The answer takes the same way as a click on the accept button, so
                            // on_chooser_response still adds the extension and asks before
                            // replacing.
                            answer_later(GTK_DIALOG(w), GTK_RESPONSE_ACCEPT);
                            return;
                          }
                          if (answer->starts_with("choice:")) {
                            // 7 is the length of "choice:"; the rest is the label, compared
                            // exactly.
                            answer_later(GTK_DIALOG(w), seam_choice(w, answer->substr(7)));
                            return;
                          }
                          answer_later(GTK_DIALOG(w), seam_response(*answer));
                        }),
                        new Offer{&shell, std::move(shown)},
                        +[](gpointer data, GClosure*) { delete static_cast<Offer*>(data); }, GConnectFlags(0));
}

// The state of one open message box, owned by its "response" connection. `reply` is cleared once
// it was used, so the page gets exactly one answer whether the box is answered or destroyed.
struct PendingMessage {
  ReplySink reply;
  // A choice box's buttons: it answers the chosen label, or null when closed.
  std::vector<Button> choices;
};

// Returns as soon as the box is shown; the answer comes later from the "response" handler.
// Arguments are checked before anything is created, so a refusal leaves no dialog behind.
void show_message(DesktopShell& shell, const nlohmann::json& args, ReplySink reply) {
  static constexpr const char* kKey = "plugin:dialog|message";
  auto text = text_arg(args, "message");
  if (!text) return reply(bad_arg(kKey, "message", "a text"));
  auto buttons = message_buttons(args);
  if (!buttons)
    return reply(bad_arg(kKey, "buttons", "\"Ok\", \"OkCancel\", \"YesNo\", {ok, cancel} or {choices, default}"));
  // From here on a choice box is known to have a valid list and a default that is a text, since
  // message_buttons accepted it. The unchecked read of the default further down relies on that.
  const bool choice = args.contains("buttons") && args["buttons"].is_object() && args["buttons"].contains("choices");
  GtkWindow* parent = shell.gtk_window();
  const std::string kind = text_arg(args, "kind").value_or("info");
  // "%s": the text is never read as a format, and a message dialog without markup shows it as is.
  GtkWidget* dialog = gtk_message_dialog_new(parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                             message_type(kind), GTK_BUTTONS_NONE, "%s", text->c_str());
  const std::string title = text_arg(args, "title").value_or("");
  // A missing or empty title falls back to the product's name.
  gtk_window_set_title(GTK_WINDOW(dialog), !title.empty() ? title.c_str() : shell.config.product_name.c_str());
  nlohmann::json labels = nlohmann::json::array();
  for (const auto& b : *buttons) {
    GtkWidget* button = gtk_dialog_add_button(GTK_DIALOG(dialog), b.label.c_str(), b.response);
    // Custom labels are plain text too.
    if (b.label.front() != '_') gtk_button_set_use_underline(GTK_BUTTON(button), FALSE);
    labels.push_back(b.label);
  }
  // The last button is OK or Yes wherever there is a pair; a choice box replaces this with the
  // button its default names.
  int default_response = buttons->back().response;
  if (choice) {
    const auto wanted = args["buttons"]["default"].get<std::string>();
    for (const auto& b : *buttons)
      if (b.label == wanted) default_response = b.response;
  }
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), default_response);
  if (choice) {
    // The default button has the focus, so that Return chooses it.
    if (GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), default_response))
      gtk_widget_grab_focus(button);
  }
  // An empty `choices` is what marks a plain message box for the handlers below, so the buttons
  // are copied for a choice box only. `reply` is moved away here and must not be used in this
  // function afterwards.
  auto* pending = new PendingMessage{std::move(reply), choice ? *buttons : std::vector<Button>{}};
  // Points into `pending`, which lives until the dialog's "response" connection is dropped.
  if (choice) g_object_set_data(G_OBJECT(dialog), "tessaline-choices", &pending->choices);
  g_signal_connect_data(dialog, "response", G_CALLBACK(+[](GtkDialog* d, gint response, gpointer data) {
                          auto* pending = static_cast<PendingMessage*>(data);
                          if (pending->reply && !pending->choices.empty()) {
                            // A choice box answers the chosen label, or null when it was closed.
                            nlohmann::json chosen = nullptr;
                            // Closing the box gives a negative response that matches no button, so
                            // `chosen` stays null. With the labels Save and Discard, response 101
                            // answers "Discard".
                            for (const auto& b : pending->choices)
                              if (b.response == response) chosen = b.label;
                            pending->reply(CommandReply::ok(chosen));
                            // Clearing the reply also keeps the plain-box branch below from
                            // answering a second time.
                            pending->reply = nullptr;
                          }
                          if (pending->reply) {
                            // true for OK and Yes; false for Cancel, No and a closed box.
                            pending->reply(CommandReply::ok(response == GTK_RESPONSE_OK || response == GTK_RESPONSE_YES));
                            pending->reply = nullptr;
                          }
                          // Destroying the dialog drops this connection, and `pending` is deleted
                          // with it; the reply has to be given before.
                          gtk_widget_destroy(GTK_WIDGET(d));
                        }),
                        pending,
                        +[](gpointer data, GClosure*) {
                          auto* pending = static_cast<PendingMessage*>(data);
                          // Reached with a reply still in hand when the box went without a
                          // response, for example together with its parent window. The page then
                          // gets the answer of a closed box instead of waiting forever.
                          if (pending->reply) pending->reply(pending->choices.empty() ? CommandReply::ok(false) : CommandReply::ok(nullptr));
                          delete pending;
                        },
                        GConnectFlags(0));
  offer_to_seam(shell, dialog, {{"dialog", "message"}, {"kind", kind}, {"buttons", labels}});
  gtk_widget_show(dialog);
}

// The state of one open file dialog, owned by its "response" connection and also used by the
// replace question. The GTK filters point at the elements of `filters`, so the vector must not
// change once they are added.
struct PendingChooser {
  DesktopShell* shell;
  ReplySink reply;
  bool save = false;
  bool multiple = false;
  std::vector<FileFilter> filters;
};

const FileFilter* chosen_filter(GtkFileChooser* chooser, const PendingChooser& pending) {
  GtkFileFilter* current = gtk_file_chooser_get_filter(chooser);
  if (!current) return nullptr;
  // The index is stored one higher than the position, because a filter without this data reads as
  // 0. The first filter is stored as 1 and gives filters[0]; anything outside the range gives
  // null.
  auto index = GPOINTER_TO_SIZE(g_object_get_data(G_OBJECT(current), "tessaline-filter-index"));
  return index >= 1 && index <= pending.filters.size() ? &pending.filters[index - 1] : nullptr;
}

// Ends a file dialog with its one answer. The destroy comes last because it drops the connection
// that owns `pending`; callers must not touch `pending` after this.
void finish(PendingChooser* pending, GtkWidget* dialog, nlohmann::json answer) {
  if (pending->reply) pending->reply(CommandReply::ok(std::move(answer)));
  pending->reply = nullptr;
  gtk_widget_destroy(dialog);
}

// Asks whether `path` may be replaced, modal on the save dialog; answers the choice later.
void confirm_replace(PendingChooser* pending, GtkWidget* chooser, const std::string& path) {
  gchar* base = g_path_get_basename(path.c_str());
  GtkWidget* ask = gtk_message_dialog_new(GTK_WINDOW(chooser), GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE,
                                          "A file named \xe2\x80\x9c%s\xe2\x80\x9d already exists. Do you want to replace it?", base);
  g_free(base);
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(ask), "%s", "Replacing it will overwrite its contents.");
  gtk_window_set_title(GTK_WINDOW(ask), "Replace File?");
  gtk_dialog_add_button(GTK_DIALOG(ask), "_Cancel", GTK_RESPONSE_CANCEL);
  gtk_dialog_add_button(GTK_DIALOG(ask), "_Replace", GTK_RESPONSE_ACCEPT);
  // Cancel is the default, so pressing Return by habit does not replace a file.
  gtk_dialog_set_default_response(GTK_DIALOG(ask), GTK_RESPONSE_CANCEL);
  // The question owns its copy of the path, as the caller's string is gone by the time the user
  // answers. The chooser is kept as a plain pointer; the question is destroyed with it and so does
  // not outlast it.
  g_object_set_data_full(G_OBJECT(ask), "tessaline-path", g_strdup(path.c_str()), g_free);
  g_object_set_data(G_OBJECT(ask), "tessaline-chooser", chooser);
  g_signal_connect(ask, "response", G_CALLBACK(+[](GtkDialog* d, gint response, gpointer data) {
                     auto* p = static_cast<PendingChooser*>(data);
                     // Both values are taken out before the destroy below, which frees the stored
                     // path.
                     std::string chosen = static_cast<const char*>(g_object_get_data(G_OBJECT(d), "tessaline-path"));
                     auto* chooser = GTK_WIDGET(g_object_get_data(G_OBJECT(d), "tessaline-chooser"));
                     gtk_widget_destroy(GTK_WIDGET(d));
                     // Declined: the save dialog stays open for another name.
                     if (response == GTK_RESPONSE_ACCEPT) finish(p, chooser, chosen);
                   }),
                   pending);
  offer_to_seam(*pending->shell, ask, {{"dialog", "replace"}, {"path", path}});
  gtk_widget_show(ask);
}

// Handles the accept button as well as every way of closing the dialog. For a save, the dialog may
// stay open after this returns, while confirm_replace asks; `pending` then stays in use.
void on_chooser_response(GtkDialog* dialog, gint response, gpointer data) {
  auto* pending = static_cast<PendingChooser*>(data);
  auto* chooser = GTK_FILE_CHOOSER(dialog);
  if (response != GTK_RESPONSE_ACCEPT) return finish(pending, GTK_WIDGET(dialog), nullptr);
  if (pending->multiple) {
    nlohmann::json paths = nlohmann::json::array();
    GSList* names = gtk_file_chooser_get_filenames(chooser);
    for (GSList* n = names; n; n = n->next) paths.push_back(static_cast<const char*>(n->data));
    g_slist_free_full(names, g_free);
    // With multiple selection even a single file is answered as an array; an empty selection is
    // answered as null, like a cancel.
    return finish(pending, GTK_WIDGET(dialog), paths.empty() ? nlohmann::json() : paths);
  }
  gchar* raw = gtk_file_chooser_get_filename(chooser);
  if (!raw) return finish(pending, GTK_WIDGET(dialog), nullptr);
  std::string path = raw;
  g_free(raw);
  if (!pending->save) return finish(pending, GTK_WIDGET(dialog), path);
  // The extension is settled before the existence check, so that the check is made on the path the
  // page will receive. If "notes" becomes "notes.txt", it is "notes.txt" that must not be replaced
  // without asking.
  path = with_filter_extension(path, chosen_filter(chooser, *pending));
  if (g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) return confirm_replace(pending, GTK_WIDGET(dialog), path);
  finish(pending, GTK_WIDGET(dialog), path);
}

// GTK calls this for each entry with the FileFilter that show_chooser registered. The display name
// is preferred, the file name stands in for it, and an entry with neither is hidden.
gboolean filter_accepts(const GtkFileFilterInfo* info, gpointer data) {
  const char* name = info->display_name ? info->display_name : info->filename;
  return name && filter_admits(*static_cast<const FileFilter*>(data), name);
}

// Serves both open and save. Filters are parsed before anything is created, so a malformed list is
// refused without a dialog; after that the reply belongs to `pending`.
void show_chooser(DesktopShell& shell, const nlohmann::json& args, ReplySink reply, bool save) {
  const std::string key = save ? "plugin:dialog|save" : "plugin:dialog|open";
  auto filters = parse_file_filters(args.contains("filters") ? args["filters"] : nlohmann::json());
  if (auto* e = std::get_if<std::string>(&filters)) return reply(CommandReply::fail(*e + " for command " + key));
  // A flag that is missing or not a boolean counts as false rather than as an error.
  auto flag = [&](const char* name) { return args.contains(name) && args[name].is_boolean() && args[name].get<bool>(); };
  const bool directory = !save && flag("directory");
  // A save dialog ignores "multiple", as it ignores "directory" above, so it answers one path. The
  // error text was returned earlier, so the variant holds the filter list here.
  auto* pending = new PendingChooser{&shell, std::move(reply), save, !save && flag("multiple"), std::get<0>(std::move(filters))};
  const std::string title = text_arg(args, "title").value_or(save ? "Save File" : "Open File");
  GtkFileChooserAction action = save ? GTK_FILE_CHOOSER_ACTION_SAVE
                                     : directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
  GtkWidget* dialog = gtk_file_chooser_dialog_new(title.c_str(), shell.gtk_window(), action, "_Cancel",
                                                  GTK_RESPONSE_CANCEL, save ? "_Save" : "_Open", GTK_RESPONSE_ACCEPT,
                                                  nullptr);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
  auto* chooser = GTK_FILE_CHOOSER(dialog);
  // Answers are file system paths, so places without a local path are not offered.
  gtk_file_chooser_set_local_only(chooser, TRUE);
  gtk_file_chooser_set_select_multiple(chooser, pending->multiple);
  // Replacing is asked after the extension is settled, by confirm_replace.
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, FALSE);
  for (size_t i = 0; i < pending->filters.size(); ++i) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, pending->filters[i].name.c_str());
    // The flags name the two fields filter_accepts reads; GTK fills in only what a filter asks
    // for.
    gtk_file_filter_add_custom(filter, GtkFileFilterFlags(GTK_FILE_FILTER_FILENAME | GTK_FILE_FILTER_DISPLAY_NAME),
                               filter_accepts, &pending->filters[i], nullptr);
    g_object_set_data(G_OBJECT(filter), "tessaline-filter-index", GSIZE_TO_POINTER(i + 1));
    gtk_file_chooser_add_filter(chooser, filter);
  }
  // An existing folder is opened as it is. When saving, "/docs/a.txt" is split into the folder
  // "/docs" and the name "a.txt", while a bare "a.txt" sets the name alone. When opening, a path
  // that is not absolute is ignored.
  if (auto initial = text_arg(args, "defaultPath"); initial && !initial->empty()) {
    const bool absolute = g_path_is_absolute(initial->c_str());
    const bool is_dir = absolute && g_file_test(initial->c_str(), G_FILE_TEST_IS_DIR);
    if (is_dir) {
      gtk_file_chooser_set_current_folder(chooser, initial->c_str());
    } else if (save) {
      gchar* base = g_path_get_basename(initial->c_str());
      if (absolute) {
        gchar* dir = g_path_get_dirname(initial->c_str());
        gtk_file_chooser_set_current_folder(chooser, dir);
        g_free(dir);
      }
      gtk_file_chooser_set_current_name(chooser, base);
      g_free(base);
    } else if (absolute) {
      gtk_file_chooser_set_filename(chooser, initial->c_str());
    }
  }
  g_signal_connect_data(dialog, "response", G_CALLBACK(on_chooser_response), pending,
                        +[](gpointer data, GClosure*) {
                          auto* p = static_cast<PendingChooser*>(data);
                          // Still holds the reply when the dialog was destroyed without a
                          // response, for example with its parent window; the page then gets null,
                          // as for a cancel.
                          if (p->reply) p->reply(CommandReply::ok(nullptr));
                          delete p;
                        },
                        GConnectFlags(0));
  nlohmann::json names = nlohmann::json::array();
  for (const auto& f : pending->filters) names.push_back(f.name);
  // Where the dialog was asked to open (GTK reads its folder back only once it has loaded it).
  auto initial = text_arg(args, "defaultPath");
  offer_to_seam(shell, dialog,
                {{"dialog", save ? "save" : "open"}, {"title", title}, {"filters", names}, {"defaultPath", initial ? *initial : ""}});
  gtk_widget_show(dialog);
}

}  // namespace

// The operations keep a reference to `shell`, so it must live as long as `bridge` can call them.
// Each hands its reply on and returns at once, without waiting for the user.
void add_dialog_ops(Bridge& bridge, DesktopShell& shell) {
  bridge.add_facility_op("plugin:dialog|message", [&shell](const nlohmann::json& args, ReplySink reply) {
    show_message(shell, args, std::move(reply));
  });
  bridge.add_facility_op("plugin:dialog|open", [&shell](const nlohmann::json& args, ReplySink reply) {
    show_chooser(shell, args, std::move(reply), false);
  });
  bridge.add_facility_op("plugin:dialog|save", [&shell](const nlohmann::json& args, ReplySink reply) {
    show_chooser(shell, args, std::move(reply), true);
  });
}

}  // namespace tessaline::host::gtk
