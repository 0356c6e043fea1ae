/*
 * Checks how a crash is turned into text and written out. The first tests build a record from a
 * message, source location, thread label and stack entries, and compare it with the whole expected
 * string, so each newline and space of the layout counts. Stack entries are also written one at a
 * time into a StringSink, to test numbering and path shortening apart from the record. The last
 * tests cover the record's file name, its clock conversion and the FdSink, which buffers output
 * for a file descriptor.
 */
#include "crash_record.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "../lib/temp_folder.h"

namespace tessaline::telemetry {
namespace {

const std::vector<StackEntry> kTwoFrames = {
    {"tessaline::crash_hook(std::string_view)", "/work/app/src/telemetry/crash_hook.cpp", 88, 0},
    {"", "", 0, 0},
};

TEST(CrashRecord, LaysOutMessageLocationThreadAndStack) {
  // The thread labels carry a rule too: a name wins even on the main thread ("worker", true), and
  // without one the flag decides between "main" and "unnamed".
  struct Case {
    const char* label;
    std::optional<std::string_view> message;
    std::string_view thread;
    std::string text;
  };
  const std::string stack =
      "   0: tessaline::crash_hook(std::string_view)\n"
      "             at ./src/telemetry/crash_hook.cpp:88\n"
      "   1: <unknown>\n";
  // An empty message still takes up its line, while a missing one is replaced by "panic". The two
  // must stay distinct.
  const std::vector<Case> cases = {
      {"one line on main", "boom", thread_label("", true), "boom\nsrc/a.cpp:12:5\nthread main\n" + stack},
      {"empty message", "", thread_label("", false), "\nsrc/a.cpp:12:5\nthread unnamed\n" + stack},
      {"two lines", "first\nsecond", thread_label("loader", false),
       "first\nsecond\nsrc/a.cpp:12:5\nthread loader\n" + stack},
      {"no text", std::nullopt, thread_label("worker", true), "panic\nsrc/a.cpp:12:5\nthread worker\n" + stack},
  };
  for (const auto& c : cases)
    EXPECT_EQ(format_crash_record(c.message, {"src/a.cpp", 12, 5}, c.thread, kTwoFrames, "/work/app"), c.text)
        << c.label;
}

// An empty location prints as "<unknown>", and column 0 is dropped, giving "f.cpp:3". The fallback
// text ends without a newline, unlike a printed stack.
TEST(CrashRecord, WithoutFramesTheStackReadsUnsupportedBacktrace) {
  EXPECT_EQ(format_crash_record("m", {}, "main", {}, "/"), "m\n<unknown>\nthread main\nunsupported backtrace");
  EXPECT_EQ(format_crash_record("m", {"f.cpp", 3, 0}, "main", {}, "/"), "m\nf.cpp:3\nthread main\nunsupported backtrace");
}

TEST(CrashRecord, StackEntriesNumberRightAlignedAndShortenOnlyPathsBelowTheCurrentFolder) {
  struct Case {
    size_t index;
    StackEntry entry;
    std::string cwd;
    std::string text;
  };
  // The index is padded to four columns and simply grows beyond that, as 10000 shows. Shortening
  // needs a whole folder match: "/wx/a.cpp" is not below "/w", and "/w" itself stays as it is. A
  // trailing slash on the current folder makes no difference.
  const std::vector<Case> cases = {
      {0, {"f()", "/w/src/a.cpp", 7, 3}, "/w", "   0: f()\n             at ./src/a.cpp:7:3\n"},
      {42, {"g", "/w/src/a.cpp", 7, 0}, "/w/", "  42: g\n             at ./src/a.cpp:7\n"},
      {9999, {"h", "/wx/a.cpp", 1, 0}, "/w", "9999: h\n             at /wx/a.cpp:1\n"},
      {10000, {"h", "/usr/include/c++/12/bits/stl_vector.h", 1123, 0}, "/w",
       "10000: h\n             at /usr/include/c++/12/bits/stl_vector.h:1123\n"},
      {5, {"", "/w/a.cpp", 2, 0}, "/w", "   5: <unknown>\n             at ./a.cpp:2\n"},
      {6, {"k", "", 0, 0}, "/w", "   6: k\n"},
      {7, {"k", "/w", 1, 0}, "/w", "   7: k\n             at /w:1\n"},
  };
  for (const auto& c : cases) {
    StringSink sink;
    write_stack_entry(sink, c.index, c.entry, c.cwd);
    EXPECT_EQ(sink.text, c.text) << c.index;
  }
}

TEST(CrashRecord, EveryPartIsMadeValidUtf8) {
  const std::vector<StackEntry> stack = {{"bad\xC0\xAF", "/src/\xFF.cpp", 1, 0}};
  // Each invalid byte becomes its own U+FFFD: the encoded surrogate ED A0 80 gives three, and the
  // cut-off E2 82 gives two.
  const std::string text = format_crash_record("caf\xE9 \xED\xA0\x80 ok \xE2\x82", {"/src/\xFE.cpp", 2, 0},
                                               "t\xF8", stack, "/elsewhere");
  EXPECT_EQ(text,
            "caf\xEF\xBF\xBD \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD ok \xEF\xBF\xBD\xEF\xBF\xBD\n"
            "/src/\xEF\xBF\xBD.cpp:2\n"
            "thread t\xEF\xBF\xBD\n"
            "   0: bad\xEF\xBF\xBD\xEF\xBF\xBD\n"
            "             at /src/\xEF\xBF\xBD.cpp:1\n");
  // Valid multi-byte text passes unchanged.
  EXPECT_EQ(format_crash_record("\xF0\x9F\x8E\xAC caf\xC3\xA9", {}, "main", {}, "/").substr(0, 11),
            "\xF0\x9F\x8E\xAC caf\xC3\xA9\n");
}

TEST(CrashRecordName, IsUnixMillisecondsThenTheSequenceFilledToSixDigits) {
  const std::vector<std::tuple<uint64_t, uint64_t, std::string>> cases = {
      {1700000000123, 0, "1700000000123-000000-panic.json"},
      {1700000000123, 11, "1700000000123-000011-panic.json"},
      {0, 999999, "0-999999-panic.json"},
      {5, 1000000, "5-1000000-panic.json"},
      {UINT64_MAX, UINT64_MAX, "18446744073709551615-18446744073709551615-panic.json"},
  };
  // Six digits is a minimum width, so 1000000 keeps all seven and the largest values are not cut.
  for (const auto& [ms, seq, name] : cases) EXPECT_EQ(crash_record_name(ms, seq), name);
  EXPECT_EQ(unix_ms_of(1700000000, 999999999), 1700000000999u);  // rounded down
  EXPECT_EQ(unix_ms_of(-1, 500000000), 0u);                       // before 1970
}

TEST(FdSink, WritesEverythingThroughItsBufferAndReportsAFailedWrite) {
  tessaline::testing::TempFolder tmp;
  const std::string path = tmp / "out";
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  std::string expected;
  {
    // The sink must be flushed before the descriptor is closed and the file is read back. The 300
    // short lines come to 2590 bytes, then one piece exceeds the buffer, so both ways of appending
    // must keep their order.
    FdSink sink(fd);
    for (int i = 0; i < 300; ++i) {
      const std::string piece = "line " + std::to_string(i) + "\n";
      sink.append(piece);
      expected += piece;
    }
    const std::string big(10000, 'x');  // larger than the buffer
    sink.append(big);
    expected += big;
    EXPECT_TRUE(sink.flush());
  }
  ::close(fd);
  EXPECT_EQ(tessaline::testing::read_file(path), expected);

  // The failure shows up in the result of flush. Nothing may leave a new descriptor open between
  // the close and this point, since it could get the same number and the write would then succeed.
  FdSink closed(fd);  // closed above
  closed.append("x");
  EXPECT_FALSE(closed.flush());
}

}  // namespace
}  // namespace tessaline::telemetry
