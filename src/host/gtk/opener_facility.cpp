// The opener facility (addresses in the user's programs, a file shown in its folder) and the
// deep-link facility's current link.
#include <memory>

#include "desktop_shell.h"
#include "facility_ops.h"
#include "second_launch.h"

namespace tessaline::host::gtk {

namespace {

struct Reveal {
  std::string path;
  ReplySink reply;
};

// The fallback of reveal: the item's folder in the user's file manager, then the answer.
void open_folder_of(Reveal* pending) {
  gchar* folder = g_path_get_dirname(pending->path.c_str());
  auto failure = open_with_system(folder);
  g_free(folder);
  pending->reply(failure ? CommandReply::fail(*failure) : CommandReply::ok());
  delete pending;
}

// Asks the desktop's file manager to show the item selected; when none answers, opens its folder.
void reveal(const std::string& path, ReplySink reply) {
  GFile* file = g_file_new_for_path(path.c_str());
  gchar* uri = g_file_get_uri(file);
  g_object_unref(file);
  GVariantBuilder uris;
  g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
  g_variant_builder_add(&uris, "s", uri);
  g_free(uri);
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  auto* pending = new Reveal{path, std::move(reply)};
  if (!bus) {
    g_clear_error(&error);
    g_variant_builder_clear(&uris);
    return open_folder_of(pending);
  }
  g_dbus_connection_call(bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                         "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(ass)", &uris, ""), nullptr,
                         G_DBUS_CALL_FLAGS_NONE, 3000, nullptr,
                         +[](GObject* source, GAsyncResult* result, gpointer data) {
                           auto* p = static_cast<Reveal*>(data);
                           GError* err = nullptr;
                           GVariant* answer = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &err);
                           if (answer) {
                             g_variant_unref(answer);
                             p->reply(CommandReply::ok());
                             delete p;
                             return;
                           }
                           g_clear_error(&err);
                           open_folder_of(p);
                         },
                         pending);
  g_object_unref(bus);
}

}  // namespace

void add_opener_ops(Bridge& bridge, DesktopShell& shell) {
  bridge.add_facility_op("plugin:opener|open_url", [](const nlohmann::json& args, ReplySink reply) {
    auto url = text_arg(args, "url");
    if (!url) return reply(bad_arg("plugin:opener|open_url", "url", "a text"));
    if (args.contains("with") && !args["with"].is_null())
      return reply(CommandReply::fail("plugin:opener|open_url: opening with a named program is not supported"));
    auto failure = open_url_with_system(*url);
    reply(failure ? CommandReply::fail(*failure) : CommandReply::ok());
  });
  bridge.add_facility_op("plugin:opener|reveal_item_in_dir", [](const nlohmann::json& args, ReplySink reply) {
    static constexpr const char* kKey = "plugin:opener|reveal_item_in_dir";
    auto path = text_arg(args, "path");
    if (!path && args.contains("paths") && args["paths"].is_array() && args["paths"].size() == 1 &&
        args["paths"][0].is_string())
      path = args["paths"][0].get<std::string>();
    if (!path) return reply(bad_arg(kKey, "path", "a text"));
    if (!g_path_is_absolute(path->c_str())) return reply(CommandReply::fail(kKey + std::string(": not an absolute path: ") + *path));
    if (!g_file_test(path->c_str(), G_FILE_TEST_EXISTS))
      return reply(CommandReply::fail(kKey + std::string(": no such file or folder: ") + *path));
    reveal(*path, std::move(reply));
  });
  bridge.add_facility_op("plugin:deep-link|get_current", [&shell](const nlohmann::json&, ReplySink reply) {
    // A start whose only argument is a link of the program's scheme; a later start's link
    // reaches the page as the deep-link event instead.
    const auto& args = shell.launch_args;
    if (args.size() == 2)
      if (auto url = parse_deep_link(args[1], shell.config.deep_link_schemes))
        return reply(CommandReply::ok(nlohmann::json::array({*url})));
    reply(CommandReply::ok(nullptr));
  });
}

}  // namespace tessaline::host::gtk
