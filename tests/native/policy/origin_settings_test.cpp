// The service origins and the feedback settings come from the environment only in a test run:
// a program started with --automation takes TESSALINE_SERVICE_ORIGIN and
// TESSALINE_STAGING_ORIGIN into its HTTP scope and, with TESSALINE_FEEDBACK_ORIGIN and
// TESSALINE_FEEDBACK_PROJECT_KEY, into the page's connection sources and the feedback form;
// one started without it keeps the built-in settings whatever the environment says.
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
  env = g_environ_setenv(env, "TESSALINE_FEEDBACK_ORIGIN", "http://127.0.0.1:7/", TRUE);
  env = g_environ_setenv(env, "TESSALINE_FEEDBACK_PROJECT_KEY", "testkey", TRUE);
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

const char* const kBuiltIn =
    "https://api.tessaline.brackenfold.com\nhttps://staging-api.tessaline.brackenfold.com\nrefused\n"
    "https://api.qaidfeedback.com\nkq7rt2wzm00418bnhxe5ypdof\n"
    "connect-src 'self' tessaline: https://api.tessaline.brackenfold.com "
    "https://staging-api.tessaline.brackenfold.com https://api.qaidfeedback.com\n";

TEST(OriginSettings, TakenFromTheEnvironmentOnlyWhenStartedForAutomation) {
  EXPECT_EQ(probe({"--automation"}),
            "https://stand-in.example\nhttp://localhost:9\nallowed\nhttp://127.0.0.1:7\ntestkey\n"
            "connect-src 'self' tessaline: https://stand-in.example http://localhost:9 http://127.0.0.1:7\n");
  EXPECT_EQ(probe({}), kBuiltIn);
  // Only the switch itself counts, not a file or an option that merely contains it.
  EXPECT_EQ(probe({"--automation=1", "x--automation"}), kBuiltIn);
}

}  // namespace
