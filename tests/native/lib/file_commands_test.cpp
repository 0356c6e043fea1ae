#include "file_commands.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "fault_env.h"
#include "temp_folder.h"

namespace tessaline {
namespace {

using testing::FaultEnv;
using testing::InFolder;
using testing::names_in;
using testing::read_file;
using testing::as_bytes;
using testing::TempFolder;
using testing::write_file;

std::string sibling_of(const std::string& folder, const std::string& name) {
  return folder + "/." + name + ".tessaline-tmp";
}

TEST(TemporarySibling, IsNamedAfterTheTargetInItsFolder) {
  struct Case {
    std::string path, sibling;
  } cases[] = {
      {"Pilot.fountain", ".Pilot.fountain.tessaline-tmp"},
      {"dir/Pilot.fountain", "dir/.Pilot.fountain.tessaline-tmp"},
      {"/x", "/.x.tessaline-tmp"},
      {"a//b", "a/.b.tessaline-tmp"},
      {"a/./b", "a/.b.tessaline-tmp"},
      {"./x", "./.x.tessaline-tmp"},
      {"a/b/.", "a/.b.tessaline-tmp"},
      {"a/b/", "a/.b.tessaline-tmp"},
  };
  for (const auto& c : cases) {
    auto got = temporary_sibling(c.path);
    ASSERT_TRUE(got.ok()) << c.path << ": " << got.error();
    EXPECT_EQ(got.value(), c.sibling) << c.path;
  }
}

TEST(WriteAtomic, RefusesPathsThatNameNoFileBeforeCreatingAnything) {
  struct Case {
    std::string path, error;
  } cases[] = {
      {"", " has no parent directory"},
      {"/", "/ has no parent directory"},
      {"a/..", "a/.. names no file"},
      {"..", ".. names no file"},
      {".", ". names no file"},
  };
  TempFolder dir;
  InFolder here(dir.path);
  for (const auto& c : cases) {
    FaultEnv env;
    EXPECT_EQ(write_atomic(env, c.path, as_bytes("x")), c.error) << c.path;
    EXPECT_TRUE(env.opened.empty()) << c.path;
  }
  EXPECT_TRUE(names_in(dir.path).empty());
}

TEST(WriteAtomic, ReplacesTheTargetAndLeavesNoSibling) {
  TempFolder dir;
  const std::string target = dir / "Pilot.fountain";
  FaultEnv env;
  ASSERT_EQ(write_atomic(env, target, as_bytes("INT. HOUSE - DAY\n")), std::nullopt);
  ASSERT_EQ(write_atomic(env, target, as_bytes("EXT. YARD - NIGHT\n")), std::nullopt);
  EXPECT_EQ(read_file(target), "EXT. YARD - NIGHT\n");
  EXPECT_EQ(names_in(dir.path), std::vector<std::string>{"Pilot.fountain"});
  // The rename is made durable by flushing the folder after it, each time.
  EXPECT_EQ(env.synced_folders, (std::vector<std::string>{dir.path, dir.path}));

  ASSERT_EQ(write_atomic(env, target, {}), std::nullopt);
  EXPECT_EQ(read_file(target), "");
}

TEST(WriteAtomic, BareNameAndDotEndingPathsUseTheWorkingFolder) {
  TempFolder dir;
  InFolder here(dir.path);
  FaultEnv env;
  ASSERT_EQ(write_atomic(env, "notes.txt", as_bytes("hi")), std::nullopt);
  EXPECT_EQ(read_file(dir / "notes.txt"), "hi");
  EXPECT_EQ(env.synced_folders, std::vector<std::string>{"."});

  // "a/b/." is written beside "a/b" but the rename onto "a/b/." itself cannot succeed.
  std::filesystem::create_directories(dir / "a/b");
  auto error = write_atomic(env, "a/b/.", as_bytes("x"));
  ASSERT_TRUE(error.has_value());
  EXPECT_TRUE(error->starts_with("save a/b/.: ")) << *error;
  EXPECT_EQ(names_in(dir / "a"), std::vector<std::string>{"b"});
}

TEST(WriteAtomic, KeepsThePermissionBitsOfTheReplacedFile) {
  TempFolder dir;
  const std::string target = dir / "private.fountain";
  write_file(target, "old");
  ::chmod(target.c_str(), 0640);
  ASSERT_EQ(write_atomic(Env::posix(), target, as_bytes("new")), std::nullopt);
  EXPECT_EQ(testing::mode_of(target), 0640u);
  EXPECT_EQ(read_file(target), "new");
}

TEST(WriteAtomic, NeverWritesThroughSomethingPlantedAtTheSiblingsName) {
  TempFolder dir;
  const std::string victim = dir / "victim";
  write_file(victim, "keep me");
  const std::string target = dir / "Pilot.fountain";
  ASSERT_EQ(::symlink(victim.c_str(), sibling_of(dir.path, "Pilot.fountain").c_str()), 0);
  ASSERT_EQ(write_atomic(Env::posix(), target, as_bytes("script")), std::nullopt);
  EXPECT_EQ(read_file(victim), "keep me");
  EXPECT_EQ(read_file(target), "script");
  EXPECT_EQ(names_in(dir.path), (std::vector<std::string>{"Pilot.fountain", "victim"}));

  // An ordinary left-over sibling from an earlier failed write is simply replaced.
  write_file(sibling_of(dir.path, "Pilot.fountain"), "left over from before, longer than the new text");
  ASSERT_EQ(write_atomic(Env::posix(), target, as_bytes("v2")), std::nullopt);
  EXPECT_EQ(read_file(target), "v2");
}

TEST(WriteAtomic, MissingFolderFailsNamingTheSibling) {
  TempFolder dir;
  const std::string target = dir / "missing/Pilot.fountain";
  EXPECT_EQ(write_atomic(Env::posix(), target, as_bytes("x")),
            "create " + sibling_of(dir / "missing", "Pilot.fountain") + ": No such file or directory (os error 2)");
}

TEST(WriteAtomic, AFolderRefusingNewFilesWritesInPlaceOnlyInASandbox) {
  struct Case {
    const char* name;
    bool sandboxed;
    int refusal;
    bool written_in_place;
  } cases[] = {
      {"plain, access denied", false, EACCES, false},
      {"sandbox, access denied", true, EACCES, true},
      {"sandbox, operation not permitted", true, EPERM, true},
      {"sandbox, read-only file system", true, EROFS, false},
  };
  for (const auto& c : cases) {
    TempFolder dir;
    const std::string target = dir / "Pilot.fountain";
    write_file(target, "old");
    FaultEnv env;
    env.open_fault = testing::refuse_siblings(c.refusal);
    if (c.sandboxed) env.vars["APP_SANDBOX_CONTAINER_ID"] = "";
    auto error = write_atomic(env, target, as_bytes("new"));
    if (c.written_in_place) {
      EXPECT_EQ(error, std::nullopt) << c.name;
      EXPECT_EQ(read_file(target), "new") << c.name;
    } else {
      EXPECT_EQ(error, "create " + sibling_of(dir.path, "Pilot.fountain") + ": " + os_error_text(c.refusal)) << c.name;
      EXPECT_EQ(read_file(target), "old") << c.name;
    }
    EXPECT_EQ(names_in(dir.path), std::vector<std::string>{"Pilot.fountain"}) << c.name;
  }
}

TEST(WriteAtomic, InPlaceWriteFailureNamesTheTarget) {
  TempFolder dir;
  const std::string target = dir / "Pilot.fountain";
  FaultEnv env;
  env.vars["APP_SANDBOX_CONTAINER_ID"] = "box";
  env.open_fault = [](const std::string&, int) { return EACCES; };
  EXPECT_EQ(write_atomic(env, target, as_bytes("x")), "save " + target + ": Permission denied (os error 13)");
}

TEST(WriteAtomic, WriteAndFlushFailuresLeaveTheSiblingAndTheTargetUntouched) {
  struct Case {
    const char* name;
    std::function<int(std::size_t, std::size_t&)> write_fault;
    int fsync_error;
    std::string error_tail;  // after "{verb} {sibling}: "
    std::string verb;
  } cases[] = {
      {"write error", [](std::size_t, std::size_t& w) { w = 0; return EIO; }, 0, os_error_text(EIO), "write"},
      {"write makes no progress", [](std::size_t, std::size_t& w) { w = 0; return 0; }, 0,
       "failed to write whole buffer", "write"},
      {"disk full midway",
       [calls = 0](std::size_t n, std::size_t& w) mutable {
         w = ++calls == 1 ? n / 2 : 0;
         return calls == 1 ? 0 : ENOSPC;
       },
       0, os_error_text(ENOSPC), "write"},
      {"flush error", nullptr, EIO, os_error_text(EIO), "flush"},
  };
  for (const auto& c : cases) {
    TempFolder dir;
    const std::string target = dir / "Pilot.fountain";
    write_file(target, "old");
    FaultEnv env;
    env.write_fault = c.write_fault;
    env.fsync_file_error = c.fsync_error;
    EXPECT_EQ(write_atomic(env, target, as_bytes("new content")),
              c.verb + " " + sibling_of(dir.path, "Pilot.fountain") + ": " + c.error_tail)
        << c.name;
    EXPECT_EQ(read_file(target), "old") << c.name;
    EXPECT_EQ(names_in(dir.path), (std::vector<std::string>{".Pilot.fountain.tessaline-tmp", "Pilot.fountain"}))
        << c.name;
  }
}

TEST(WriteAtomic, InterruptedAndShortWritesAreCarriedOn) {
  TempFolder dir;
  const std::string target = dir / "Pilot.fountain";
  FaultEnv env;
  int calls = 0;
  env.write_fault = [&calls](std::size_t, std::size_t& w) {
    w = 1;
    return ++calls % 2 ? EINTR : 0;  // every other call is interrupted, the rest write one byte
  };
  ASSERT_EQ(write_atomic(env, target, as_bytes("FADE IN:")), std::nullopt);
  EXPECT_EQ(read_file(target), "FADE IN:");
}

TEST(WriteAtomic, FailedRenameRemovesTheSibling) {
  TempFolder dir;
  {
    // Onto a folder: the system refuses to replace it with a file.
    std::filesystem::create_directory(dir / "Drafts");
    std::filesystem::create_directory(dir / "Drafts/inside");
    EXPECT_EQ(write_atomic(Env::posix(), dir / "Drafts", as_bytes("x")),
              "save " + (dir / "Drafts") + ": Is a directory (os error 21)");
    EXPECT_EQ(names_in(dir.path), std::vector<std::string>{"Drafts"});
  }
  {
    FaultEnv env;
    env.rename_error = EXDEV;
    const std::string target = dir / "Pilot.fountain";
    EXPECT_EQ(write_atomic(env, target, as_bytes("x")), "save " + target + ": " + os_error_text(EXDEV));
    EXPECT_EQ(names_in(dir.path), std::vector<std::string>{"Drafts"});
  }
}

TEST(ReadFile, AnswersTheWholeContentUnchanged) {
  TempFolder dir;
  const std::string bom = "\xEF\xBB\xBFTitle: Pilot\r\n";
  write_file(dir / "bom.fountain", bom);
  auto text = read_text_file(Env::posix(), dir / "bom.fountain");
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(text.value(), bom);

  std::string binary("%PDF\0\xFF\x01", 7);
  binary += std::string(300000, 'x');  // past one read chunk
  write_file(dir / "doc.pdf", binary);
  ::symlink((dir / "doc.pdf").c_str(), (dir / "link.pdf").c_str());
  for (const char* name : {"doc.pdf", "link.pdf"}) {
    auto bytes = read_binary_file(Env::posix(), dir / name);
    ASSERT_TRUE(bytes.ok()) << name;
    EXPECT_EQ(std::string(bytes.value().begin(), bytes.value().end()), binary) << name;
  }
}

TEST(ReadFile, FailuresNameThePathAsGiven) {
  TempFolder dir;
  InFolder here(dir.path);
  write_file("latin1.txt", "caf\xE9");
  std::filesystem::create_directory("Drafts");
  ASSERT_EQ(::mkfifo("pipe", 0600), 0);
  struct Case {
    std::string path, error;
  } cases[] = {
      {"latin1.txt", "read latin1.txt: stream did not contain valid UTF-8"},
      {"missing.fountain", "read missing.fountain: No such file or directory (os error 2)"},
      {"Drafts", "read Drafts: Is a directory (os error 21)"},
      // A FIFO would block the window until someone writes to it; it is refused unopened.
      {"pipe", "read pipe: Invalid argument (os error 22)"},
      {"", "read : No such file or directory (os error 2)"},
  };
  for (const auto& c : cases) {
    auto text = read_text_file(Env::posix(), c.path);
    EXPECT_FALSE(text.ok()) << c.path;
    EXPECT_EQ(text.error(), c.error) << c.path;
  }
  auto bytes = read_binary_file(Env::posix(), "latin1.txt");
  ASSERT_TRUE(bytes.ok());
  EXPECT_EQ(bytes.value().back(), 0xE9);
}

TEST(IsRegularFile, OnlyExistingFilesAfterFollowingLinks) {
  TempFolder dir;
  write_file(dir / "file", "x");
  std::filesystem::create_directory(dir / "folder");
  ::mkfifo((dir / "pipe").c_str(), 0600);
  ::symlink((dir / "file").c_str(), (dir / "link-to-file").c_str());
  ::symlink((dir / "folder").c_str(), (dir / "link-to-folder").c_str());
  ::symlink((dir / "gone").c_str(), (dir / "dangling").c_str());
  struct Case {
    std::string path;
    bool expected;
  } cases[] = {
      {dir / "file", true},    {dir / "link-to-file", true}, {dir / "folder", false},
      {dir / "link-to-folder", false}, {dir / "pipe", false}, {dir / "dangling", false},
      {dir / "missing", false}, {"", false},                {"/dev/null", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_regular_file(Env::posix(), c.path), c.expected) << c.path;
}

TEST(IsValidUtf8, RejectsEveryMalformedSequence) {
  struct Case {
    std::string bytes;
    bool valid;
  } cases[] = {
      {"plain ASCII that is longer than eight bytes", true},
      {"caf\xC3\xA9 \xE2\x80\x93 \xF0\x9F\x8E\xAC", true},
      {"\xC0\x80", false},          // overlong NUL
      {"\xE0\x80\xAF", false},      // overlong "/"
      {"\xED\xA0\x80", false},      // surrogate
      {"\xF4\x90\x80\x80", false},  // past U+10FFFF
      {"abc\xE2\x80", false},       // cut short
      {"\x80", false},              // lone continuation byte
      {"\xE9t\xE9", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << ::testing::PrintToString(c.bytes);
}

}  // namespace
}  // namespace tessaline
