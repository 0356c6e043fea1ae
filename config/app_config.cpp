/*
 * Builds the configuration from its member defaults and derives the per-user folders through a
 * caller-supplied environment lookup, so the folder rules do not depend on the real process
 * environment.
 */
#include "app_config.h"

#include <cstdlib>

namespace tessaline {

AppConfig build_app_config() { return AppConfig{}; }

EnvLookup process_env() {
  return [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    // A variable set to empty text still comes back as a value; only an unset one gives nothing,
    // so the folder code tests for emptiness itself.
    if (!value) return std::nullopt;
    return std::string(value);
  };
}

std::optional<std::filesystem::path> app_data_folder(const std::string& identifier, const EnvLookup& env) {
  // An empty or relative XDG_DATA_HOME is invalid and ignored, as the base-directory rules say.
  if (auto xdg = env("XDG_DATA_HOME"); xdg && !xdg->empty() && xdg->front() == '/')
    return std::filesystem::path(*xdg) / identifier;
  if (auto home = env("HOME"); home && !home->empty())
    return std::filesystem::path(*home) / ".local" / "share" / identifier;
  return std::nullopt;
}

std::optional<std::filesystem::path> webview_profile_folder(const std::string& identifier, const EnvLookup& env) {
  auto data = app_data_folder(identifier, env);
  if (!data) return std::nullopt;
  return *data / "webview";
}

}  // namespace tessaline
