/*
 * Checks atomic saving, whole-file reading, the regular-file test and UTF-8 validation against
 * real temporary folders. A save goes through write_atomic, which fills a sibling file next to the
 * target, flushes it, renames it over the target and then flushes the folder. Tests watch or break
 * single steps by passing an Env that records calls or answers an errno in their place. Errors are
 * mostly compared as whole strings, with the sibling's random part masked where it appears. Tests
 * with relative paths first enter the temporary folder, so their files land there.
 */
#include "file_commands.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>

#include "fault_env.h"
#include "temp_folder.h"

namespace tessaline {
namespace {

using testing::FaultEnv;
using testing::InFolder;
using testing::names_in;
using testing::mode_of;
using testing::read_file;
using testing::as_bytes;
using testing::TempFolder;
using testing::write_file;

// The fixed sibling name of earlier versions; a left-over of one is still ours.
std::string legacy_sibling_of(const std::string& folder, const std::string& name) {
  return folder + "/." + name + ".tessaline-tmp";
}

// The error a failed save gives, with the sibling's random part replaced by "XXXXXX".
std::string with_random_part_masked(std::string error, const std::string& name) {
  // The stem ends with the dot before the random part, so the six characters right after it are
  // masked: `.Pilot.fountain.a1B2c3.tessaline-tmp` becomes `.Pilot.fountain.XXXXXX.tessaline-tmp`.
  // An error that does not hold the stem comes back unchanged.
  const std::string stem = sibling_stem_of(name);
  if (auto at = error.find(stem); at != std::string::npos) error.replace(at + stem.size(), 6, "XXXXXX");
  return error;
}

// Opens and modes as the save made them, and the mode each new file had when the first byte
// was written to it.
struct WatchingEnv : FaultEnv {
  std::vector<std::pair<std::string, mode_t>> created;  // path, mode asked for
  std::vector<mode_t> mode_at_first_write;
  // Created files that have had no write yet, by descriptor. write() drops the entry, so a file is
  // sampled once however many writes it takes.
  std::map<int, std::string> paths;
  int open(const std::string& path, int flags, mode_t mode, int& fd) override {
    int err = FaultEnv::open(path, flags, mode, fd);
    // Failed tries and opens without O_CREAT, such as those of folders, are left out, so the
    // length of `created` is the number of files the save really made.
    if (err == 0 && (flags & O_CREAT)) {
      created.emplace_back(path, mode);
      paths[fd] = path;
    }
    return err;
  }
  int write(int fd, const void* buf, std::size_t n, std::size_t& wrote) override {
    if (auto it = paths.find(fd); it != paths.end()) {
      // Taken before the bytes are passed on; a change of mode made between open and the first
      // write is therefore already seen here.
      mode_at_first_write.push_back(testing::mode_of(it->second));
      paths.erase(it);
    }
    return FaultEnv::write(fd, buf, n, wrote);
  }
};

TEST(TemporarySibling, NamesAreShortUniqueAndRecognisedAsOurs) {
  // A stem is a dot, at most 32 bytes of the name and another dot, so 250 letters shrink to 32 and
  // the sibling's name stays short.
  struct Case {
    std::string name, stem;
  } cases[] = {
      {"Pilot.fountain", ".Pilot.fountain."},
      {std::string(250, 'a'), "." + std::string(32, 'a') + "."},
      // Cut at a character boundary: the 32nd byte is inside "é".
      {std::string(31, 'a') + "\xC3\xA9" + "tail", "." + std::string(31, 'a') + "."},
  };
  for (const auto& c : cases) EXPECT_EQ(sibling_stem_of(c.name), c.stem) << c.name;

  // After the stem come exactly six characters and then the suffix, with nothing behind it: five
  // characters, a hyphen among the six or a trailing `x` makes the name someone else's.
  struct Recognised {
    std::string candidate;
    bool ours;
  } names[] = {
      {".Pilot.fountain.a1B2c3.tessaline-tmp", true},
      {".Pilot.fountain.tessaline-tmp", true},  // the name earlier versions used
      {".Pilot.fountain.a1B2c.tessaline-tmp", false},
      {".Pilot.fountain.a1B-c3.tessaline-tmp", false},
      {".Pilot.fountain.a1B2c3.tessaline-tmpx", false},
      {".Other.fountain.a1B2c3.tessaline-tmp", false},
      {"Pilot.fountain", false},
  };
  for (const auto& n : names) EXPECT_EQ(is_temporary_sibling_of("Pilot.fountain", n.candidate), n.ours) << n.candidate;
}

TEST(WriteAtomic, WritesBesideTheTargetWhateverThePathsShape) {
  struct Case {
    std::string path, written;
  } cases[] = {
      {"Pilot.fountain", "Pilot.fountain"}, {"dir/Pilot.fountain", "dir/Pilot.fountain"},
      {"dir//b", "dir/b"},                  {"dir/./c", "dir/c"},
      {"./x", "x"},
  };
  TempFolder dir;
  InFolder here(dir.path);
  std::filesystem::create_directory("dir");
  for (const auto& c : cases) {
    WatchingEnv env;
    // The path as given is also the content, so reading the plain spelling afterwards shows that
    // both name the same file.
    ASSERT_EQ(write_atomic(env, c.path, as_bytes(c.path)), std::nullopt) << c.path;
    EXPECT_EQ(read_file(c.written), c.path);
    ASSERT_EQ(env.created.size(), 1u) << c.path;
    // A bare name has an empty parent path, which equivalent() could not look up, so it is turned
    // into `.`.
    auto folder_of = [](const std::string& p) {
      const std::string folder = std::filesystem::path(p).parent_path();
      return folder.empty() ? std::string(".") : folder;
    };
    // Compares the folders themselves and not their spelling, so `dir/.` and `dir` would count as
    // the same place.
    EXPECT_TRUE(std::filesystem::equivalent(folder_of(env.created[0].first), folder_of(c.written))) << c.path;
  }
}

TEST(WriteAtomic, RefusesPathsThatNameNoFileBeforeCreatingAnything) {
  // No folder `a` exists here, so `a/..` is refused for its spelling and not for what is on the
  // disk.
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
    // FaultEnv notes a path before it tries to open it, so an empty list means that not even a
    // failing attempt was made.
    EXPECT_TRUE(env.opened.empty()) << c.path;
  }
  EXPECT_TRUE(names_in(dir.path).empty());
}

TEST(WriteAtomic, ReplacesTheTargetAndLeavesNoSibling) {
  TempFolder dir;
  const std::string target = dir / "Pilot.fountain";
  FaultEnv env;
  ASSERT_EQ(write_atomic(env, target, as_bytes("INT. HOUSE - DAY\n")), std::nullopt);
  // The same Env serves both saves, which is why the list of flushed folders below holds two
  // entries.
  ASSERT_EQ(write_atomic(env, target, as_bytes("EXT. YARD - NIGHT\n")), std::nullopt);
  EXPECT_EQ(read_file(target), "EXT. YARD - NIGHT\n");
  EXPECT_EQ(names_in(dir.path), std::vector<std::string>{"Pilot.fountain"});
  // The rename is made durable by flushing the folder after it, each time.
  EXPECT_EQ(env.synced_folders, (std::vector<std::string>{dir.path, dir.path}));

  // Empty content is a valid save: the target ends with zero bytes instead of keeping the old
  // text.
  ASSERT_EQ(write_atomic(env, target, {}), std::nullopt);
  EXPECT_EQ(read_file(target), "");
}

TEST(WriteAtomic, BareNameAndDotEndingPathsUseTheWorkingFolder) {
  TempFolder dir;
  InFolder here(dir.path);
  FaultEnv env;
  ASSERT_EQ(write_atomic(env, "notes.txt", as_bytes("hi")), std::nullopt);
  EXPECT_EQ(read_file(dir / "notes.txt"), "hi");
  // A bare name has no folder part; the folder to flush must then be given as `.`, since an empty
  // path cannot be opened.
  EXPECT_EQ(env.synced_folders, std::vector<std::string>{"."});

  // "a/b/." is written beside "a/b" but the rename onto "a/b/." itself cannot succeed.
  std::filesystem::create_directories(dir / "a/b");
  auto error = write_atomic(env, "a/b/.", as_bytes("x"));
  ASSERT_TRUE(error.has_value());
  EXPECT_TRUE(error->starts_with("save a/b/.: ")) << *error;
  // The sibling was made inside `a`, next to `b`, and has to be gone again after the failed
  // rename.
  EXPECT_EQ(names_in(dir / "a"), std::vector<std::string>{"b"});
}

TEST(WriteAtomic, KeepsThePermissionBitsOfTheReplacedFile) {
  TempFolder dir;
  const std::string target = dir / "private.fountain";
  write_file(target, "old");
  ::chmod(target.c_str(), 0640);
  ASSERT_EQ(write_atomic(Env::posix(), target, as_bytes("new")), std::nullopt);
  // 0640 differs both from the 0600 a sibling is created with and from the 0644 a new file gets
  // under umask 022, so the bits must come from the old file.
  EXPECT_EQ(testing::mode_of(target), 0640u);
  EXPECT_EQ(read_file(target), "new");
}

TEST(WriteAtomic, NeverWritesThroughSomethingPlantedAtTheSiblingsName) {
  TempFolder dir;
  const std::string victim = dir / "victim";
  write_file(victim, "keep me");
  const std::string target = dir / "Pilot.fountain";
  // Links and a folder at names of our pattern: none is written through, removed or in the way.
  const std::string planted_link = dir / ".Pilot.fountain.AAAAAA.tessaline-tmp";
  ASSERT_EQ(::symlink(victim.c_str(), planted_link.c_str()), 0);
  // The older fixed name is planted too, because the clean-up of left-overs recognises it as well.
  ASSERT_EQ(::symlink(victim.c_str(), legacy_sibling_of(dir.path, "Pilot.fountain").c_str()), 0);
  std::filesystem::create_directory(dir / ".Pilot.fountain.BBBBBB.tessaline-tmp");
  // Every random name the save draws is the planted link's at first: it must draw again.
  struct Drawing : EnvWrapper {
    Drawing() : EnvWrapper(Env::posix()) {}
    int draws = 0;
    // Draws 1 to 3 lead to the planted link, 4 and 5 to the planted folder, and from the sixth on
    // the bytes are really random, so the save can finish.
    int random_bytes(void* buf, std::size_t n) override {
      std::memset(buf, ++draws <= 3 ? 0 : 1, n);  // 0 -> "AAAAAA", 1 -> "BBBBBB", 1 again...
      if (draws > 5) return EnvWrapper::random_bytes(buf, n);
      return 0;
    }
  } drawing;
  ASSERT_EQ(write_atomic(drawing, target, as_bytes("script")), std::nullopt);
  // More than five draws means that the prepared answers were all used up on taken names before a
  // free one was found.
  EXPECT_GT(drawing.draws, 5);
  // A create that followed either link would have put the script's text in here.
  EXPECT_EQ(read_file(victim), "keep me");
  EXPECT_EQ(read_file(target), "script");
  // The planted entries match our pattern and still survive the clean-up: links and folders are
  // left alone, while plain files with such names are removed.
  EXPECT_EQ(names_in(dir.path), (std::vector<std::string>{".Pilot.fountain.AAAAAA.tessaline-tmp",
                                                          ".Pilot.fountain.BBBBBB.tessaline-tmp",
                                                          ".Pilot.fountain.tessaline-tmp", "Pilot.fountain", "victim"}));
}

TEST(WriteAtomic, MissingFolderFailsNamingTheSibling) {
  TempFolder dir;
  const std::string target = dir / "missing/Pilot.fountain";
  // Creating the sibling is the step that meets the missing folder, so the message names the
  // sibling and not the target; the folder is not made on the caller's behalf.
  EXPECT_EQ(with_random_part_masked(*write_atomic(Env::posix(), target, as_bytes("x")), "Pilot.fountain"),
            "create " + dir.path + "/missing/.Pilot.fountain.XXXXXX.tessaline-tmp: No such file or directory (os error 2)");
}

TEST(WriteAtomic, AFolderRefusingNewFilesWritesInPlaceOnlyInASandbox) {
  // Writing in place gives up the protection against a half-written file, so it takes both a
  // sandbox and a refusal of access. EROFS does not qualify even there: on a read-only file system
  // the target could not be written either.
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
    // Only names with the sibling suffix are refused. The target still opens on the real file
    // system, which lets the in-place write succeed.
    env.open_fault = testing::refuse_siblings(c.refusal);
    // getenv() of FaultEnv answers from `vars` alone, so the environment the tests run in cannot
    // decide the case.
    if (c.sandboxed) env.vars["APP_SANDBOX_CONTAINER_ID"] = "";
    auto error = write_atomic(env, target, as_bytes("new"));
    if (c.written_in_place) {
      EXPECT_EQ(error, std::nullopt) << c.name;
      EXPECT_EQ(read_file(target), "new") << c.name;
    } else {
      ASSERT_TRUE(error) << c.name;
      EXPECT_EQ(with_random_part_masked(*error, "Pilot.fountain"),
                "create " + dir.path + "/.Pilot.fountain.XXXXXX.tessaline-tmp: " + os_error_text(c.refusal))
          << c.name;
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
  // Refuses the sibling and then the target too. The save falls back to writing in place, fails
  // again, and the message turns from `create` with the sibling's path into `save` with the
  // target's.
  env.open_fault = [](const std::string&, int) { return EACCES; };
  EXPECT_EQ(write_atomic(env, target, as_bytes("x")), "save " + target + ": Permission denied (os error 13)");
}

TEST(WriteAtomic, WriteAndFlushFailuresRemoveTheSiblingAndLeaveTheTargetUntouched) {
  struct Case {
    const char* name;
    // Answering no error and no bytes must count as a failure: a loop that carries on after short
    // writes would otherwise never end.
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
         // Of the 11 bytes of "new content" the first call lets through 11 / 2 = 5; the second
         // writes nothing and reports ENOSPC, so a partly filled sibling is left to clean up.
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
    // Fails the flush of files only; descriptors that FaultEnv knows as folders are still flushed
    // for real.
    env.fsync_file_error = c.fsync_error;
    EXPECT_EQ(with_random_part_masked(*write_atomic(env, target, as_bytes("new content")), "Pilot.fountain"),
              c.verb + " " + dir.path + "/.Pilot.fountain.XXXXXX.tessaline-tmp: " + c.error_tail)
        << c.name;
    // Holds for the flush error too, so the flush has to come before the rename: once renamed, the
    // target would already carry the new text.
    EXPECT_EQ(read_file(target), "old") << c.name;
    // The partial sibling is removed: nothing but the old file remains.
    EXPECT_EQ(names_in(dir.path), std::vector<std::string>{"Pilot.fountain"}) << c.name;
  }
}

TEST(WriteAtomic, InterruptedAndShortWritesAreCarriedOn) {
  TempFolder dir;
  const std::string target = dir / "Pilot.fountain";
  FaultEnv env;
  int calls = 0;
  // The count is 1 even on the interrupted calls, where nothing was written. A loop that added it
  // after EINTR would skip bytes; the 8 bytes of "FADE IN:" need 16 calls, 8 of them interrupted.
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
    // The sibling can be created and filled, and only the rename fails, so the message names the
    // target.
    EXPECT_EQ(write_atomic(Env::posix(), dir / "Drafts", as_bytes("x")),
              "save " + (dir / "Drafts") + ": Is a directory (os error 21)");
    EXPECT_EQ(names_in(dir.path), std::vector<std::string>{"Drafts"});
  }
  {
    FaultEnv env;
    // FaultEnv answers this without trying the real rename, so the sibling still lies in the
    // folder and the save itself must remove it.
    env.rename_error = EXDEV;
    const std::string target = dir / "Pilot.fountain";
    EXPECT_EQ(write_atomic(env, target, as_bytes("x")), "save " + target + ": " + os_error_text(EXDEV));
    EXPECT_EQ(names_in(dir.path), std::vector<std::string>{"Drafts"});
  }
}

TEST(WriteAtomic, TheSiblingIsNeverMoreReadableThanTheFileItReplaces) {
  // Adds a look at the mode just before fchmod changes it, which is the mode the file was really
  // created with, after the umask.
  struct ModeWatch : WatchingEnv {
    std::vector<mode_t> mode_before_change;
    int fchmod(int fd, mode_t mode) override {
      struct stat st {};
      EnvWrapper::fstat(fd, st);
      // Keeps the permission bits and drops the file type that st_mode also carries.
      mode_before_change.push_back(st.st_mode & 07777);
      return FaultEnv::fchmod(fd, mode);
    }
  };
  const mode_t umask_now = Env::posix().umask();
  struct Case {
    const char* name;
    std::optional<mode_t> target_mode;  // none: a new file
    // `created` is what open() is asked for, at most the owner's read and write bits of the old
    // file: 0640 gives 0600 and 0400 stays 0400. `final` is the mode after the save; a new file
    // gets 0666 less the umask, so 0644 under 022.
    mode_t created, final;
  } cases[] = {
      {"private script", 0600, 0600, 0600},
      {"group-readable script", 0640, 0600, 0640},
      {"world-readable script", 0644, 0600, 0644},
      {"read-only script", 0400, 0400, 0400},
      {"new file", std::nullopt, 0600, static_cast<mode_t>(0666 & ~umask_now)},
  };
  for (const auto& c : cases) {
    TempFolder dir;
    ::chmod(dir.path.c_str(), 0755);  // a folder others can enter
    const std::string target = dir / "Pilot.fountain";
    if (c.target_mode) {
      write_file(target, "old");
      ::chmod(target.c_str(), *c.target_mode);
    }
    ModeWatch env;
    ASSERT_EQ(write_atomic(env, target, as_bytes("the private text")), std::nullopt) << c.name;
    ASSERT_EQ(env.created.size(), 1u) << c.name;
    EXPECT_EQ(env.created[0].second, c.created) << c.name;
    ASSERT_EQ(env.mode_before_change.size(), 1u) << c.name;
    EXPECT_EQ(env.mode_before_change[0], c.created) << c.name << ": the mode it was made with, before any text";
    ASSERT_EQ(env.mode_at_first_write.size(), 1u) << c.name;
    // No bit beyond the final mode may be set when text first arrives. For a final 0640, both 0600
    // and 0640 pass, while 0644 would leave 0004 and fail.
    EXPECT_EQ(env.mode_at_first_write[0] & ~c.final, 0u) << c.name;
    EXPECT_EQ(mode_of(target), c.final) << c.name;
    EXPECT_EQ(read_file(target), "the private text") << c.name;
  }
}

TEST(WriteAtomic, LeftOversOfKilledSavesOfTheSameFileGoAtTheNextSave) {
  TempFolder dir;
  const std::string target = dir / "Pilot.fountain";
  write_file(target, "old");
  write_file(dir / ".Pilot.fountain.Zz9Yy8.tessaline-tmp", "half a save");
  write_file(legacy_sibling_of(dir.path, "Pilot.fountain"), "an older version's left-over");
  write_file(dir / ".Notes.fountain.Zz9Yy8.tessaline-tmp", "another file's save");
  ASSERT_EQ(write_atomic(Env::posix(), target, as_bytes("new")), std::nullopt);
  // The clean-up goes by the name of the file being saved. The sibling of `Notes.fountain` stays,
  // as it could belong to a save still under way.
  EXPECT_EQ(names_in(dir.path), (std::vector<std::string>{".Notes.fountain.Zz9Yy8.tessaline-tmp", "Pilot.fountain"}));
}

TEST(WriteAtomic, NamesUpToTheSystemsLimitCanBeSaved) {
  TempFolder dir;
  // 241 is the first length at which the older sibling name breaks the usual limit of 255 bytes: a
  // dot, 241 and the 14 of `.tessaline-tmp` make 256. 255 is the longest name a target can have
  // there.
  for (std::size_t length : {std::size_t{241}, std::size_t{255}}) {
    const std::string name = std::string(length - 9, 'n') + ".fountain";
    const std::string target = dir / name;
    WatchingEnv env;
    ASSERT_EQ(write_atomic(env, target, as_bytes("x")), std::nullopt) << length;
    // The second save takes the other path through the code, replacing a file that exists instead
    // of making a new one.
    ASSERT_EQ(write_atomic(env, target, as_bytes("y")), std::nullopt) << length;
    EXPECT_EQ(read_file(target), "y");
    // The longest sibling name is 34 bytes of stem, 6 random characters and 14 of suffix, 54 in
    // all, however long the target's name is.
    for (const auto& [path, mode] : env.created)
      EXPECT_LE(std::filesystem::path(path).filename().string().size(), 64u) << path;
  }
}

TEST(WriteAtomic, SavingThroughALinkReplacesTheFileItPointsToInThatFilesFolder) {
  TempFolder dir;
  std::filesystem::create_directories(dir / "scripts");
  std::filesystem::create_directories(dir / "desk");
  const std::string real = dir / "scripts/Pilot.fountain";
  write_file(real, "old");
  ::chmod(real.c_str(), 0640);
  // desk/Pilot.fountain -> desk/hop -> ../scripts/Pilot.fountain (a chain, one link relative)
  ASSERT_EQ(::symlink("../scripts/Pilot.fountain", (dir / "desk/hop").c_str()), 0);
  // This link is absolute, whereas the one in `hop` is relative and has to be resolved from
  // `desk`, where `hop` lies, and not from the working folder.
  ASSERT_EQ(::symlink((dir / "desk/hop").c_str(), (dir / "desk/Pilot.fountain").c_str()), 0);

  WatchingEnv env;
  ASSERT_EQ(write_atomic(env, dir / "desk/Pilot.fountain", as_bytes("new")), std::nullopt);
  EXPECT_EQ(read_file(real), "new");
  EXPECT_EQ(mode_of(real), 0640u);
  // Renaming onto the link itself would turn it into a plain file and leave the real script with
  // its old text.
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "desk/Pilot.fountain"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "desk/hop"));
  ASSERT_EQ(env.created.size(), 1u);
  // rename() cannot cross file systems and a link can, so the sibling must lie beside the real
  // file and not beside the link.
  EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::path(env.created[0].first).parent_path(), dir / "scripts"));
  EXPECT_EQ(names_in(dir / "scripts"), std::vector<std::string>{"Pilot.fountain"});
  EXPECT_EQ(names_in(dir / "desk"), (std::vector<std::string>{"Pilot.fountain", "hop"}));

  // A dangling link gets the file it names; a loop of links is refused and changes nothing.
  ASSERT_EQ(::symlink("later.fountain", (dir / "desk/dangling").c_str()), 0);
  ASSERT_EQ(write_atomic(Env::posix(), dir / "desk/dangling", as_bytes("made")), std::nullopt);
  EXPECT_EQ(read_file(dir / "desk/later.fountain"), "made");
  ASSERT_EQ(::symlink("loop-b", (dir / "desk/loop-a").c_str()), 0);
  ASSERT_EQ(::symlink("loop-a", (dir / "desk/loop-b").c_str()), 0);
  // The message keeps the path the caller gave, not one of the links met while following it.
  EXPECT_EQ(write_atomic(Env::posix(), dir / "desk/loop-a", as_bytes("x")),
            "save " + (dir / "desk/loop-a") + ": " + os_error_text(ELOOP));
}

TEST(ReadFile, RefusesFilesTooLargeForAScriptBeforeReadingThem) {
  TempFolder dir;
  // One byte past 100,000,000 is already refused. The message counts in units of 1,000,000 bytes,
  // so 100,000,001 shows as 100 MB.
  struct Case {
    off_t size;
    const char* error;
  } cases[] = {
      {100'000'001, "This file is too large to open (100 MB)."},
      {1'600'000'000, "This file is too large to open (1600 MB)."},
  };
  for (const auto& c : cases) {
    const std::string path = dir / "huge.pdf";
    write_file(path, "");
    ASSERT_EQ(::truncate(path.c_str(), c.size), 0);  // sparse: no disk used
    int reads = 0;
    struct Counting : FaultEnv {
      // A local struct cannot use the local variables of the function around it, so the counter is
      // handed in as a pointer.
      int* reads;
      int read(int fd, void* buf, std::size_t n, std::size_t& got) override {
        ++*reads;
        return FaultEnv::read(fd, buf, n, got);
      }
    } counting;
    counting.reads = &reads;
    EXPECT_EQ(read_binary_file(counting, path).error(), c.error);
    EXPECT_EQ(read_text_file(counting, path).error(), c.error);
    // Covers both calls above: the size alone decides, before any content is fetched.
    EXPECT_EQ(reads, 0);
  }
}

TEST(ReadFile, AnswersTheWholeContentUnchanged) {
  TempFolder dir;
  // The byte order mark and the CRLF must both survive, so reading text neither strips nor
  // translates anything.
  const std::string bom = "\xEF\xBB\xBFTitle: Pilot\r\n";
  write_file(dir / "bom.fountain", bom);
  auto text = read_text_file(Env::posix(), dir / "bom.fountain");
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(text.value(), bom);

  // The length is given because the text holds a NUL; without it the string would end after the
  // four characters of `%PDF`.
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
  // 0xE9 is an accented e in Latin-1, but in UTF-8 it starts a three-byte sequence, and nothing
  // follows it here.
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
  // The file refused as text is fine as bytes: only the text reader checks the encoding.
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
  // `/dev/null` exists and can be opened, but it is a device; links are judged by what they lead
  // to.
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
  // Bad sequences include ones that decode to a number: E0 80 AF gives 0x2F, which fits in one
  // byte, ED A0 80 gives U+D800 and F4 90 80 80 gives U+110000. In the last case E9 asks for two
  // continuation bytes and meets a `t`.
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
  // Printed through PrintToString so that the malformed bytes show up as escapes in a failure
  // message.
  for (const auto& c : cases) EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << ::testing::PrintToString(c.bytes);
}

}  // namespace
}  // namespace tessaline
