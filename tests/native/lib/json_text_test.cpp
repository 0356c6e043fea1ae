/*
 * Tests parse_json_text by holding its results against nlohmann's own parser. Fixed texts pin down
 * what is accepted, what is refused and when a byte array turns into a binary value. JsonTextFuzz
 * then builds random texts, and for each one the nlohmann result, measured by nesting_of and
 * rewritten by with_bytes_packed, says what the plain and the packed reading must give. same_kinds
 * does the strict comparison, because nlohmann's == treats 1, 1u and 1.0 as equal.
 */
#include "json_text.h"

#include <gtest/gtest.h>

#include <algorithm>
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
  // Equality alone lets a wrong number kind through. The dump tells 1 from 1.0 at any depth, while
  // type() also separates signed from unsigned, but for the outermost value only.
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
  // Valid JSON that nlohmann would accept; the reader refuses it for its depth alone, so it cannot
  // join the table above.
  EXPECT_FALSE(parse_json_text(std::string(600, '[') + std::string(600, ']')).has_value());
  EXPECT_TRUE(parse_json_text(std::string(100, '[') + std::string(100, ']')).has_value());
}

TEST(JsonText, ByteArraysCanBePackedAsBinary) {
  struct Case {
    const char* text;
    // One element outside 0 to 255, or one not written as an integer, keeps the whole array an
    // array: 256 misses by one, and 1e0 equals 1 but is a floating point number. An empty array
    // also stays as it is.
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
      // Values run from 0 to 299, so about one in seven is above 255.
      text += std::to_string(rng() % 300);
    }
    text += "]}";
    expect_same_as_nlohmann(text);
  }
}

// The reader against nlohmann's own parse on seeded random records and their mutations: the
// same texts accepted and refused (apart from nesting deeper than the reader's limit), and the
// same values, number kinds included; with byte arrays packed, the same values with every
// non-empty array of byte-sized unsigned integers packed.
class JsonTextFuzz {
 public:
  // Every choice draws from this one generator. Adding, removing or reordering a draw therefore
  // changes the later texts, and with them the outcome counts checked at the end of the fuzz test.
  explicit JsonTextFuzz(uint32_t seed) : rng_(seed) {}

  // A record as the page or a careless writer might send it: nested values, escapes, every
  // number form, byte arrays, repeated keys, and white space in between.
  std::string record() {
    std::string out;
    value(out, 0);
    return out;
  }

  // `text` with one to three random edits: a byte replaced, inserted or removed, a span
  // repeated, or the end cut off.
  std::string mutated(std::string text) {
    static const std::string kBytes = std::string("{}[]\",:\\/ 0123456789.eE+-tfnu\x01\x1f\x7f\x80\xbf\xc3\xed\xf4\xff", 40) +
                                      std::string(1, '\0');
    const int edits = 1 + static_cast<int>(rng_() % 3);
    for (int e = 0; e < edits; ++e) {
      // The position may equal the size, which suits inserting (it appends) and cutting (it keeps
      // everything). Replacing, removing and repeating need a byte at that position, so they check
      // first and may leave the text unchanged.
      const std::size_t at = text.empty() ? 0 : rng_() % (text.size() + 1);
      const char byte = kBytes[rng_() % kBytes.size()];
      switch (rng_() % 5) {
        case 0:
          if (at < text.size()) text[at] = byte;
          break;
        case 1:
          text.insert(at, 1, byte);
          break;
        case 2:
          if (at < text.size()) text.erase(at, 1);
          break;
        case 3:
          if (at < text.size()) text.insert(at, text.substr(at, 1 + rng_() % 8));
          break;
        default:
          text.resize(at);
      }
    }
    return text;
  }

  // Arrays and objects nested around the reader's limit of 512, on both sides of it.
  std::string deep() {
    const int depth = 500 + static_cast<int>(rng_() % 30);
    std::string open, close;
    for (int i = 0; i < depth; ++i) {
      if (rng_() % 2) {
        open += "[";
        // Closers go in front, so that the innermost container is closed first.
        close.insert(0, "]");
      } else {
        open += "{\"k\":";
        close.insert(0, "}");
      }
    }
    // A core of [] adds a level of its own, so the nesting runs from 500 to 530.
    return open + (rng_() % 2 ? "1" : "[]") + close;
  }

 private:
  void space(std::string& out) {
    static const char* kSpace[] = {"", "", "", " ", "\n", "\t", "\r\n  "};
    out += kSpace[rng_() % 7];
  }

  void value(std::string& out, int depth) {
    space(out);
    // Past depth 6 only picks 0 to 5 remain, which are scalars, so the recursion ends and a record
    // nests at most seven levels.
    const unsigned pick = rng_() % (depth > 6 ? 6 : 9);
    switch (pick) {
      case 0: out += "null"; break;
      case 1: out += rng_() % 2 ? "true" : "false"; break;
      case 2:
      case 3: number(out); break;
      case 4:
      case 5: string(out); break;
      case 6: bytes(out); break;
      case 7: array(out, depth); break;
      default: object(out, depth);
    }
    space(out);
  }

  void number(std::string& out) {
    // Besides the 64-bit edges this holds 1e400, which is too large for a double and makes
    // nlohmann refuse the text, so even an unmutated record can be invalid.
    static const char* kForms[] = {"0", "-0", "7", "255", "256", "-1", "1.5", "-2.5E-3", "1e3", "1E+2", "0.0",
                                   "9223372036854775807", "-9223372036854775808", "-9223372036854775809",
                                   "18446744073709551615", "18446744073709551616", "1e400", "-1e400", "1e-400",
                                   "123456789012345678901234567890", "0.1e1"};
    if (rng_() % 3 == 0) {
      out += kForms[rng_() % (sizeof kForms / sizeof *kForms)];
    } else {
      // The cast comes before the subtraction because the generator's result is unsigned and would
      // wrap below zero. The range is -20000 to 79999.
      out += std::to_string(static_cast<int64_t>(rng_() % 100000) - 20000);
    }
  }

  void string(std::string& out) {
    static const char* kPieces[] = {"a", "Pilot", " ", "caf\xC3\xA9", "\xE2\x80\x93", "\xF0\x9F\x8E\xAC", "\\\"",
                                    "\\\\", "\\/", "\\b\\f\\n\\r\\t", "\\u0000", "\\u00e9", "\\u20AC",
                                    "\\ud83c\\udfac", "\\uD800", "\\udc00", "\\u12", "\\x", "\xC3", "\xED\xA0\x80",
                                    "\x01", "\x7f"};
    out += '"';
    const int n = static_cast<int>(rng_() % 5);
    for (int i = 0; i < n; ++i) out += kPieces[rng_() % (sizeof kPieces / sizeof *kPieces)];
    out += '"';
  }

  void bytes(std::string& out) {
    out += '[';
    const int n = static_cast<int>(rng_() % 40);
    for (int i = 0; i < n; ++i) {
      if (i) out += rng_() % 4 ? "," : " , ";
      out += std::to_string(rng_() % 20 == 0 ? 256 + rng_() % 10 : rng_() % 256);
    }
    out += ']';
  }

  void array(std::string& out, int depth) {
    out += '[';
    const int n = static_cast<int>(rng_() % 5);
    for (int i = 0; i < n; ++i) {
      if (i) out += ',';
      value(out, depth + 1);
    }
    out += ']';
  }

  void object(std::string& out, int depth) {
    static const char* kKeys[] = {"path", "bytes", "contents", "a", "", "caf\xC3\xA9", "k\\u0000"};
    out += '{';
    const int n = static_cast<int>(rng_() % 5);
    for (int i = 0; i < n; ++i) {
      if (i) out += ',';
      space(out);
      out += std::string("\"") + kKeys[rng_() % (sizeof kKeys / sizeof *kKeys)] + "\"";
      space(out);
      out += ':';
      value(out, depth + 1);
    }
    out += '}';
  }

  std::mt19937 rng_;
};

std::size_t nesting_of(const json& v) {
  // A scalar counts 0 and an empty container 1, so [[1]] gives 2.
  if (!v.is_array() && !v.is_object()) return 0;
  std::size_t deepest = 0;
  for (const auto& item : v) deepest = std::max(deepest, nesting_of(item));
  return deepest + 1;
}

// Equal values whose every number has the same kind (signed, unsigned or floating point).
bool same_kinds(const json& a, const json& b) {
  if (a.type() != b.type() || a.size() != b.size()) return false;
  if (a.is_object()) {
    // Both objects hold their keys in the same sorted order, so they can be walked side by side;
    // the equal sizes checked above keep ib in range.
    for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib)
      if (ia.key() != ib.key() || !same_kinds(*ia, *ib)) return false;
    return true;
  }
  if (a.is_array()) {
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!same_kinds(a[i], b[i])) return false;
    return true;
  }
  return a == b;
}

json with_bytes_packed(const json& v) {
  if (v.is_object()) {
    json out = json::object();
    for (const auto& [key, item] : v.items()) out[key] = with_bytes_packed(item);
    return out;
  }
  if (!v.is_array()) return v;
  // An empty array starts as false, since the reader leaves [] an array.
  bool bytes_only = !v.empty();
  // The kind is tested before get, which would throw on a string and would turn 1.5 into 1.
  for (const auto& item : v) bytes_only = bytes_only && item.is_number_unsigned() && item.get<uint64_t>() <= 255;
  if (bytes_only) return json::binary(v.get<std::vector<uint8_t>>());
  json out = json::array();
  // A mixed array may still hold packable ones: [[1,2],3] becomes an array of a binary value and
  // 3.
  for (const auto& item : v) out.push_back(with_bytes_packed(item));
  return out;
}

TEST(JsonText, AgreesWithNlohmannOnRandomAndMutatedRecords) {
  JsonTextFuzz fuzz(20261216);
  int accepted = 0, refused = 0, too_deep = 0;
  for (int round = 0; round < 12000; ++round) {
    std::string text;
    switch (round % 4) {
      case 0: text = fuzz.record(); break;
      case 1:
      case 2: text = fuzz.mutated(fuzz.record()); break;
      default: text = round % 40 == 3 ? fuzz.mutated(fuzz.deep()) : fuzz.mutated(fuzz.record());
    }
    // Such a round has already built a text in the default case, since 7 % 4 is 3; that text is
    // dropped, but its draws are spent.
    if (round % 40 == 7) text = fuzz.deep();
    const json reference = json::parse(text, nullptr, false);
    // nlohmann has no depth limit, so the reader's own is added here; 512 levels must pass and 513
    // must not.
    const bool should_accept = !reference.is_discarded() && nesting_of(reference) <= 512;
    const auto plain = parse_json_text(text);
    const auto packed = parse_json_text(text, ByteArrays::as_binary);
    ASSERT_EQ(plain.has_value(), should_accept) << ::testing::PrintToString(text);
    ASSERT_EQ(packed.has_value(), should_accept) << ::testing::PrintToString(text);
    if (!should_accept) {
      ++(reference.is_discarded() ? refused : too_deep);
      continue;
    }
    ++accepted;
    ASSERT_TRUE(same_kinds(*plain, reference)) << ::testing::PrintToString(text);
    // The dump adds what == misses, such as -0.0 against 0.0.
    ASSERT_EQ(plain->dump(), reference.dump()) << ::testing::PrintToString(text);
    ASSERT_TRUE(same_kinds(*packed, with_bytes_packed(reference))) << ::testing::PrintToString(text);
  }
  // The generator reaches every outcome, not just the easy one.
  EXPECT_GT(accepted, 3000);
  EXPECT_GT(refused, 3000);
  // The 300 rounds with unmutated deep text should pass the limit in a bit more than half the
  // cases, so 50 leaves ample room.
  EXPECT_GT(too_deep, 50);
}

}  // namespace
}  // namespace tessaline
