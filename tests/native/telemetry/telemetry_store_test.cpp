/*
 * Tests the telemetry store against real files in a temporary data folder. An entry is put into a
 * bucket as one .json file, and take answers the entries of a bucket as [id, text, milliseconds]
 * and deletes the files it answered. Tests plant files, folders, links and timestamps directly on
 * disk to reach cases that put cannot produce, then compare both the reply and what remains in the
 * folder. The queue limit, failures at each step of a write, and the identity reply with its
 * version lookup are covered as well.
 */
#include "telemetry_store.h"

#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "../lib/temp_folder.h"

namespace tessaline::telemetry {
namespace {

using nlohmann::json;
using tessaline::testing::names_in;
using tessaline::testing::read_file;
using tessaline::testing::TempFolder;
using tessaline::testing::write_file;
namespace fs = std::filesystem;

// A store over a temporary data folder.
class StoreTest : public ::testing::Test {
 protected:
  // tmp_ must stay declared before store_, because this initializer already uses it to build the
  // plist path. The plist does not exist until a test writes it.
  StoreTest() : store_([this] { return std::optional<std::string>(tmp_.path); }, tmp_ / "SystemVersion.plist") {}

  // Repeats the folder layout of the store by hand, so a change of layout fails here instead of
  // passing unnoticed.
  std::string bucket_folder(const std::string& bucket) const {
    return tmp_.path + "/com.brackenfold.tessaline.desktop/telemetry/" + bucket;
  }
  // A failed ASSERT leaves only this helper; the calling test goes on.
  void put_ok(const std::string& bucket, const std::string& id, const std::string& text) {
    const CommandReply r = store_.put(bucket, id, text);
    ASSERT_FALSE(r.failed()) << r.error;
  }
  // EXPECT is used because ASSERT cannot appear in a function that returns a value.
  json take_ok(const std::string& bucket) {
    const CommandReply r = store_.take(bucket);
    EXPECT_FALSE(r.failed()) << r.error;
    return r.value;
  }
  static std::vector<std::string> ids_of(const json& entries) {
    std::vector<std::string> ids;
    for (const auto& e : entries) ids.push_back(e[0]);
    return ids;
  }

  TempFolder tmp_;
  TelemetryStore store_;
};

TEST_F(StoreTest, PutThenTakeAnswersTheTextByteForByteWithItsTimeAndEmptiesTheBucket) {
  const std::string text = "{\"q\":\"say \\\"hi\\\"\"}\nback\\slash\r\n\x01\t caf\xC3\xA9 \xE2\x80\x94";
  put_ok("queue", "000001700000000-abcd1234", text);
  const std::string file = bucket_folder("queue") + "/000001700000000-abcd1234.json";
  EXPECT_EQ(read_file(file), text);  // stored as its bytes, nothing added
  // The first time is the last access, the second the last modification. They differ within the
  // same second, so the expected 1700000000987 proves that the modification time is used and
  // rounded down to milliseconds.
  const timespec times[2] = {{1700000000, 123456789}, {1700000000, 987654321}};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);

  const json entries = take_ok("queue");
  EXPECT_EQ(entries, json::array({json::array({"000001700000000-abcd1234", text, 1700000000987ULL})}));
  EXPECT_TRUE(names_in(bucket_folder("queue")).empty());
  // The second take finds nothing, since the first one deleted what it answered.
  EXPECT_EQ(take_ok("queue"), json::array());
}

// An entry is identified by its id, so a second put leaves one file. An empty text is a valid
// entry and must not be mistaken for an unreadable one.
TEST_F(StoreTest, ASecondPutReplacesTheTextAndAnEmptyTextIsKept) {
  put_ok("flights", "f1", "first");
  put_ok("flights", "f1", "second");
  put_ok("flights", "f2", "");
  EXPECT_EQ(names_in(bucket_folder("flights")), (std::vector<std::string>{"f1.json", "f2.json"}));
  const json entries = take_ok("flights");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0][1], "second");
  EXPECT_EQ(entries[1][1], "");
}

TEST_F(StoreTest, TakeAnswersInByteWiseNameOrder) {
  // The order is that of the file names including ".json", compared byte by byte. "a-b.json" comes
  // before "a.json" because "-" (0x2D) is less than "." (0x2E); sorting the bare ids would put "a"
  // first. In the same way "1-x" comes before "10", and "B" before "_a".
  for (const char* id : {"a", "a-b", "_a", "B", "10", "1-x"}) put_ok("flights", id, id);
  EXPECT_EQ(ids_of(take_ok("flights")), (std::vector<std::string>{"1-x", "10", "B", "_a", "a-b", "a"}));
}

TEST_F(StoreTest, TakeSkipsWhatIsNotAReadableUtf8EntryAndLeavesIt) {
  put_ok("flights", "good", "fine");
  const std::string folder = bucket_folder("flights");
  // Take leaves alone whatever it cannot answer: text that is not UTF-8, names without the exact
  // ending .json, the bare name ".json" with its empty id, and a folder with a fitting name. The
  // id rule is not applied when listing, so "a.b" is answered although put would refuse that id.
  write_file(folder + "/latin1.json", "caf\xE9");
  write_file(folder + "/notes.txt", "n");
  write_file(folder + "/x.JSON", "x");
  write_file(folder + "/.json", "dot");
  write_file(folder + "/x.json.bak", "bak");
  write_file(folder + "/left.tmp", "left over");
  fs::create_directory(folder + "/y.json");
  write_file(folder + "/a.b.json", "dotted id");

  const json entries = take_ok("flights");
  EXPECT_EQ(ids_of(entries), (std::vector<std::string>{"a.b", "good"}));
  EXPECT_EQ(names_in(folder), (std::vector<std::string>{".json", "latin1.json", "left.tmp", "notes.txt", "x.JSON",
                                                        "x.json.bak", "y.json"}));
  EXPECT_EQ(ids_of(take_ok("flights")), std::vector<std::string>{});  // skipped again, still there
  EXPECT_TRUE(fs::exists(folder + "/latin1.json"));
}

TEST_F(StoreTest, TakeOfANeverUsedBucketMakesItsFolderAndAnswersNothing) {
  EXPECT_EQ(take_ok("crashes"), json::array());
  EXPECT_TRUE(fs::is_directory(bucket_folder("crashes")));
}

// Files that did not come through put are answered too; here one with a crash record's name is
// written straight into the folder.
TEST_F(StoreTest, CrashRecordsAreAnsweredUnderTheirNameLessJson) {
  fs::create_directories(bucket_folder("crashes"));
  write_file(bucket_folder("crashes") + "/1700000000123-000000-panic.json", "boom\nf.cpp:1:2\nthread main\nunsupported backtrace");
  const json entries = take_ok("crashes");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0][0], "1700000000123-000000-panic");
}

TEST_F(StoreTest, AnEntryTimedBefore1970IsAnsweredWithTimeZero) {
  put_ok("flights", "old", "x");
  // The file is dated 5000 seconds before 1970. The time is answered as an unsigned count, so it
  // stops at 0 rather than wrapping round to a huge number.
  const timespec times[2] = {{-5000, 0}, {-5000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (bucket_folder("flights") + "/old.json").c_str(), times, 0), 0);
  EXPECT_EQ(take_ok("flights")[0][2], 0);
}

TEST_F(StoreTest, QueueKeepsThe200NamesThatSortLastOtherBucketsKeepAll) {
  // Padding to 15 digits makes name order equal number order, which is what trimming goes by.
  auto id = [](int i) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%015d-abcdefgh", i);
    return std::string(buf);
  };
  for (int i = 1; i <= 200; ++i) put_ok("queue", id(i), "r");
  EXPECT_EQ(names_in(bucket_folder("queue")).size(), 200u);  // exactly 200: nothing deleted
  // The 201st entry pushes the queue over its limit, and the lowest name, id(1), goes.
  put_ok("queue", id(201), "r");
  auto names = names_in(bucket_folder("queue"));
  ASSERT_EQ(names.size(), 200u);
  EXPECT_EQ(names.front(), id(2) + ".json");  // the first in name order went
  EXPECT_EQ(names.back(), id(201) + ".json");

  // A put whose id sorts before all 200 stores, answers null, and is itself trimmed.
  EXPECT_FALSE(store_.put("queue", "000000000000000-first", "r").failed());
  names = names_in(bucket_folder("queue"));
  EXPECT_EQ(names.size(), 200u);
  // The front is still id(2), so the entry that was trimmed is the one just stored. Trimming goes
  // by name and not by age.
  EXPECT_EQ(names.front(), id(2) + ".json");

  for (int i = 1; i <= 250; ++i) put_ok("flights", id(i), "f");
  EXPECT_EQ(names_in(bucket_folder("flights")).size(), 250u);
}

TEST_F(StoreTest, QueueTrimmingIgnoresAnEntryItCannotDelete) {
  // The folder sorts first and is not empty, so an attempt to delete it fails.
  fs::create_directories(bucket_folder("queue") + "/0-folder.json/inside");
  for (int i = 0; i < 201; ++i) put_ok("queue", "q" + std::to_string(1000 + i), "r");
  const auto names = names_in(bucket_folder("queue"));
  // The folder counts towards the limit. After the last put there are 202 names, so the first two
  // are due: the folder stays and q1000 is deleted, which leaves the folder and q1001 to q1200.
  EXPECT_EQ(names.size(), 201u);  // the folder could not go; q1000 went all the same
  EXPECT_EQ(names[1], "q1001.json");
}

TEST_F(StoreTest, RemoveDeletesAndAMissingEntryIsSuccess) {
  put_ok("flights", "f1", "x");
  EXPECT_EQ(store_.remove("flights", "f1").value, nullptr);
  EXPECT_TRUE(names_in(bucket_folder("flights")).empty());
  const CommandReply missing = store_.remove("queue", "never-there");
  EXPECT_FALSE(missing.failed());
  // Even a remove that finds nothing creates the bucket folder, because the path is resolved
  // first.
  EXPECT_TRUE(fs::is_directory(bucket_folder("queue")));
}

TEST_F(StoreTest, RemoveRefusesABadIdAndDeletesNothing) {
  put_ok("flights", "keep", "x");
  // Taken as a path, this id would lead back to the existing keep.json, so the file's survival
  // shows that the id is refused before anything is deleted.
  EXPECT_EQ(store_.remove("flights", "../flights/keep").error, "bad telemetry id \"../flights/keep\"");
  EXPECT_EQ(store_.remove("Flights", "keep").error, "unknown telemetry bucket Flights");
  EXPECT_EQ(names_in(bucket_folder("flights")), std::vector<std::string>{"keep.json"});
}

TEST_F(StoreTest, RemoveOfAnEntryThatCannotBeDeletedNamesIt) {
  // The folder is empty, yet remove must not delete it: only files count as entries.
  fs::create_directories(bucket_folder("flights") + "/stuck.json");
  EXPECT_EQ(store_.remove("flights", "stuck").error,
            "remove \"" + bucket_folder("flights") + "/stuck.json\": Is a directory (os error 21)");
}

TEST_F(StoreTest, AFailedWriteKeepsTheOldEntry) {
  put_ok("flights", "f1", "old");
  // The new text is first written to f1.tmp and then renamed over f1.json. A folder under the
  // temporary name makes the first step fail, before the old entry is touched.
  fs::create_directories(bucket_folder("flights") + "/f1.tmp");
  EXPECT_EQ(store_.put("flights", "f1", "new").error,
            "write \"" + bucket_folder("flights") + "/f1.tmp\": Is a directory (os error 21)");
  EXPECT_EQ(read_file(bucket_folder("flights") + "/f1.json"), "old");
}

TEST_F(StoreTest, AWriteThatRunsOutOfSpaceNamesTheTemporaryFileAndKeepsTheOldEntry) {
  put_ok("queue", "q1", "old");
  // Opening the temporary file follows the link and succeeds, so here the write itself fails. The
  // store must notice that before it renames, or the old text would be lost.
  fs::create_symlink("/dev/full", bucket_folder("queue") + "/q1.tmp");  // every write: ENOSPC
  EXPECT_EQ(store_.put("queue", "q1", "new text").error,
            "write \"" + bucket_folder("queue") + "/q1.tmp\": No space left on device (os error 28)");
  EXPECT_EQ(read_file(bucket_folder("queue") + "/q1.json"), "old");
}

TEST_F(StoreTest, AFailedRenameNamesTheEntryAndLeavesTheTemporaryFileUnlisted) {
  // A folder under the entry's own name lets the write succeed and the rename fail. The text then
  // stays behind in q1.tmp, which take passes over because of its ending.
  fs::create_directories(bucket_folder("queue") + "/q1.json/inside");
  EXPECT_EQ(store_.put("queue", "q1", "text").error,
            "rename \"" + bucket_folder("queue") + "/q1.json\": Is a directory (os error 21)");
  EXPECT_EQ(read_file(bucket_folder("queue") + "/q1.tmp"), "text");
  EXPECT_EQ(take_ok("queue"), json::array());
  EXPECT_TRUE(fs::exists(bucket_folder("queue") + "/q1.tmp"));
}

TEST(TelemetryStoreRoot, WithoutADataFolderTheStoreCommandsFailAndIdentityStillAnswers) {
  // This resolver has no folder to offer. The three bucket commands need one and fail with the
  // same text, while identity does not depend on it.
  TelemetryStore store([] { return std::optional<std::string>(); }, "/nonexistent/SystemVersion.plist");
  EXPECT_EQ(store.put("queue", "a", "x").error, "unknown path");
  EXPECT_EQ(store.remove("queue", "a").error, "unknown path");
  EXPECT_EQ(store.take("queue").error, "unknown path");
  EXPECT_EQ(store.identity(), json::parse(R"(["1.0.1", "", "", "linux-x86_64"])"));
}

TEST_F(StoreTest, IdentityReadsTheProductVersionOfTheSystemVersionFile) {
  write_file(tmp_ / "SystemVersion.plist",
             "<dict>\n<key>ProductName</key>\n<string>X</string>\n<key>ProductVersion</key>\n<string> 14.2.1 </string>\n</dict>");
  EXPECT_EQ(store_.identity(), json::parse(R"(["1.0.1", "", "14.2.1", "linux-x86_64"])"));
  // The same store answers differently after the file is rewritten, so the version is read anew
  // and not kept from the first call.
  write_file(tmp_ / "SystemVersion.plist", "<key>ProductVersion</key><string>\xFF</string>");
  EXPECT_EQ(store_.identity()[2], "");  // not UTF-8
}

TEST(ProductVersion, FindsTheValueAfterTheKeyOrAnswersEmpty) {
  // The value is the text between the first <string> after the key and its closing tag. A <string>
  // before the key is ignored, a closing tag that comes first or is missing gives an empty answer,
  // and blanks around the value are trimmed, including U+3000 and U+00A0.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"<key>ProductVersion</key>\n\t<string>\t14.2.1 \n</string>", "14.2.1"},
      {"<key>ProductVersion</key><string>\xE3\x80\x80" "15.0\xC2\xA0</string>", "15.0"},  // Unicode blanks trimmed
      {"<key>ProductVersion</key><string></string>", ""},
      {"<key>ProductName</key><string>14.2.1</string>", ""},
      {"<key>ProductVersion</key></string><string>14</string>", ""},
      {"<key>ProductVersion</key><string>14", ""},
      {"<string>13</string><key>ProductVersion</key><string>14</string>", "14"},
      {"", ""},
  };
  for (const auto& [plist, version] : cases) EXPECT_EQ(product_version_of(plist), version) << plist;
}

}  // namespace
}  // namespace tessaline::telemetry
