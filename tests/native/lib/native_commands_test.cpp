/*
 * Runs the program's commands as the table hands them out, against a temporary folder. The fixture
 * fills a context with a test environment, a list of pending opens and an opener that only records
 * its arguments, then registers the commands; call() looks each one up by name and runs it. The
 * tests read the reply, the files left in the folder, what env_.opened noted and the recorded
 * launches.
 */
#include "native_commands.h"

#include <gtest/gtest.h>

#include "fault_env.h"
#include "temp_folder.h"

namespace tessaline {
namespace {

using nlohmann::json;
using testing::names_in;
using testing::read_file;
using testing::TempFolder;
using testing::write_file;

class NativeCommands : public ::testing::Test {
 protected:
  NativeCommands() {
    // The context is complete before registration, so the commands see these settings whether they
    // keep the context or copy from it.
    context_.pending_opens = &pending_;
    context_.env = &env_;
    context_.print.env = &env_;
    // Print copies go under the cache folder, which this keeps inside the temporary one.
    env_.vars["XDG_CACHE_HOME"] = dir_ / "cache";
    context_.print.open = [this](const std::vector<std::string>& argv) -> std::optional<std::string> {
      spawned_.push_back(argv);
      return std::nullopt;
    };
    register_native_commands(table_, context_);
  }

  CommandReply call(const std::string& name, const json& args) {
    const CommandEntry* entry = table_.find(name);
    // ASSERT needs a void function, so a missing command is noted here and comes back as a failed
    // reply instead of a null call. The handler is called directly, whatever thread the entry
    // names.
    EXPECT_NE(entry, nullptr) << name;
    return entry ? entry->run(args) : CommandReply::fail("no such command");
  }

  // The folder, env_ and pending_ are declared before the context and the table, so they are
  // destroyed after them; the context holds pointers to env_ and pending_.
  TempFolder dir_;
  testing::FaultEnv env_;
  PendingOpens pending_{{"first.fountain"}};
  NativeCommandContext context_;
  CommandTable table_;
  std::vector<std::vector<std::string>> spawned_;
};

TEST_F(NativeCommands, RegistersTheProgramsCommandsOnTheirThreads) {
  // File work runs off the main thread, one command at a time in call order.
  for (const char* name : {"read_text_file", "read_binary_file", "write_text_file", "write_binary_file", "path_exists"}) {
    ASSERT_NE(table_.find(name), nullptr) << name;
    EXPECT_EQ(table_.find(name)->thread, CommandThread::in_order) << name;
  }
  for (const char* name : {"take_pending_opens", "bookmark_paths", "restore_bookmarks"}) {
    ASSERT_NE(table_.find(name), nullptr) << name;
    EXPECT_EQ(table_.find(name)->thread, CommandThread::main) << name;
  }
  ASSERT_NE(table_.find("print_pdf"), nullptr);
  EXPECT_EQ(table_.find("print_pdf")->thread, CommandThread::worker_pool);
  // The two commands taking bytes ask the channel for them packed.
  for (const char* name : {"write_binary_file", "print_pdf"}) EXPECT_EQ(table_.find(name)->bytes, ByteArgs::packed) << name;
  EXPECT_EQ(table_.find("write_text_file")->bytes, ByteArgs::arrays);
  // Names match exactly: another letter case is not a command of the program.
  EXPECT_EQ(table_.find("Read_text_file"), nullptr);
}

TEST_F(NativeCommands, WriteThenReadRoundTrips) {
  const std::string path = dir_ / "Pilot.fountain";
  // The extra key must not make the call fail.
  auto wrote = call("write_text_file", {{"path", path}, {"contents", "Title: Pilot\n\nFADE IN:"}, {"ignored", 1}});
  ASSERT_FALSE(wrote.failed()) << wrote.error;
  EXPECT_TRUE(wrote.value.is_null());
  auto text = call("read_text_file", {{"path", path}});
  EXPECT_EQ(text.value, "Title: Pilot\n\nFADE IN:");

  const std::string pdf = dir_ / "Pilot.pdf";
  // The bytes come as a plain JSON array here, which the command takes although it asks the
  // channel for packed ones. 0 and 255 cover the ends of the byte range.
  ASSERT_FALSE(call("write_binary_file", {{"path", pdf}, {"bytes", {37, 80, 68, 70, 0, 255}}}).failed());
  auto bytes = call("read_binary_file", {{"path", pdf}});
  ASSERT_EQ(bytes.kind, CommandReply::Kind::bytes);
  EXPECT_EQ(bytes.bytes, (std::vector<uint8_t>{37, 80, 68, 70, 0, 255}));
}

TEST_F(NativeCommands, RefusedArgumentsTouchNothing) {
  const std::string path = dir_ / "Pilot.fountain";
  // In {1, 256} the first byte is fine, so that refusal shows the whole list is checked before the
  // file is opened.
  struct Case {
    const char* command;
    json args;
    std::string error;
  } cases[] = {
      {"write_text_file", {{"path", path}},
       "invalid args `contents` for command `write_text_file`: command write_text_file missing required key contents"},
      {"write_binary_file", {{"path", path}, {"bytes", {1, 256}}},
       "invalid args `bytes` for command `write_binary_file`: invalid value: integer `256`, expected u8"},
      {"write_binary_file", {{"path", path}, {"bytes", {-1}}},
       "invalid args `bytes` for command `write_binary_file`: invalid value: integer `-1`, expected u8"},
      {"write_binary_file", {{"path", path}, {"bytes", {1.5}}},
       "invalid args `bytes` for command `write_binary_file`: invalid type: floating point `1.5`, expected u8"},
      {"read_text_file", json::object(),
       "invalid args `path` for command `read_text_file`: command read_text_file missing required key path"},
      {"print_pdf", {{"jobName", "Pilot"}},
       "invalid args `bytes` for command `print_pdf`: command print_pdf missing required key bytes"},
      {"print_pdf", {{"bytes", {1}}},
       "invalid args `jobName` for command `print_pdf`: command print_pdf missing required key jobName"},
  };
  for (const auto& c : cases) {
    // Cleared for each case so that an opened file is blamed on the right command.
    env_.opened.clear();
    auto reply = call(c.command, c.args);
    EXPECT_EQ(reply.error, c.error) << c.command << " " << c.args;
    EXPECT_TRUE(env_.opened.empty()) << c.command << " " << c.args;
  }
  EXPECT_TRUE(names_in(dir_.path).empty());
  EXPECT_TRUE(spawned_.empty());
}

TEST_F(NativeCommands, PathExistsNeverFails) {
  write_file(dir_ / "file", "x");
  // A folder exists but answers false, as only files count; an empty path is a plain false, not an
  // error.
  struct Case {
    json args;
    bool exists;
  } cases[] = {
      {{{"path", dir_ / "file"}}, true},
      {{{"path", dir_.path}}, false},
      {{{"path", dir_ / "missing"}}, false},
      {{{"path", ""}}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(call("path_exists", c.args).value, c.exists) << c.args;
}

TEST_F(NativeCommands, TakePendingOpensAnswersTheListThenNothing) {
  pending_.append({"later.fdx"});
  EXPECT_EQ(call("take_pending_opens", json::object()).value, json({"first.fountain", "later.fdx"}));
  // The first call emptied the list, and an empty list is answered as [] and not null.
  EXPECT_EQ(call("take_pending_opens", json::object()).value, json::array());
}

TEST_F(NativeCommands, BookmarkStubsAnswerOneNullPerEntry) {
  // The answer has as many entries as the list, so three paths give three nulls and an empty list
  // gives [].
  struct Case {
    const char* command;
    const char* key;
    json list;
    json expected;
  } cases[] = {
      {"bookmark_paths", "paths", json::array(), json::array()},
      {"bookmark_paths", "paths", {"/a", "b", "/nowhere"}, {nullptr, nullptr, nullptr}},
      {"restore_bookmarks", "bookmarks", {"x", ""}, {nullptr, nullptr}},
  };
  for (const auto& c : cases) {
    auto reply = call(c.command, {{c.key, c.list}});
    EXPECT_FALSE(reply.failed()) << reply.error;
    EXPECT_EQ(reply.value, c.expected) << c.command << " " << c.list;
  }
  EXPECT_TRUE(env_.opened.empty());
}

TEST_F(NativeCommands, PrintPdfWritesTheCopyAndOpensIt) {
  auto reply = call("print_pdf", {{"bytes", {37, 80, 68, 70}}, {"jobName", "Pilot.fountain"}});
  ASSERT_FALSE(reply.failed()) << reply.error;
  EXPECT_TRUE(reply.value.is_null());
  // The dot in the job name becomes an underscore before .pdf is added, so Pilot.fountain ends up
  // as Pilot_fountain.pdf.
  const std::string copy = dir_ / "cache/com.brackenfold.tessaline.desktop/print/Pilot_fountain.pdf";
  // 37, 80, 68, 70 are the ASCII codes of %PDF.
  EXPECT_EQ(read_file(copy), "%PDF");
  ASSERT_EQ(spawned_.size(), 1u);
  EXPECT_EQ(spawned_[0], (std::vector<std::string>{"xdg-open", copy}));
}

}  // namespace
}  // namespace tessaline
