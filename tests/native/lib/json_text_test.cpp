#include "json_text.h"

#include <gtest/gtest.h>

#include <random>

namespace tessaline {
namespace {

using nlohmann::json;

// The fast reader must build exactly what nlohmann builds, number kinds included.
void expect_same_as_nlohmann(const std::string& text) {
  auto fast = parse_json_text(text);
  json slow = json::parse(text);
  ASSERT_TRUE(fast.has_value()) << text;
  EXPECT_EQ(*fast, slow) << text;
  EXPECT_EQ(fast->dump(), slow.dump()) << text;
  EXPECT_EQ(fast->type(), slow.type()) << text;
}

TEST(JsonText, ReadsWhatNlohmannReads) {
  for (const char* text : {
           R"({"path":"/tmp/a b","bytes":[0,1,255,256,999,1000,18446744073709551615]})",
           R"([-1,-0,0,1.5,1e3,-2.5E-3,9223372036854775807,-9223372036854775808,18446744073709551616])",
           R"({"a":{"b":[[],{},[null,true,false]]},"a":"last key wins"})",
           R"("esc \" \\ \/ \b \f \n \r \t \u0000 \u00e9 \u20AC \ud83c\udfac")",
           "  \n\t{ \"k\" : [ 1 , 2 ] }\r\n ",
           "\"caf\xC3\xA9 \xE2\x80\x93\"",
           "[]", "{}", "0", "null",
       })
    expect_same_as_nlohmann(text);
}

TEST(JsonText, RefusesWhatIsNotOneJsonValue) {
  for (const char* text : {
           "", " ", "[1,]", "[1 2]", "{\"a\" 1}", "{\"a\":1,}", "[01]", "[1.]", "[.5]", "[1e]", "[-]", "[+1]",
           "\"unterminated", "\"bad escape \\x\"", "\"lone \\ud800\"", "\"lone \\udc00\"", "\"ctl \x01\"",
           "\"\xE9\"", "tru", "nul", "[1] [2]", "{1:2}", "[NaN]",
       }) {
    EXPECT_FALSE(parse_json_text(text).has_value()) << text;
    EXPECT_TRUE(json::parse(text, nullptr, false).is_discarded()) << "nlohmann disagrees: " << text;
  }
  EXPECT_FALSE(parse_json_text(std::string(600, '[') + std::string(600, ']')).has_value());
  EXPECT_TRUE(parse_json_text(std::string(100, '[') + std::string(100, ']')).has_value());
}

TEST(JsonText, ByteArraysCanBePackedAsBinary) {
  struct Case {
    const char* text;
    json expected;
  } cases[] = {
      {R"({"bytes":[0,1,255]})", {{"bytes", json::binary({0, 1, 255})}}},
      {R"([[7 , 8],[]])", json::array({json::binary({7, 8}), json::array()})},
      {"[0,256]", json::array({0u, 256u})},
      {"[1,-1]", json::array({1u, -1})},
      {"[1,2.0]", json::array({1u, 2.0})},
      {"[1,\"2\"]", json::array({1u, "2"})},
      {"[1,1e0]", json::array({1u, 1.0})},
  };
  for (const auto& c : cases) {
    auto got = parse_json_text(c.text, ByteArrays::as_binary);
    ASSERT_TRUE(got.has_value()) << c.text;
    EXPECT_EQ(*got, c.expected) << c.text;
  }
  EXPECT_FALSE(parse_json_text("[1,2", ByteArrays::as_binary).has_value());
  EXPECT_FALSE(parse_json_text("[1,,2]", ByteArrays::as_binary).has_value());
  EXPECT_FALSE(parse_json_text("[01]", ByteArrays::as_binary).has_value());
}

TEST(JsonText, RandomByteArraysMatch) {
  std::mt19937 rng(1542);
  for (int round = 0; round < 20; ++round) {
    std::string text = "{\"path\":\"x\",\"bytes\":[";
    int n = static_cast<int>(rng() % 500);
    for (int i = 0; i < n; ++i) {
      if (i) text += rng() % 4 ? "," : " , ";
      text += std::to_string(rng() % 300);
    }
    text += "]}";
    expect_same_as_nlohmann(text);
  }
}

}  // namespace
}  // namespace tessaline
