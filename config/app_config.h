// The application configuration: one constant record compiled into the program. It names the
// program, declares its only window, says where the front end comes from and which per-user
// folders the program uses. Portable: nothing here knows about GTK or the web view.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tessaline {

/// One packed front-end file: its path below the front-end root with a leading "/", and its
/// Brotli-compressed bytes. The bytes live in the executable for the whole run.
struct PackedAsset {
  const char* key;
  const unsigned char* data;
  std::size_t size;
};

/// The packed front end, defined by the source that the asset packer generates at build time
/// (linked into the executable only). Sorted by key.
std::span<const PackedAsset> packed_frontend();

/// The settings of the window `main`. Sizes are logical pixels.
struct WindowConfig {
  std::string label = "main";
  std::string content = "index.html";
  std::string title = "Tessaline";
  int width = 1100;
  int height = 900;
  int min_width = 720;
  int min_height = 600;
  // No maximum size and no position: the system places the window.
  bool create_at_start = true;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool visible = true;
  bool focused = true;
  bool decorations = true;
  bool shadow = true;
  bool maximized = false;
  bool fullscreen = false;
  bool transparent = false;
  bool always_on_top = false;
  bool always_on_bottom = false;
  bool on_all_workspaces = false;
  bool skip_taskbar = false;
  bool content_protected = false;
  bool drag_drop = true;
  bool zoom_hotkeys = false;
  bool javascript = true;
  bool incognito = false;
  bool use_https_scheme = false;
  bool browser_extensions = false;
  bool general_autofill = true;
  bool link_previews = true;
};

/// What the framework reports as the application's package.
struct PackageInfo {
  std::string name = "Tessaline";
  std::string version = "1.0.1";
  std::string authors = "Brackenfold";
  std::string description = "Tessaline — the BKF screenplay editor desktop shell";
  std::string short_name = "tessaline";
};

/// The whole configuration. Built once at start, immutable afterwards.
struct AppConfig {
  std::string product_name = "Tessaline";
  std::string version = "1.0.1";
  std::string identifier = "com.brackenfold.tessaline.desktop";
  WindowConfig window;
  PackageInfo package;
  /// The front end's build folder, relative to the configuration's folder (frontend/dist).
  std::string frontend_dist = "../frontend/dist";
  /// Recorded for development builds; a release build never loads it.
  std::string dev_url = "http://localhost:5184";
  std::vector<std::string> icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                    "icons/icon.icns", "icons/icon.ico"};
  /// The deep-link facility's desktop schemes.
  std::vector<std::string> deep_link_schemes = {"bkftessa"};
  /// The packed front end; filled by the executable, empty in a configuration built alone.
  std::span<const PackedAsset> frontend;
};

/// The program's configuration with every value above. Thread safe; allocates only.
AppConfig build_app_config();

/// Reads an environment variable; answers nothing when it is unset.
using EnvLookup = std::function<std::optional<std::string>(const char* name)>;

/// The process environment, as an EnvLookup.
EnvLookup process_env();

/// The per-user data folder: $XDG_DATA_HOME (when set to an absolute path), else
/// $HOME/.local/share, joined with `identifier`. Nothing when neither can be found: there is no
/// fallback folder. The Linux roaming and local data folders are this same folder.
std::optional<std::filesystem::path> app_data_folder(const std::string& identifier, const EnvLookup& env);

/// The web view's persistent profile (local storage and caches): "webview" inside the data folder.
std::optional<std::filesystem::path> webview_profile_folder(const std::string& identifier, const EnvLookup& env);

}  // namespace tessaline
