/*
 * Checks how a command's JSON arguments are taken by key and what is reported when one does not
 * fit. A test builds a CallArgs over a record, asks for its values in a fixed order and then reads
 * refusal(). A failed taker answers an empty optional and the first refusal stays, so a caller can
 * take its arguments in a row and look once at the end.
 */
#include "call_args.h"

#include <gtest/gtest.h>

namespace tessaline {
namespace {

using nlohmann::json;

TEST(CallArgs, TakesArgumentsInOrderAndStopsAtTheFirstRefusal) {
  struct Case {
    const char* record;
    const char* refusal;  // nullptr: both taken
  } cases[] = {
      {R"({"path":"a","bytes":[0,255]})", nullptr},
      {R"({"bytes":[1],"path":"a","extra":{"x":1}})", nullptr},
      {R"({})", "invalid args `path` for command `write_binary_file`: command write_binary_file missing required key path"},
      // The first refusal wins, even when a later argument is also wrong.
      {R"({"path":7,"bytes":"no"})", "invalid args `path` for command `write_binary_file`: invalid type: integer `7`, expected a string"},
      {R"({"path":"a"})", "invalid args `bytes` for command `write_binary_file`: command write_binary_file missing required key bytes"},
      {R"({"path":"a","bytes":[1,256]})", "invalid args `bytes` for command `write_binary_file`: invalid value: integer `256`, expected u8"},
      {R"({"path":"a","bytes":[-1]})", "invalid args `bytes` for command `write_binary_file`: invalid value: integer `-1`, expected u8"},
      {R"({"path":"a","bytes":[1.5]})", "invalid args `bytes` for command `write_binary_file`: invalid type: floating point `1.5`, expected u8"},
      {R"({"path":"a","bytes":[1.0]})", "invalid args `bytes` for command `write_binary_file`: invalid type: floating point `1.0`, expected u8"},
      {R"({"path":"a","bytes":["1"]})", "invalid args `bytes` for command `write_binary_file`: invalid type: string \"1\", expected u8"},
      {R"({"path":"a","bytes":{"0":1}})", "invalid args `bytes` for command `write_binary_file`: invalid type: map, expected a sequence"},
      {R"({"path":null,"bytes":[]})", "invalid args `path` for command `write_binary_file`: invalid type: null, expected a string"},
      {R"([1,2])", "invalid args `path` for command `write_binary_file`: command write_binary_file missing required key path"},
  };
  for (const auto& c : cases) {
    json record = json::parse(c.record);
    CallArgs args("write_binary_file", record);
    // The order of these two calls, not that of the keys in the record, decides which refusal is
    // kept: `{}` lacks both keys and reports `path`.
    auto path = args.text("path");
    auto bytes = args.bytes("bytes");
    if (!c.refusal) {
      EXPECT_TRUE(path && bytes) << c.record;
      EXPECT_EQ(args.refusal(), std::nullopt) << c.record;
    } else {
      // With `{"path":null,"bytes":[]}` the list itself is valid, yet it must come back
      // empty-handed because `path` was refused before it.
      EXPECT_FALSE(bytes) << c.record;
      EXPECT_EQ(args.refusal(), std::string(c.refusal)) << c.record;
    }
  }
}

TEST(CallArgs, BytesAndTextListsKeepArrayOrder) {
  json record = json::parse(R"({"bytes":[3,0,255,7],"paths":["b","a",""]})");
  CallArgs args("x", record);
  EXPECT_EQ(args.bytes("bytes"), (std::vector<uint8_t>{3, 0, 255, 7}));
  EXPECT_EQ(args.text_list("paths"), (std::vector<std::string>{"b", "a", ""}));

  // A binary value holds raw bytes instead of an array of numbers; bytes() takes either form,
  // while text_list() refuses it at its first byte, reported as the integer 1.
  json packed = {{"bytes", json::binary({3, 0, 255})}, {"paths", json::binary({1})}};
  CallArgs from_binary("x", packed);
  EXPECT_EQ(from_binary.bytes("bytes"), (std::vector<uint8_t>{3, 0, 255}));
  EXPECT_FALSE(from_binary.text_list("paths"));
  EXPECT_EQ(from_binary.refusal(), "invalid args `paths` for command `x`: invalid type: integer `1`, expected a string");

  json bad = json::parse(R"({"paths":["a",1]})");
  CallArgs refused("bookmark_paths", bad);
  // One wrong element refuses the whole list: the valid "a" before it is not handed out.
  EXPECT_FALSE(refused.text_list("paths"));
  EXPECT_EQ(refused.refusal(), "invalid args `paths` for command `bookmark_paths`: invalid type: integer `1`, expected a string");
}

}  // namespace
}  // namespace tessaline
