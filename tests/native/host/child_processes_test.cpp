// Finding this process's children by program and waiting, within a bound, for them to end: the
// way out waits so for the web view's network process.
#include "child_processes.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace tessaline::host::gtk {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// Children started by a test, killed and reaped when it ends whatever happened.
class Children {
 public:
  ~Children() {
    for (pid_t pid : pids_) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
  pid_t start(const std::string& program, std::vector<std::string> args) {
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    EXPECT_EQ(::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ), 0) << program;
    pids_.push_back(pid);
    return pid;
  }

 private:
  std::vector<pid_t> pids_;
};

// Copies of `sleep` under names of the test's own, in a folder removed afterwards.
class SleepCopies {
 public:
  SleepCopies() : dir_(fs::temp_directory_path() / ("child-processes-" + std::to_string(::getpid()))) {
    fs::create_directories(dir_);
  }
  ~SleepCopies() {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  std::string named(const std::string& name) {
    fs::path copy = dir_ / name;
    fs::copy_file("/bin/sleep", copy, fs::copy_options::overwrite_existing);
    return copy.string();
  }

 private:
  fs::path dir_;
};

TEST(ChildProcesses, FindsOnlyItsOwnChildrenRunningTheProgram) {
  // Program names in /proc/PID/stat are in parentheses and may hold spaces and parentheses.
  SleepCopies copies;
  for (const std::string name : {"storage-helper", "odd) name (x"}) {
    SCOPED_TRACE(name);
    std::string program = copies.named(name);
    Children children;
    children.start(program, {"30"});
    children.start(program, {"30"});
    children.start("/bin/sleep", {"30"});
    // A grandchild running the program is someone else's child.
    children.start("/bin/sh", {"-c", "'" + program + "' 5 & wait"});
    usleep(200 * 1000);  // let the shell start its own child
    EXPECT_EQ(ChildProcesses::named(name).size(), 2u);
    EXPECT_EQ(ChildProcesses::named("no-such-program").size(), 0u);
  }
}

TEST(ChildProcesses, FindsAChildWhoseProgramFileWasReplacedWhileItRuns) {
  SleepCopies copies;
  std::string program = copies.named("upgraded-helper");
  Children children;
  children.start(program, {"30"});
  fs::remove(program);  // as a package upgrade does, before putting the new file in place
  EXPECT_EQ(ChildProcesses::named("upgraded-helper").size(), 1u);
}

TEST(ChildProcesses, WaitAnswersWhetherAllEndedWithinTheLimit) {
  SleepCopies copies;
  std::string program = copies.named("short-and-long");
  struct Case {
    const char* what;
    std::vector<const char*> sleeps;
    bool ended;
  };
  for (const Case& c : {Case{"all end soon", {"0.1", "0.3"}, true}, Case{"one outlives the limit", {"0.1", "60"}, false},
                        Case{"none to wait for", {}, true}}) {
    SCOPED_TRACE(c.what);
    Children children;
    for (const char* seconds : c.sleeps) children.start(program, {seconds});
    ChildProcesses found = ChildProcesses::named("short-and-long");
    ASSERT_EQ(found.size(), c.sleeps.size());
    int turns = 0;
    EXPECT_EQ(found.wait_ended(milliseconds(c.ended ? 20000 : 1000), [&] { ++turns; }), c.ended);
    if (!c.sleeps.empty()) {
      EXPECT_GT(turns, 0) << "the caller's loop kept turning while waiting";
    }
  }
}

TEST(ChildProcesses, AChildThatEndedBeforeTheWaitCountsAsEnded) {
  SleepCopies copies;
  std::string program = copies.named("already-gone");
  Children children;
  pid_t pid = children.start(program, {"30"});
  ChildProcesses found = ChildProcesses::named("already-gone");
  ASSERT_EQ(found.size(), 1u);
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);  // reaped: its id may now be handed out again
  EXPECT_TRUE(found.wait_ended(milliseconds(20000), [] {}));
}

}  // namespace
}  // namespace tessaline::host::gtk
