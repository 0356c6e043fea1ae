#include "pending_opens.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>

#include "temp_folder.h"

namespace tessaline {
namespace {

using testing::InFolder;
using testing::TempFolder;
using testing::write_file;

TEST(CollectLaunchPaths, KeepsOnlyExistingFilesInOrder) {
  TempFolder dir;
  InFolder here(dir.path);
  write_file("Pilot.fountain", "x");
  write_file("-flag.fountain", "x");
  write_file("Second.fdx", "x");
  write_file("caf\xE9.fountain", "x");  // a Latin-1 name: no text the page could send back
  std::filesystem::create_directory("Drafts");
  ::mkfifo("pipe", 0600);
  const std::vector<std::string> argv = {"tessaline", "--automation", "-flag.fountain", "Drafts",
                                         "missing.fountain", "", "pipe", "Second.fdx", "caf\xE9.fountain",
                                         dir / "Pilot.fountain", "Pilot.fountain"};
  EXPECT_EQ(collect_launch_paths(argv),
            (std::vector<std::string>{"Second.fdx", dir / "Pilot.fountain", "Pilot.fountain"}));
  // The program path is skipped even when it names a file; a deep link is not a file.
  EXPECT_TRUE(collect_launch_paths({"Pilot.fountain"}).empty());
  EXPECT_TRUE(collect_launch_paths({"tessaline", "bkftessa://auth/callback?code=1"}).empty());
  EXPECT_TRUE(collect_launch_paths({}).empty());
}

TEST(PendingOpens, TakeEmptiesTheListAndAppendKeepsOrder) {
  PendingOpens pending({"a"});
  EXPECT_TRUE(pending.any());
  pending.append({"b", "c"});
  EXPECT_EQ(pending.take(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_FALSE(pending.any());
  EXPECT_TRUE(pending.take().empty());
  pending.append({"d"});
  EXPECT_TRUE(pending.any());
  EXPECT_EQ(pending.take(), std::vector<std::string>{"d"});
  EXPECT_FALSE(PendingOpens().any());
}

TEST(PendingOpens, AFailureUnderTheLockPoisonsItForGood) {
  PendingOpens pending({"a"});
  EXPECT_THROW(pending.with_paths([](std::vector<std::string>& paths) {
    paths.push_back("half-done");
    throw std::runtime_error("failed while holding the lock");
  }),
               std::runtime_error);
  EXPECT_TRUE(pending.poisoned());
  EXPECT_FALSE(pending.any());
  // Taking answers nothing and leaves the list; appending is skipped; the mutex is usable.
  EXPECT_TRUE(pending.take().empty());
  pending.append({"b"});
  EXPECT_TRUE(pending.take().empty());
  EXPECT_FALSE(pending.with_paths([](std::vector<std::string>&) { FAIL() << "ran on a poisoned list"; }));
}

}  // namespace
}  // namespace tessaline
