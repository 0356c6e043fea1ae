#include "utf8_text.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <random>

namespace tessaline {
namespace {

// Seeded random byte strings built from the shapes UTF-8 checkers get wrong: ASCII runs of any
// length (so a bad byte falls at every place of an eight-byte block), the edges of each lead
// byte's range of second bytes, cut-short sequences, surrogates, overlong forms and bytes that
// never occur. NUL is left out, since GLib, the reference here, stops at it.
std::string random_bytes(std::mt19937& rng) {
  static const char* kPieces[] = {
      "a",        "Pilot ",           "INT. KITCHEN - NIGHT\n", "\xC3\xA9",         "\xE2\x80\x93",
      "\xF0\x9F\x8E\xAC",             "\xF4\x8F\xBF\xBF",       "\xEF\xBF\xBF",     "\xE0\xA0\x80",
      "\xED\x9F\xBF",                 "\xEE\x80\x80",           "\xC2\x80",         "\xDF\xBF",
      "\xC0\x80", "\xC1\xBF",         "\xE0\x9F\xBF",           "\xED\xA0\x80",     "\xF0\x8F\xBF\xBF",
      "\xF4\x90\x80\x80",             "\xF5\x80\x80\x80",       "\xFF",             "\x80",
      "\xBF",     "\xE2\x80",         "\xF0\x9F\x8E",           "\xF0\x9F",         "\xC3",
      "\xE2",     "\xF0",
  };
  std::string out;
  const int n = static_cast<int>(rng() % 12);
  for (int i = 0; i < n; ++i) {
    if (rng() % 4 == 0) out.append(rng() % 20, 'x');
    out += kPieces[rng() % (sizeof kPieces / sizeof *kPieces)];
  }
  return out;
}

TEST(Utf8Text, AgreesWithGlibOnRandomBytes) {
  std::mt19937 rng(1542);
  for (int round = 0; round < 20000; ++round) {
    const std::string s = random_bytes(rng);
    const bool valid = g_utf8_validate_len(s.data(), s.size(), nullptr);
    ASSERT_EQ(is_valid_utf8(s), valid) << ::testing::PrintToString(s);

    // One U+FFFD per ill-formed byte is exactly what GLib's repair gives.
    gchar* repaired = g_utf8_make_valid(s.data(), static_cast<gssize>(s.size()));
    ASSERT_EQ(to_valid_utf8(s, Replacement::per_byte), repaired) << ::testing::PrintToString(s);
    g_free(repaired);

    // One per maximal ill-formed part: valid, unchanged when it was valid, and never more marks
    // than one per byte.
    const std::string per_part = to_valid_utf8(s);
    ASSERT_TRUE(is_valid_utf8(per_part)) << ::testing::PrintToString(s);
    if (valid) ASSERT_EQ(per_part, s);
    ASSERT_LE(per_part.size(), to_valid_utf8(s, Replacement::per_byte).size()) << ::testing::PrintToString(s);
  }
}

TEST(Utf8Text, NulIsACharacterAndEachPartIsReadWhole) {
  EXPECT_TRUE(is_valid_utf8(std::string("a\0b\0", 4)));
  struct Case {
    std::string bytes;
    int32_t code_point;
    std::size_t length;
  } cases[] = {
      {std::string("\0", 1), 0, 1},
      {"\xF0\x9F\x8E\xAC!", 0x1F3AC, 4},
      {"\xF0\x9F\x8E!", -1, 3},  // a well-formed start cut short is one part
      {"\xE0\x80\x80", -1, 1},   // an overlong start is not
      {"\xED\xA0\x80", -1, 1},   // nor a surrogate's
      {"\xF4\x90\x80\x80", -1, 1},
      {"\x80", -1, 1},
      {"", -1, 1},
  };
  for (const auto& c : cases) {
    std::size_t length = 0;
    EXPECT_EQ(decode_utf8(c.bytes, length), c.code_point) << ::testing::PrintToString(c.bytes);
    EXPECT_EQ(length, c.length) << ::testing::PrintToString(c.bytes);
  }
}

}  // namespace
}  // namespace tessaline
