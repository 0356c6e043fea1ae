// The framework's app, path, image and resources operations, and the refusal of the tray,
// which has no place on this desktop.
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>

#include "desktop_shell.h"
#include "resource_id.h"

namespace tessaline::host::gtk {

namespace fs = std::filesystem;

namespace {

using Run = std::function<CommandReply(const nlohmann::json&)>;

// Adapts a function that returns its reply to the FacilityOp form. The sink is called before the
// operation returns, so `run` must reach its answer without waiting for the user or another event.
void add_sync(Bridge& bridge, const std::string& key, Run run) {
  bridge.add_facility_op(key, [run = std::move(run)](const nlohmann::json& args, ReplySink reply) { reply(run(args)); });
}

std::optional<std::string> path_arg(const nlohmann::json& args) { return text_arg(args, "path"); }

// One element that is not a text rejects the whole array. An empty array is accepted and gives an
// empty list, which join answers with "." and resolve with the current folder.
std::optional<std::vector<std::string>> paths_arg(const nlohmann::json& args) {
  auto it = args.find("paths");
  if (it == args.end() || !it->is_array()) return std::nullopt;
  std::vector<std::string> out;
  for (const auto& p : *it) {
    if (!p.is_string()) return std::nullopt;
    out.push_back(p.get<std::string>());
  }
  return out;
}

// The folders the page may ask for by name.
std::optional<fs::path> base_folder(const std::string& name, const AppConfig& config) {
  // GLib answers null for a special folder that is not set up. It is turned into nothing here,
  // because a path must not be built from a null pointer.
  auto special = [](GUserDirectory d) -> std::optional<fs::path> {
    const char* dir = g_get_user_special_dir(d);
    if (!dir) return std::nullopt;
    return fs::path(dir);
  };
  const fs::path id = config.identifier;
  if (name == "Home") return fs::path(g_get_home_dir());
  // Data and LocalData share one folder, as do AppData and AppLocalData below; the App names add
  // the program's identifier as a subfolder.
  if (name == "Data" || name == "LocalData") return fs::path(g_get_user_data_dir());
  if (name == "Config") return fs::path(g_get_user_config_dir());
  if (name == "Cache") return fs::path(g_get_user_cache_dir());
  if (name == "Temp") return fs::path(g_get_tmp_dir());
  if (name == "AppData" || name == "AppLocalData") return fs::path(g_get_user_data_dir()) / id;
  if (name == "AppConfig") return fs::path(g_get_user_config_dir()) / id;
  if (name == "AppCache") return fs::path(g_get_user_cache_dir()) / id;
  if (name == "AppLog") return fs::path(g_get_user_data_dir()) / id / "logs";
  if (name == "Desktop") return special(G_USER_DIRECTORY_DESKTOP);
  if (name == "Document") return special(G_USER_DIRECTORY_DOCUMENTS);
  if (name == "Download") return special(G_USER_DIRECTORY_DOWNLOAD);
  if (name == "Audio") return special(G_USER_DIRECTORY_MUSIC);
  if (name == "Picture") return special(G_USER_DIRECTORY_PICTURES);
  if (name == "Public") return special(G_USER_DIRECTORY_PUBLIC_SHARE);
  if (name == "Template") return special(G_USER_DIRECTORY_TEMPLATES);
  if (name == "Video") return special(G_USER_DIRECTORY_VIDEOS);
  if (name == "Runtime") {
    const char* dir = g_get_user_runtime_dir();
    return dir ? std::optional<fs::path>(fs::path(dir)) : std::nullopt;
  }
  // A name that is not listed gives the same empty result as a special folder that is not set up,
  // so resolve_directory reports both with one error text.
  return std::nullopt;
}

// These operations work on the text of a path and do not check that it exists; only the current
// folder in resolve and the named folders in resolve_directory come from the system.
// resolve_directory holds the shell by reference, so the shell must outlive the registered
// operation.
void add_path_ops(Bridge& bridge, DesktopShell& shell) {
  auto need_path = [](const char* key) { return bad_arg(key, "path", "a text"); };
  add_sync(bridge, "plugin:path|basename", [need_path](const nlohmann::json& args) {
    auto path = path_arg(args);
    if (!path) return need_path("plugin:path|basename");
    std::string base = fs::path(*path).filename().string();
    if (base.empty()) base = fs::path(*path).parent_path().filename().string();  // "a/b/" names b
    // The suffix is cut only when something remains before it: with `ext` ".gz", "a.gz" becomes
    // "a" but ".gz" stays whole. It is compared literally, so the dot goes only when the caller
    // includes it.
    if (auto ext = text_arg(args, "ext"); ext && base.size() > ext->size() && base.ends_with(*ext))
      base.resize(base.size() - ext->size());
    return CommandReply::ok(base);
  });
  add_sync(bridge, "plugin:path|dirname", [need_path](const nlohmann::json& args) {
    auto path = path_arg(args);
    if (!path) return need_path("plugin:path|dirname");
    // The returned text is newly allocated, so it is copied before it is freed. A path without a
    // slash gives ".".
    gchar* dir = g_path_get_dirname(path->c_str());
    std::string out = dir;
    g_free(dir);
    return CommandReply::ok(out);
  });
  add_sync(bridge, "plugin:path|extname", [need_path](const nlohmann::json& args) {
    auto path = path_arg(args);
    if (!path) return need_path("plugin:path|extname");
    std::string ext = fs::path(*path).extension().string();
    // A missing extension is an error, not an empty text, and a name such as ".profile" counts as
    // having none. Otherwise extension() includes the dot, which substr(1) drops: "a.txt" gives
    // "txt".
    if (ext.empty()) return CommandReply::fail("plugin:path|extname: " + *path + " has no extension");
    return CommandReply::ok(ext.substr(1));
  });
  add_sync(bridge, "plugin:path|is_absolute", [need_path](const nlohmann::json& args) {
    auto path = path_arg(args);
    if (!path) return need_path("plugin:path|is_absolute");
    return CommandReply::ok(fs::path(*path).is_absolute());
  });
  add_sync(bridge, "plugin:path|normalize", [need_path](const nlohmann::json& args) {
    auto path = path_arg(args);
    if (!path) return need_path("plugin:path|normalize");
    // Works on the text alone: "a/../b/./c" becomes "b/c". Only an empty path normalizes to an
    // empty text, and that is answered as ".".
    std::string out = fs::path(*path).lexically_normal().string();
    return CommandReply::ok(out.empty() ? "." : out);
  });
  add_sync(bridge, "plugin:path|join", [](const nlohmann::json& args) {
    auto paths = paths_arg(args);
    if (!paths) return bad_arg("plugin:path|join", "paths", "an array of texts");
    fs::path out;
    // Later parts lose their leading slash, because operator/ would otherwise discard what came
    // before an absolute part: "/a", "/b" and "c" give "/a/b/c". The first part that is not empty
    // keeps its slash and so decides whether the result is absolute.
    for (const auto& p : *paths)
      if (!p.empty()) out = out.empty() ? fs::path(p) : out / fs::path(p).relative_path();
    std::string text = out.lexically_normal().string();
    return CommandReply::ok(text.empty() ? "." : text);
  });
  add_sync(bridge, "plugin:path|resolve", [](const nlohmann::json& args) {
    auto paths = paths_arg(args);
    if (!paths) return bad_arg("plugin:path|resolve", "paths", "an array of texts");
    std::error_code error;
    // With the error argument a failing lookup gives an empty path instead of an exception, and
    // the result is then built from the given parts alone.
    fs::path out = fs::current_path(error);
    for (const auto& p : *paths) out /= p;  // an absolute part starts afresh
    return CommandReply::ok(out.lexically_normal().string());
  });
  add_sync(bridge, "plugin:path|resolve_directory", [&shell](const nlohmann::json& args) {
    auto directory = text_arg(args, "directory");
    if (!directory) return bad_arg("plugin:path|resolve_directory", "directory", "a folder name");
    auto base = base_folder(*directory, shell.config);
    if (!base) return CommandReply::fail("plugin:path|resolve_directory: no folder " + *directory + " on this system");
    fs::path out = *base;
    if (auto rest = path_arg(args); rest && !rest->empty()) {
      // Normalizing first is what makes a look at the first component enough: "a/../../b" becomes
      // "../b" and is refused, while "a/../b" becomes plain "b" and passes. An absolute path has
      // to be refused as well, because /= would replace the base folder with it.
      fs::path relative = fs::path(*rest).lexically_normal();
      if (relative.is_absolute() || (!relative.empty() && *relative.begin() == ".."))
        return CommandReply::fail("plugin:path|resolve_directory: the path must stay inside " + *directory);
      out /= relative;
    }
    return CommandReply::ok(out.string());
  });
}

// Pixels as red, green, blue and alpha bytes, row after row without padding, so `rgba` holds
// exactly width x height x 4 bytes. Both ways of making an image keep to this: plugin:image|new
// checks the size, and image_from_pixbuf leaves the row padding out.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};

// Copies the pixels and leaves the caller's reference to `pixbuf` alone. Null gives nothing, so
// the result of a failed load can be passed straight in.
std::optional<Image> image_from_pixbuf(GdkPixbuf* pixbuf) {
  if (!pixbuf) return std::nullopt;
  // Brings the image to four bytes a pixel, opaque where it had no alpha, which the row copy below
  // relies on. The result is a new pixbuf with its own reference, released after the copy.
  GdkPixbuf* alpha = gdk_pixbuf_add_alpha(pixbuf, FALSE, 0, 0, 0);
  if (!alpha) return std::nullopt;
  Image image{gdk_pixbuf_get_width(alpha), gdk_pixbuf_get_height(alpha), {}};
  // Rows may be padded, so row y starts at y x stride while only width x 4 bytes of it are copied.
  // With a width of 3 and a stride of 16, that is 12 bytes of each row.
  const int stride = gdk_pixbuf_get_rowstride(alpha);
  const guint8* pixels = gdk_pixbuf_read_pixels(alpha);
  image.rgba.reserve(size_t(image.width) * image.height * 4);
  for (int y = 0; y < image.height; ++y)
    image.rgba.insert(image.rgba.end(), pixels + size_t(y) * stride, pixels + size_t(y) * stride + size_t(image.width) * 4);
  g_object_unref(alpha);
  return image;
}

// Takes the bytes as base64 text or as an array of numbers. In an array, one element that
// resource_id refuses or that exceeds 255 rejects the whole argument instead of being cut down to
// a byte.
std::optional<std::vector<uint8_t>> bytes_arg(const nlohmann::json& args, const char* name) {
  auto it = args.find(name);
  if (it == args.end()) return std::nullopt;
  if (it->is_string()) {
    gsize length = 0;
    guchar* raw = g_base64_decode(it->get<std::string>().c_str(), &length);
    std::vector<uint8_t> out(raw, raw + length);
    g_free(raw);
    return out;
  }
  if (!it->is_array()) return std::nullopt;
  std::vector<uint8_t> out;
  for (const auto& b : *it) {
    auto value = resource_id(b);
    if (!value || *value > 255) return std::nullopt;
    out.push_back(static_cast<uint8_t>(*value));
  }
  return out;
}

// The operations and the closer share one store through a shared_ptr, so it lives as long as any
// of those closures. An image stays in memory until plugin:resources|close is called with its id.
void add_image_ops(Bridge& bridge, DesktopShell& shell) {
  struct Images {
    // Image ids count up from their own starting point. The close operation offers a bare id to
    // one closer after another, so an image id must not coincide with an id that another closer
    // owns.
    uint32_t next = DesktopShell::kImageRids;
    std::map<uint32_t, Image> items;
    CommandReply keep(Image image) {
      uint32_t rid = next++;
      items[rid] = std::move(image);
      return CommandReply::ok(rid);
    }
  };
  auto images = std::make_shared<Images>();
  // Takes over the caller's reference to `pixbuf` and, when no image comes out, the error too. The
  // text is put together before g_clear_error because it reads the error's message.
  auto decode = [images](GdkPixbuf* pixbuf, GError* error, const std::string& what) {
    auto image = image_from_pixbuf(pixbuf);
    if (pixbuf) g_object_unref(pixbuf);
    if (!image) {
      std::string text = "cannot read the image " + what + (error ? std::string(": ") + error->message : "");
      g_clear_error(&error);
      return CommandReply::fail(text);
    }
    return images->keep(std::move(*image));
  };
  add_sync(bridge, "plugin:image|new", [images](const nlohmann::json& args) {
    auto rgba = bytes_arg(args, "rgba");
    const int width = args.value("width", 0), height = args.value("height", 0);
    // The sign checks come first, since a negative number would turn into a huge size_t. Casting
    // the width makes the whole product a size_t: 50000 x 50000 x 4 is 10000000000, far beyond an
    // int. A 2 x 2 image needs 16 bytes.
    if (!rgba || width <= 0 || height <= 0 || rgba->size() != size_t(width) * height * 4)
      return CommandReply::fail("plugin:image|new: `rgba` must hold width x height x 4 bytes");
    return images->keep({width, height, std::move(*rgba)});
  });
  add_sync(bridge, "plugin:image|from_bytes", [decode](const nlohmann::json& args) {
    auto bytes = bytes_arg(args, "bytes");
    if (!bytes) return bad_arg("plugin:image|from_bytes", "bytes", "the image's bytes");
    GError* error = nullptr;
    // The stream reads from `bytes` without copying, and the null argument means it will not free
    // them. The vector must therefore outlive the stream, which is released once the pixbuf has
    // been read.
    GInputStream* in = g_memory_input_stream_new_from_data(bytes->data(), bytes->size(), nullptr);
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_stream(in, nullptr, &error);
    g_object_unref(in);
    return decode(pixbuf, error, "from its bytes");
  });
  add_sync(bridge, "plugin:image|from_path", [decode](const nlohmann::json& args) {
    auto path = path_arg(args);
    if (!path) return bad_arg("plugin:image|from_path", "path", "a text");
    GError* error = nullptr;
    return decode(gdk_pixbuf_new_from_file(path->c_str(), &error), error, *path);
  });
  add_sync(bridge, "plugin:image|rgba", [images](const nlohmann::json& args) {
    auto it = images->items.find(resource_id_arg(args));
    if (it == images->items.end()) return CommandReply::fail("unknown image");
    // The pixels go out as raw bytes, not as a JSON array of numbers.
    return CommandReply::raw(it->second.rgba);
  });
  add_sync(bridge, "plugin:image|size", [images](const nlohmann::json& args) {
    auto it = images->items.find(resource_id_arg(args));
    if (it == images->items.end()) return CommandReply::fail("unknown image");
    return CommandReply::ok({{"width", it->second.width}, {"height", it->second.height}});
  });
  // Answers whether the id was an image's, which tells the close operation to stop looking.
  shell.closers.push_back([images](uint32_t rid) { return images->items.erase(rid) > 0; });
}

}  // namespace

// Name, version and identifier are copied when the operations are registered, so a later change to
// the configuration does not show in them. Other closures keep a reference to the shell, which
// must stay alive as long as the bridge can call them.
void add_app_ops(Bridge& bridge, DesktopShell& shell) {
  const AppConfig& config = shell.config;
  add_sync(bridge, "plugin:app|name", [name = config.product_name](const nlohmann::json&) { return CommandReply::ok(name); });
  add_sync(bridge, "plugin:app|version", [v = config.version](const nlohmann::json&) { return CommandReply::ok(v); });
  add_sync(bridge, "plugin:app|framework_version", [v = config.version](const nlohmann::json&) { return CommandReply::ok(v); });
  add_sync(bridge, "plugin:app|identifier", [id = config.identifier](const nlohmann::json&) { return CommandReply::ok(id); });
  // Which package the program came in is not known to it here.
  add_sync(bridge, "plugin:app|bundle_type", [](const nlohmann::json&) { return CommandReply::ok(nullptr); });
  add_sync(bridge, "plugin:app|supports_multiple_windows", [](const nlohmann::json&) { return CommandReply::ok(false); });
  for (const char* name : {"register_listener", "remove_listener"}) {
    std::string key = std::string("plugin:app|") + name;
    // The key is captured by value because the loop's string is gone by the time the page calls.
    // It lets the refusal name the very operation that was asked for.
    add_sync(bridge, key, [key](const nlohmann::json&) { return CommandReply::fail(not_on_this_platform(key)); });
  }
  for (const char* name : {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_icon_with_as_template",
                           "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip",
                           "set_visible"}) {
    std::string key = std::string("plugin:tray|") + name;
    add_sync(bridge, key, [key](const nlohmann::json&) { return CommandReply::fail(not_on_this_platform(key)); });
  }
  add_path_ops(bridge, shell);
  add_image_ops(bridge, shell);
  shell.closers.push_back([&shell](uint32_t rid) { return shell.menus.close(rid); });
  add_sync(bridge, "plugin:resources|close", [&shell](const nlohmann::json& args) {
    auto rid = args.contains("rid") ? resource_id(args["rid"]) : std::nullopt;
    if (!rid) return bad_arg("plugin:resources|close", "rid", "a resource id");
    // The closers run in the order they were added, images before menus as far as this function
    // adds them, and the first to recognise the id ends the search. An id that none of them holds
    // is answered with ok as well, so closing twice is no error for the page.
    for (const auto& close : shell.closers)
      if (close(*rid)) break;
    return CommandReply::ok();
  });
}

}  // namespace tessaline::host::gtk
