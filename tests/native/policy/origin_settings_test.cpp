// The service origins come from the environment only in a test run: a program started with
// --automation takes TESSALINE_SERVICE_ORIGIN and TESSALINE_STAGING_ORIGIN into its HTTP
// scope, one started without it keeps the built-in origins whatever the environment says.
#include <glib.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The probe's three lines, run with `args` and both variables set.
std::string probe(std::vector<std::string> args) {
  std::vector<char*> argv = {const_cast<char*>(ORIGIN_PROBE)};
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  gchar** env = g_get_environ();
  env = g_environ_setenv(env, "TESSALINE_SERVICE_ORIGIN", "https://stand-in.example/", TRUE);
  env = g_environ_setenv(env, "TESSALINE_STAGING_ORIGIN", "http://localhost:9/", TRUE);
  gchar* out = nullptr;
  gint status = -1;
  GError* error = nullptr;
  const bool ran = g_spawn_sync(nullptr, argv.data(), env, G_SPAWN_DEFAULT, nullptr, nullptr, &out, nullptr, &status,
                                &error);
  g_strfreev(env);
  std::string text = ran && g_spawn_check_wait_status(status, nullptr) ? out : "the probe did not run";
  g_free(out);
  g_clear_error(&error);
  return text;
}

TEST(OriginSettings, TakenFromTheEnvironmentOnlyWhenStartedForAutomation) {
  EXPECT_EQ(probe({"--automation"}), "https://stand-in.example\nhttp://localhost:9\nallowed\n");
  EXPECT_EQ(probe({}),
            "https://api.tessaline.brackenfold.com\nhttps://staging-api.tessaline.brackenfold.com\nrefused\n");
  // Only the switch itself counts, not a file or an option that merely contains it.
  EXPECT_EQ(probe({"--automation=1", "x--automation"}),
            "https://api.tessaline.brackenfold.com\nhttps://staging-api.tessaline.brackenfold.com\nrefused\n");
}

}  // namespace
