#include "printing.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "fault_env.h"
#include "temp_folder.h"

namespace tessaline {
namespace {

using testing::FaultEnv;
using testing::mode_of;
using testing::read_file;
using testing::as_bytes;
using testing::TempFolder;
using testing::write_file;

TEST(PrintFileName, KeepsLettersNumbersHyphensAndSpaces) {
  struct Case {
    std::string job, file;
  } cases[] = {
      {"Pilot.fountain", "Pilot_fountain.pdf"},
      {"  My Script  ", "My Script.pdf"},
      {"   ", "Untitled.pdf"},
      {"", "Untitled.pdf"},
      {"Act 1/Scene 2: Night", "Act 1_Scene 2_ Night.pdf"},
      {"...", "___.pdf"},
      {"Caf\xC3\xA9 \xE2\x80\x93 Noir", "Caf\xC3\xA9 _ Noir.pdf"},  // the en dash is not "-"
      {"Stra\xC3\x9F" "e \xE4\xB8\xAD x\xC2\xB2", "Stra\xC3\x9F" "e \xE4\xB8\xAD x\xC2\xB2.pdf"},
      {"a_b\\c\td\xC2\xA0" "e", "a_b_c_d_e.pdf"},  // no-break space is not the space
      {"Draft-2 (final)!", "Draft-2 _final__.pdf"},
      {"\xF0\x9F\x8E\xAC", "_.pdf"},  // a symbol outside the BMP is one character
      {"bad\xFFutf", "bad_utf.pdf"},
  };
  for (const auto& c : cases) EXPECT_EQ(print_file_name(c.job), c.file) << c.job;
}

class Printing : public ::testing::Test {
 protected:
  Printing() {
    env_.vars["XDG_CACHE_HOME"] = dir_ / "cache";
    setup_.env = &env_;
    setup_.open = [this](const std::vector<std::string>& argv) {
      spawned_.push_back(argv);
      return open_failure_;
    };
  }
  TempFolder dir_;
  FaultEnv env_;
  PrintSetup setup_;
  std::vector<std::vector<std::string>> spawned_;
  std::optional<std::string> open_failure_;
};

TEST_F(Printing, WritesIntoAPrivateFolderAndOverwritesTheSameName) {
  const std::string folder = dir_ / "cache/com.brackenfold.tessaline.desktop/print";
  ASSERT_EQ(print_pdf(setup_, as_bytes("%PDF-1 first, longer"), "Pilot"), std::nullopt);
  ASSERT_EQ(print_pdf(setup_, as_bytes("%PDF-2"), "Pilot"), std::nullopt);
  EXPECT_EQ(read_file(folder + "/Pilot.pdf"), "%PDF-2");
  EXPECT_EQ(mode_of(folder), 0700u);
  EXPECT_EQ(mode_of(folder + "/Pilot.pdf") & 077, 0u);
  ASSERT_EQ(spawned_.size(), 2u);
  EXPECT_EQ(spawned_[1], (std::vector<std::string>{"xdg-open", folder + "/Pilot.pdf"}));
}

TEST_F(Printing, UsesTheRuntimeFolderWhenItIsPrivate) {
  std::filesystem::create_directory(dir_ / "run");
  ::chmod((dir_ / "run").c_str(), 0700);
  env_.vars["XDG_RUNTIME_DIR"] = dir_ / "run";
  ASSERT_EQ(print_pdf(setup_, as_bytes("%PDF"), "Pilot"), std::nullopt);
  EXPECT_EQ(read_file(dir_ / "run/com.brackenfold.tessaline.desktop-print/Pilot.pdf"), "%PDF");

  // A runtime folder others may enter is not used.
  ::chmod((dir_ / "run").c_str(), 0755);
  ASSERT_EQ(print_pdf(setup_, as_bytes("%PDF"), "Other"), std::nullopt);
  EXPECT_EQ(read_file(dir_ / "cache/com.brackenfold.tessaline.desktop/print/Other.pdf"), "%PDF");
}

TEST_F(Printing, ALooseFolderIsNarrowedAndALinkIsRefused) {
  const std::string app = dir_ / "cache/com.brackenfold.tessaline.desktop";
  std::filesystem::create_directories(app + "/print");
  ::chmod((app + "/print").c_str(), 0777);
  // Something planted at the copy's name is not followed.
  write_file(dir_ / "victim", "keep");
  ::symlink((dir_ / "victim").c_str(), (app + "/print/Pilot.pdf").c_str());
  auto error = print_pdf(setup_, as_bytes("%PDF"), "Pilot");
  EXPECT_EQ(mode_of(app + "/print"), 0700u);
  EXPECT_EQ(error, "print: write " + app + "/print/Pilot.pdf: " + os_error_text(ELOOP));
  EXPECT_EQ(read_file(dir_ / "victim"), "keep");
  EXPECT_TRUE(spawned_.empty());

  // A link in place of the print folder itself is refused too.
  std::filesystem::remove_all(app + "/print");
  std::filesystem::create_directory(dir_ / "elsewhere");
  ::symlink((dir_ / "elsewhere").c_str(), (app + "/print").c_str());
  error = print_pdf(setup_, as_bytes("%PDF"), "Pilot");
  EXPECT_EQ(error, "print: write " + app + "/print/Pilot.pdf: " + os_error_text(ENOTDIR));
  EXPECT_TRUE(std::filesystem::is_empty(dir_ / "elsewhere"));
}

TEST_F(Printing, FailuresNameTheCopy) {
  const std::string copy = dir_ / "cache/com.brackenfold.tessaline.desktop/print/Pilot.pdf";
  open_failure_ = "xdg-open: no method available for opening '" + copy + "'";
  EXPECT_EQ(print_pdf(setup_, as_bytes("%PDF"), "Pilot"), "print: open " + copy + ": " + *open_failure_);
  EXPECT_EQ(read_file(copy), "%PDF");  // the copy stays
  open_failure_.reset();

  spawned_.clear();
  env_.write_fault = [](std::size_t, std::size_t& w) {
    w = 0;
    return ENOSPC;
  };
  EXPECT_EQ(print_pdf(setup_, as_bytes("%PDF"), "Pilot"), "print: write " + copy + ": " + os_error_text(ENOSPC));
  EXPECT_TRUE(spawned_.empty());
}

// An opener written for the test: a shell script given as the program, with the file as its one
// argument, as the desktop's opener is started.
std::string opener_script(const TempFolder& dir, const std::string& name, const std::string& body) {
  const std::string path = dir / name;
  write_file(path, "#!/bin/sh\n" + body + "\n");
  ::chmod(path.c_str(), 0700);
  return path;
}

TEST(RunOpener, StartsByArgumentVectorAndSaysWhyItDidNotOpen) {
  TempFolder dir;
  const std::string marker = dir / "it ran; rm -rf nothing";
  // The argument reaches the program as one word: no shell splits or interprets it.
  EXPECT_EQ(run_opener({"touch", marker}), std::nullopt);
  EXPECT_TRUE(std::filesystem::exists(marker));

  struct Case {
    std::string what, body;
    std::optional<std::string> answer;
  } cases[] = {
      {"no viewer: its last line on standard error", "echo 'looking for a viewer' >&2\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3",
       "xdg-open: no method available for opening '" + dir / "a.pdf" + "'"},
      {"a failure that says nothing: its status", "exit 4", "{opener} ended with status 4"},
      {"ended by a signal", "kill -9 $$", "{opener} was ended by signal 9"},
      {"warnings, then success", "echo 'a warning' >&2\nexit 0", std::nullopt},
  };
  for (const auto& c : cases) {
    const std::string opener = opener_script(dir, "opener", c.body);
    auto expected = c.answer;
    if (expected && expected->starts_with("{opener}")) expected = opener + expected->substr(8);
    EXPECT_EQ(run_opener({opener, dir / "a.pdf"}), expected) << c.what;
  }
  EXPECT_EQ(run_opener({"tessaline-no-such-program-anywhere"}), os_error_text(ENOENT));
  EXPECT_EQ(run_opener({}), os_error_text(EINVAL));
}

TEST(RunOpener, AnOpenerStillRunningAfterTheWaitHasTakenTheFile) {
  TempFolder dir;
  const std::string done = dir / "done";
  // A viewer in the foreground: it runs past the wait, keeps writing to its standard error and
  // still gets to its end, since the pipe is read for it.
  const std::string opener = opener_script(dir, "viewer", "sleep 0.3\nfor i in 1 2 3 4 5; do echo line >&2; done\ntouch '" + done + "'");
  EXPECT_EQ(run_opener({opener, "a.pdf"}, std::chrono::milliseconds(50)), std::nullopt);
  for (int i = 0; i < 300 && !std::filesystem::exists(done); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(std::filesystem::exists(done));
}

TEST(RunOpener, AViewerLeftInTheBackgroundDoesNotHoldTheAnswer) {
  TempFolder dir;
  // The opener ends at once; the viewer it started keeps its standard error open for a while.
  const std::string opener = opener_script(dir, "opener", "(sleep 2; echo late >&2) &\nexit 0");
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(run_opener({opener, "a.pdf"}), std::nullopt);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
}

}  // namespace
}  // namespace tessaline
