#include "facility_ops.h"

#include "access_policy.h"

namespace tessaline::host::gtk {

namespace {

std::string text_arg(const nlohmann::json& args, const char* key, const char* fallback) {
  auto it = args.find(key);
  return it != args.end() && it->is_string() ? it->get<std::string>() : std::string(fallback);
}

GtkMessageType message_type(const std::string& kind) {
  if (kind == "warning") return GTK_MESSAGE_WARNING;
  if (kind == "error") return GTK_MESSAGE_ERROR;
  return GTK_MESSAGE_INFO;
}

struct PendingDialog {
  ReplySink reply;
  bool ok_cancel;
};

void on_dialog_response(GtkDialog* dialog, gint response, gpointer data) {
  auto* pending = static_cast<PendingDialog*>(data);
  bool chose_ok = response == GTK_RESPONSE_OK || (!pending->ok_cancel && response == GTK_RESPONSE_CLOSE);
  try {
    pending->reply(CommandReply::ok(chose_ok));
  } catch (...) {
  }
  delete pending;
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

// A message box that answers when the user closes it; the page's promise waits, the event
// loop does not.
void show_message(GtkWindow* parent, const nlohmann::json& args, ReplySink reply) {
  if (!args.contains("message") || !args["message"].is_string())
    return reply(CommandReply::fail("invalid args `message` for command plugin:dialog|message: expected a string"));
  const bool ok_cancel = text_arg(args, "buttons", "Ok") == "OkCancel";
  GtkWidget* dialog = gtk_message_dialog_new(parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                             message_type(text_arg(args, "kind", "info")), GTK_BUTTONS_NONE, "%s",
                                             args["message"].get<std::string>().c_str());
  std::string title = text_arg(args, "title", "");
  gtk_window_set_title(GTK_WINDOW(dialog), title.empty() ? (parent ? gtk_window_get_title(parent) : "Tessaline") : title.c_str());
  if (ok_cancel) gtk_dialog_add_button(GTK_DIALOG(dialog), "_Cancel", GTK_RESPONSE_CANCEL);
  gtk_dialog_add_button(GTK_DIALOG(dialog), "_OK", GTK_RESPONSE_OK);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  auto* pending = new PendingDialog{std::move(reply), ok_cancel};
  g_signal_connect(dialog, "response", G_CALLBACK(on_dialog_response), pending);
  gtk_widget_show(dialog);
}

}  // namespace

std::optional<std::string> open_url_with_system(const std::string& url) {
  if (auto refusal = policy::refuse_opener_url(url)) return refusal;
  // The scope admits only scheme-led addresses, so the URL can never read as an option.
  if (url.empty() || url.front() == '-') return "Not allowed to open url " + url;
  gchar* argv[] = {const_cast<gchar*>("xdg-open"), const_cast<gchar*>(url.c_str()), nullptr};
  GError* error = nullptr;
  if (!g_spawn_async(nullptr, argv, nullptr, GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL), nullptr,
                     nullptr, nullptr, &error)) {
    std::string message = "open " + url + ": " + (error ? error->message : "cannot start xdg-open");
    g_clear_error(&error);
    return message;
  }
  return std::nullopt;
}

void add_facility_ops(Bridge& bridge, std::function<GtkWindow*()> parent) {
  bridge.add_facility_op("plugin:dialog|message", [parent](const nlohmann::json& args, ReplySink reply) {
    show_message(parent(), args, std::move(reply));
  });
  bridge.add_facility_op("plugin:opener|open_url", [](const nlohmann::json& args, ReplySink reply) {
    auto url = args.find("url");
    if (url == args.end() || !url->is_string())
      return reply(CommandReply::fail("invalid args `url` for command plugin:opener|open_url: expected a string"));
    auto failure = open_url_with_system(url->get<std::string>());
    reply(failure ? CommandReply::fail(*failure) : CommandReply::ok());
  });
}

}  // namespace tessaline::host::gtk
