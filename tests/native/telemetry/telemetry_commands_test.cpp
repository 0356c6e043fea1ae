/*
 * Runs the telemetry commands through the command table, with JSON arguments, against a store in a
 * temporary folder. The fixture registers the commands, and its call helper looks up an entry and
 * runs it directly on the test's thread. The tests check that arguments reach the store, that bad
 * arguments are refused with exact error texts before the store touches the disk, and that just
 * the expected names exist.
 */
#include "telemetry_commands.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "telemetry_store.h"
#include "../lib/temp_folder.h"

namespace tessaline {
namespace {

using nlohmann::json;
using tessaline::testing::TempFolder;

class TelemetryCommandsTest : public ::testing::Test {
 protected:
  // The lambda reads tmp_.path through this whenever it is called, so tmp_ is declared before
  // store_ and outlives it.
  TelemetryCommandsTest() : store_([this] { return std::optional<std::string>(tmp_.path); }, "/nonexistent") {
    register_telemetry_commands(table_, store_);
  }
  CommandReply call(const std::string& name, const json& args) {
    const CommandEntry* entry = table_.find(name);
    EXPECT_NE(entry, nullptr) << name;
    // Every command called here must be marked for the main thread; changing that in the
    // registration fails these tests.
    EXPECT_EQ(entry->thread, CommandThread::main);
    return entry->run(args);
  }

  TempFolder tmp_;
  telemetry::TelemetryStore store_;
  CommandTable table_;
};

TEST_F(TelemetryCommandsTest, PutTakeAndRemoveRunThroughTheTable) {
  // The unknown key "extra" is ignored rather than refused, and success is answered as null.
  EXPECT_EQ(call("telemetry_put", {{"bucket", "queue"}, {"id", "r1"}, {"text", "report"}, {"extra", 5}}).value, nullptr);
  const CommandReply taken = call("telemetry_take", {{"bucket", "queue"}});
  ASSERT_FALSE(taken.failed()) << taken.error;
  ASSERT_EQ(taken.value.size(), 1u);
  EXPECT_EQ(taken.value[0][0], "r1");
  EXPECT_EQ(taken.value[0][1], "report");
  // The time comes from the file just written, so only its type can be checked.
  EXPECT_TRUE(taken.value[0][2].is_number_unsigned());
  EXPECT_EQ(call("telemetry_remove", {{"bucket", "queue"}, {"id", "r1"}}).value, nullptr);
  EXPECT_EQ(call("telemetry_identity", nullptr).value, json::parse(R"(["1.0.1", "", "", "linux-x86_64"])"));
}

TEST_F(TelemetryCommandsTest, TheFirstMissingOrNonStringArgumentRefusesTheCallBeforeItRuns) {
  struct Case {
    std::string command;
    json args;
    std::string error;
  };
  // Arguments are checked in the order bucket, id, text, whatever the payload holds. In the second
  // case id is a number, yet the missing bucket is what gets reported. A null value counts as a
  // wrong type, not as a missing key, while null in place of the whole argument object counts as
  // having no keys.
  const std::vector<Case> cases = {
      {"telemetry_put", {{"bucket", "queue"}, {"text", "t"}},
       "invalid args `id` for command `telemetry_put`: command telemetry_put missing required key id"},
      {"telemetry_put", {{"id", 7}, {"text", "t"}},
       "invalid args `bucket` for command `telemetry_put`: command telemetry_put missing required key bucket"},
      {"telemetry_put", {{"bucket", "queue"}, {"id", "a"}, {"text", nullptr}},
       "invalid args `text` for command `telemetry_put`: invalid type: null, expected a string"},
      {"telemetry_remove", {{"bucket", "queue"}, {"id", 12}},
       "invalid args `id` for command `telemetry_remove`: invalid type: integer `12`, expected a string"},
      {"telemetry_take", {{"bucket", json::array({"queue"})}},
       "invalid args `bucket` for command `telemetry_take`: invalid type: sequence, expected a string"},
      {"telemetry_take", nullptr,
       "invalid args `bucket` for command `telemetry_take`: command telemetry_take missing required key bucket"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(call(c.command, c.args).error, c.error) << c.args.dump();
    // Resolving a bucket path would create this folder, so its absence shows that the store was
    // not reached.
    EXPECT_FALSE(std::filesystem::exists(tmp_ / "com.brackenfold.tessaline.desktop")) << c.args.dump();
  }
}

TEST_F(TelemetryCommandsTest, OnlyTheFourExactNamesAreRegistered) {
  EXPECT_EQ(table_.names(),
            (std::vector<std::string>{"telemetry_identity", "telemetry_put", "telemetry_remove", "telemetry_take"}));
  // Lookup is case-sensitive.
  EXPECT_EQ(table_.find("Telemetry_take"), nullptr);
}

}  // namespace
}  // namespace tessaline
