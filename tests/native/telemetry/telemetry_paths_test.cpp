/*
 * Checks how telemetry files get their place on disk and how path errors are worded.
 * telemetry_path takes a root, a bucket and an optional id; it checks the bucket, creates the
 * folder, then checks the id, and the tests pin that order by what is left on disk. RootCell
 * supplies the root from a resolver and keeps the first success. The remaining tests cover the
 * quoting used in error messages, the system error text and the choice of data folder from the
 * environment.
 */
#include "telemetry_paths.h"

#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "../lib/temp_folder.h"

namespace tessaline::telemetry {
namespace {

using tessaline::testing::TempFolder;
namespace fs = std::filesystem;

struct BucketCase {
  std::string bucket;
  std::string error;  // empty: accepted
};

TEST(TelemetryPath, AcceptsExactlyTheThreeBucketsAndMakesNothingForOthers) {
  const std::vector<BucketCase> cases = {
      {"flights", ""},
      {"queue", ""},
      {"crashes", ""},
      {"Queue", "unknown telemetry bucket Queue"},
      {"Flights", "unknown telemetry bucket Flights"},
      {"", "unknown telemetry bucket "},
      {" queue", "unknown telemetry bucket  queue"},
      {"queue ", "unknown telemetry bucket queue "},
      {"../queue", "unknown telemetry bucket ../queue"},
  };
  for (const auto& c : cases) {
    TempFolder tmp;
    const std::string root = tmp / "telemetry";
    // The id is bad on purpose. An accepted bucket therefore shows up as the id error, and a
    // refused one as the bucket error.
    const auto result = telemetry_path(root, c.bucket, std::string("bad id"));  // a bucket error comes first
    if (c.error.empty()) {
      EXPECT_EQ(result.error(), "bad telemetry id \"bad id\"") << c.bucket;
      EXPECT_TRUE(fs::is_directory(root + "/" + c.bucket)) << c.bucket;
    } else {
      EXPECT_EQ(result.error(), c.error) << c.bucket;
      // Not even the root may appear for a refused bucket.
      EXPECT_FALSE(fs::exists(root)) << c.bucket;
    }
  }
}

struct IdCase {
  std::string id;
  std::string error;  // empty: accepted
};

// Ids may hold ASCII letters, digits, "-" and "_", from 1 to 80 characters. With no dot or
// separator allowed, an id cannot name anything outside its bucket. Refused ids are quoted with
// escapes in the error, so a line break in one cannot split the message.
TEST(TelemetryPath, IdRuleKeepsEntriesInsideTheirBucket) {
  // The length limit is tested on both sides: 80 characters pass, 81 are refused.
  const std::string eighty(80, 'a');
  const std::vector<IdCase> cases = {
      {"a", ""},
      {"1700000000000-000000-panic", ""},
      {"A-z_09", ""},
      {eighty, ""},
      {eighty + "b", "bad telemetry id \"" + eighty + "b\""},
      {"", "bad telemetry id \"\""},
      {"a.json", "bad telemetry id \"a.json\""},
      {"..", "bad telemetry id \"..\""},
      {"../x", "bad telemetry id \"../x\""},
      {"a/b", "bad telemetry id \"a/b\""},
      {"a\\b", "bad telemetry id \"a\\\\b\""},
      {"a b", "bad telemetry id \"a b\""},
      {"a:b", "bad telemetry id \"a:b\""},
      {"say\"hi\"", "bad telemetry id \"say\\\"hi\\\"\""},
      {"line\nbreak", "bad telemetry id \"line\\nbreak\""},
      {"caf\xC3\xA9", "bad telemetry id \"caf\xC3\xA9\""},
      {std::string("nul\0x", 5), "bad telemetry id \"nul\\0x\""},
  };
  for (const auto& c : cases) {
    TempFolder tmp;
    const auto result = telemetry_path(tmp.path, "flights", c.id);
    if (c.error.empty()) {
      ASSERT_TRUE(result.ok()) << c.id << ": " << result.error();
      EXPECT_EQ(result.value(), tmp.path + "/flights/" + c.id + ".json");
    } else {
      EXPECT_EQ(result.error(), c.error) << c.id;
    }
    // The bucket folder is made before the id is examined.
    EXPECT_TRUE(fs::is_directory(tmp / "flights")) << c.id;
    // telemetry_path only answers the entry's path; it does not create the file.
    EXPECT_EQ(tessaline::testing::names_in(tmp / "flights").size(), 0u) << c.id;
  }
}

TEST(TelemetryPath, WithoutIdAnswersTheBucketFolderAndMakesEveryMissingParent) {
  TempFolder tmp;
  // Three levels are missing here besides the bucket folder itself.
  const std::string root = tmp / "data/com.brackenfold.tessaline.desktop/telemetry";
  const auto result = telemetry_path(root, "queue");
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(result.value(), root + "/queue");
  EXPECT_TRUE(fs::is_directory(root + "/queue"));
  // A root that already ends in a separator gets no second one.
  EXPECT_EQ(telemetry_path(root + "/", "queue").value(), root + "/queue");
}

// The error names the folder that was asked for, not the file that blocks it. In the second half
// "blocked" is the obstacle, but the message quotes the full flights path.
TEST(TelemetryPath, AFileInTheWayOfTheBucketFolderIsReportedWithTheQuotedFolder) {
  TempFolder tmp;
  fs::create_directories(tmp / "telemetry");
  tessaline::testing::write_file(tmp / "telemetry/queue", "not a folder");
  // The second round shows that a failure is not remembered as success, nor does it change the
  // answer.
  for (int call = 0; call < 2; ++call)  // every call tries again
    EXPECT_EQ(telemetry_path(tmp / "telemetry", "queue", std::string("x")).error(),
              "create \"" + tmp.path + "/telemetry/queue\": File exists (os error 17)");
  tessaline::testing::write_file(tmp / "blocked", "a file where the root's parent should be");
  EXPECT_EQ(telemetry_path(tmp / "blocked/telemetry", "flights").error(),
            "create \"" + tmp.path + "/blocked/telemetry/flights\": Not a directory (os error 20)");
}

// The folder is checked on each call; remembering that it was once created would break the second
// call here.
TEST(TelemetryPath, ABucketFolderDeletedWhileRunningIsMadeAgain) {
  TempFolder tmp;
  ASSERT_TRUE(telemetry_path(tmp.path, "crashes").ok());
  fs::remove_all(tmp / "crashes");
  ASSERT_TRUE(telemetry_path(tmp.path, "crashes", std::string("x")).ok());
  EXPECT_TRUE(fs::is_directory(tmp / "crashes"));
}

TEST(QuotedForm, EscapesWhatIsNotPrintableAndKeepsLettersAndSpaces) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain it's", "\"plain it's\""},
      {"/home/u/queue", "\"/home/u/queue\""},
      {"C:\\A\\queue", "\"C:\\\\A\\\\queue\""},
      {"tab\tcr\rlf\n", "\"tab\\tcr\\rlf\\n\""},
      {"\x01", "\"\\u{1}\""},
      {"\x7F", "\"\\u{7f}\""},
      {"\xC3\xA9t\xC3\xA9", "\"\xC3\xA9t\xC3\xA9\""},              // é stands unchanged
      {"e\xCC\x81", "\"e\\u{301}\""},                                // combining acute extends a grapheme
      {"a\xC2\xA0" "b", "\"a\\u{a0}b\""},                            // no-break space is Zs
      {"zw\xE2\x80\x8Dj", "\"zw\\u{200d}j\""},                       // zero-width joiner is Cf
      {"\xE2\x80\xA8", "\"\\u{2028}\""},                             // line separator
      {"\xEE\x80\x80", "\"\\u{e000}\""},                             // private use
      {"bad\xFF" "byte", "\"bad\\xFFbyte\""},                        // a path byte that is not UTF-8
      {"\xED\xA0\x80", "\"\\xED\\xA0\\x80\""},                       // an encoded surrogate is not UTF-8
  };
  for (const auto& [text, quoted] : cases) EXPECT_EQ(quoted_form(text), quoted) << text;
}

TEST(IoErrorText, IsTheSystemMessageWithItsCode) {
  EXPECT_EQ(io_error_text(ENOENT), "No such file or directory (os error 2)");
  EXPECT_EQ(io_error_text(EEXIST), "File exists (os error 17)");
}

// The resolver runs again after each failure and no more after a success. Two failures and one
// success make three calls, and the changed answer "/elsewhere" is not seen.
TEST(RootCell, KeepsTheFirstSuccessAndRetriesAfterAFailure) {
  int calls = 0;
  std::optional<std::string> answer;
  RootCell cell([&] {
    ++calls;
    return answer;
  });
  EXPECT_EQ(cell.telemetry_root().error(), "unknown path");
  EXPECT_EQ(cell.telemetry_root().error(), "unknown path");
  EXPECT_EQ(calls, 2);
  answer = "/data";
  EXPECT_EQ(cell.telemetry_root().value(), "/data/com.brackenfold.tessaline.desktop/telemetry");
  answer = "/elsewhere";
  EXPECT_EQ(cell.telemetry_root().value(), "/data/com.brackenfold.tessaline.desktop/telemetry");
  EXPECT_EQ(calls, 3);
  EXPECT_FALSE(fs::exists("/data/com.brackenfold.tessaline.desktop"));  // resolving makes nothing
}

TEST(RootCell, OverlappingFirstResolutionsAllAnswerTheStoredRoot) {
  std::atomic<int> calls{0};
  // Each resolver call answers a different root (/r0, /r1, ...). If two threads both ran it and
  // kept their own results, the answers would differ.
  RootCell cell([&] { return std::optional<std::string>("/r" + std::to_string(calls++)); });
  std::vector<std::string> seen(8);
  std::vector<std::thread> threads;
  // Each thread writes its own element of seen, which is already at full size, so the references
  // stay valid and no lock is needed. The results are read after all joins.
  for (auto& s : seen) threads.emplace_back([&] { s = cell.telemetry_root().value(); });
  for (auto& t : threads) t.join();
  for (const auto& s : seen) EXPECT_EQ(s, seen[0]);
  EXPECT_EQ(cell.telemetry_root().value(), seen[0]);
}

// A relative or empty XDG_DATA_HOME is passed over in favour of HOME, and an empty HOME counts as
// no HOME. The trailing slash in "/home/u/" is not doubled.
TEST(SystemDataFolder, PrefersAnAbsoluteXdgDataHomeThenHome) {
  struct Case {
    const char* xdg;  // nullptr: unset
    const char* home;
    std::optional<std::string> folder;
  };
  const std::vector<Case> cases = {
      {"/x/data", "/home/u", "/x/data"},
      {"relative/data", "/home/u", "/home/u/.local/share"},
      {"", "/home/u/", "/home/u/.local/share"},
      {nullptr, "/home/u", "/home/u/.local/share"},
      {nullptr, "", std::nullopt},
      {nullptr, nullptr, std::nullopt},
  };
  // The values are copied into strings because setenv and unsetenv may invalidate what getenv
  // returned. The environment belongs to the whole process, so it is put back after the loop for
  // later tests.
  const std::string saved_xdg = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
  const std::string saved_home = std::getenv("HOME") ? std::getenv("HOME") : "";
  for (const auto& c : cases) {
    // nullptr unsets the variable, whereas "" sets it to an empty value; both cases are tested.
    c.xdg ? ::setenv("XDG_DATA_HOME", c.xdg, 1) : ::unsetenv("XDG_DATA_HOME");
    c.home ? ::setenv("HOME", c.home, 1) : ::unsetenv("HOME");
    EXPECT_EQ(system_data_folder(), c.folder) << (c.xdg ? c.xdg : "(unset)") << " / " << (c.home ? c.home : "(unset)");
  }
  saved_xdg.empty() ? ::unsetenv("XDG_DATA_HOME") : ::setenv("XDG_DATA_HOME", saved_xdg.c_str(), 1);
  ::setenv("HOME", saved_home.c_str(), 1);
}

}  // namespace
}  // namespace tessaline::telemetry
