/*
 * Pins the built-in configuration and the folders derived from its identifier. The first test
 * compares the fields of build_app_config with fixed values, so changing a default means changing
 * it here too. The second feeds app_data_folder and webview_profile_folder a made-up environment
 * through a lookup function, so its result does not depend on the machine it runs on.
 */
#include "app_config.h"

#include <gtest/gtest.h>

#include <map>

namespace tessaline {
namespace {

TEST(AppConfigTest, IdentityAndTheWindowMain) {
  const AppConfig c = build_app_config();
  EXPECT_EQ(c.product_name, "Tessaline");
  EXPECT_EQ(c.version, "1.0.1");
  EXPECT_EQ(c.identifier, "com.brackenfold.tessaline.desktop");
  EXPECT_EQ(c.window.label, "main");
  EXPECT_EQ(c.window.content, "index.html");
  EXPECT_EQ(c.window.title, "Tessaline");
  EXPECT_EQ(std::make_pair(c.window.width, c.window.height), std::make_pair(1100, 900));
  EXPECT_EQ(std::make_pair(c.window.min_width, c.window.min_height), std::make_pair(720, 600));
  EXPECT_TRUE(c.window.create_at_start && c.window.resizable && c.window.visible && c.window.focused);
  EXPECT_FALSE(c.window.maximized || c.window.fullscreen || c.window.transparent || c.window.always_on_top);
  EXPECT_FALSE(c.window.zoom_hotkeys || c.window.incognito || c.window.use_https_scheme);
  EXPECT_EQ(c.deep_link_schemes, std::vector<std::string>{"bkftessa"});
  EXPECT_EQ(c.package.authors, "Brackenfold");
  EXPECT_EQ(c.package.short_name, "tessaline");
  EXPECT_EQ(c.dev_url, "http://localhost:5184");
  // The order of the icons matters here, since the first one is pinned by name.
  EXPECT_EQ(c.icons.front(), "icons/32x32.png");
  EXPECT_EQ(c.icons.size(), 5u);
}

// XDG_DATA_HOME counts only when it is an absolute path. Empty or relative, it is passed over for
// .local/share under HOME, and with no HOME either there is no folder at all.
TEST(AppConfigTest, DataFoldersFollowTheBaseDirectoryRules) {
  using Env = std::map<std::string, std::string>;
  struct Case {
    Env env;
    std::optional<std::string> data;
  };
  const std::string id = "com.brackenfold.tessaline.desktop";
  const Case cases[] = {
      {{{"XDG_DATA_HOME", "/x/data"}, {"HOME", "/home/u"}}, "/x/data/" + id},
      {{{"HOME", "/home/u"}}, "/home/u/.local/share/" + id},
      {{{"XDG_DATA_HOME", ""}, {"HOME", "/home/u"}}, "/home/u/.local/share/" + id},
      {{{"XDG_DATA_HOME", "relative/data"}, {"HOME", "/home/u"}}, "/home/u/.local/share/" + id},
      {{{"XDG_DATA_HOME", "relative"}}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const auto& c : cases) {
    // An unset variable answers nullopt while one set to "" answers an empty string, so the two
    // cases reach the code as different inputs.
    EnvLookup env = [&](const char* name) -> std::optional<std::string> {
      auto it = c.env.find(name);
      return it == c.env.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
    auto data = app_data_folder(id, env);
    EXPECT_EQ(data ? std::optional<std::string>(data->string()) : std::nullopt, c.data);
    auto profile = webview_profile_folder(id, env);
    // The profile always sits in "webview" under the data folder, and is absent whenever that
    // folder is.
    EXPECT_EQ(profile ? std::optional<std::string>(profile->string()) : std::nullopt,
              c.data ? std::optional<std::string>(*c.data + "/webview") : std::nullopt);
  }
}

}  // namespace
}  // namespace tessaline
