// The crash hook in child processes: each death test installs the hook in a forked child,
// makes it fail, and checks what the child left in the bucket "crashes" and how it ended.
#include "crash_hook.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "callback_guard.h"
#include "telemetry_store.h"
#include "../lib/temp_folder.h"
#include "thread_names.h"

namespace tessaline {
namespace {

using tessaline::testing::names_in;
using tessaline::testing::read_file;
using tessaline::testing::TempFolder;
namespace fs = std::filesystem;

// Names the line of the throw by its distance from this one, so nothing may be inserted between
// the two without changing the offset. The function is kept from being inlined so that it has a
// stack frame of its own, which a test looks for by name.
constexpr int kThrowLine = __LINE__ + 2;
[[gnu::noinline]] void throw_on_purpose(const char* message) {
  throw std::runtime_error(message);
}

// The same counting, here to the write three lines down: a line added in between would make the
// expected place wrong.
constexpr int kFaultLine = __LINE__ + 3;
[[gnu::noinline]] void write_through_null() {
  volatile int* volatile nowhere = nullptr;  // volatile: the compiler cannot see the null
  *nowhere = 1;
}

// The standard library raises the failure in its own header (stl_vector.h), inlined into this
// function: the record names this file's line, the program's own code.
constexpr int kRangeLine = __LINE__ + 2;
[[gnu::noinline]] int read_past_the_end(const std::vector<int>& values) noexcept {
  return values.at(values.size());
}

// The death-test statement runs inside a try block of the test framework; an exception that
// must stay uncaught on the main thread leaves through a noexcept frame instead, as it would
// leave a GTK callback (guard_callback) or main().
void throw_uncaught(const char* message) noexcept { throw_on_purpose(message); }

// One crash record, whole and split at its line feeds. The tests rely on this order: the message
// first, then file and line, then the thread, then the numbered stack frames.
struct Record {
  std::string name;
  std::vector<std::string> lines;
  std::string text;
};

// The one record in `crash_dir`; fails the test when there is not exactly one.
Record only_record(const std::string& crash_dir) {
  const auto names = names_in(crash_dir);
  // A function that returns a value cannot use ASSERT, so this notes the failure and returns an
  // empty record. Callers check the number of lines before they index into them.
  EXPECT_EQ(names.size(), 1u) << crash_dir;
  if (names.size() != 1) return {};
  Record r{names[0], {}, read_file(crash_dir + "/" + names[0])};
  size_t start = 0;
  for (size_t nl; (nl = r.text.find('\n', start)) != std::string::npos; start = nl + 1)
    r.lines.push_back(r.text.substr(start, nl - start));
  // Adds what follows the last line feed. A text ending in one, such as "a\nb\n", gives "a", "b"
  // and an empty last entry.
  r.lines.push_back(r.text.substr(start));
  return r;
}

std::string this_file_place(int line) { return std::string(__FILE__) + ":" + std::to_string(line); }

// Gives each test its own folder for records. The hook is installed only inside the forked child,
// so the test process keeps its own handlers and reads the records once the child has ended.
class CrashHookDeathTest : public ::testing::Test {
 protected:
  // The "fast" style forks and runs the statement straight away, so child and parent share the
  // same crash_dir. The "threadsafe" style would start the program again and build a new fixture,
  // whose temporary folder has another name, and the parent would find no record in its own.
  CrashHookDeathTest() { GTEST_FLAG_SET(death_test_style, "fast"); }

 private:
  // Declared before crash_dir, whose initialiser uses it.
  TempFolder tmp_;

 protected:
  // Only the temporary folder above it exists at first; the hook has to create the rest of this
  // path.
  const std::string crash_dir = tmp_ / "com.brackenfold.tessaline.desktop/telemetry/crashes";
};

TEST_F(CrashHookDeathTest, AThrowOnTheMainThreadLeavesOneRecordThenTheDefaultHandlingEndsTheProcess) {
  EXPECT_EXIT(
      {
        install_crash_hook_at(crash_dir);
        throw_uncaught("boom on main");
      },
      ::testing::KilledBySignal(SIGABRT), "what\\(\\):  boom on main");
  const Record r = only_record(crash_dir);
  // Thirteen digits that do not start with zero, then the sequence number, which is 000000 for the
  // first record of a process.
  EXPECT_TRUE(std::regex_match(r.name, std::regex("[1-9][0-9]{12}-000000-panic\\.json"))) << r.name;
  ASSERT_GE(r.lines.size(), 5u) << r.text;
  EXPECT_EQ(r.lines[0], "boom on main");
  EXPECT_EQ(r.lines[1], this_file_place(kThrowLine));  // line numbers of the child's own run
  EXPECT_EQ(r.lines[2], "thread main");
  // Frame numbers are padded to four columns, so the first frame starts with three spaces.
  EXPECT_EQ(r.lines[3].substr(0, 6), "   0: ");
  // The place of a frame stands on a line of its own below the function's name, so the line feed
  // and the indent are part of what is matched.
  EXPECT_NE(r.text.find(": tessaline::(anonymous namespace)::throw_on_purpose(char const*)\n             at "),
            std::string::npos)
      << r.text;
  EXPECT_EQ(r.text.back(), '\n');
}

TEST_F(CrashHookDeathTest, AThrowOnANamedWorkerRecordsItsName) {
  EXPECT_EXIT(
      {
        install_crash_hook_at(crash_dir);
        std::thread([] {
          // The name has to be set before the throw, since the record is made while the thread is
          // failing. No noexcept frame is needed here: an exception leaving the function of a
          // std::thread ends the process by itself.
          name_current_thread("tessa-worker-7");
          throw_on_purpose("worker failed");
        }).join();
      },
      ::testing::KilledBySignal(SIGABRT), "worker failed");
  const Record r = only_record(crash_dir);
  ASSERT_GE(r.lines.size(), 4u);
  EXPECT_EQ(r.lines[0], "worker failed");
  EXPECT_EQ(r.lines[2], "thread tessa-worker-7");
}

TEST_F(CrashHookDeathTest, AThreadStartedBeforeInstallationWithoutANameIsUnnamedAndATextlessThrowIsPanic) {
  EXPECT_EXIT(
      {
        std::atomic<bool> go{false};
        std::thread worker([&] {
          while (!go) std::this_thread::yield();
          // An int carries no message, so the record's first line falls back to "panic". The
          // worker waits for `go`, which makes sure that it was started before the hook was
          // installed but fails after it.
          throw 42;
        });
        install_crash_hook_at(crash_dir);
        go = true;
        worker.join();
      },
      ::testing::KilledBySignal(SIGABRT), "instance of 'int'");
  const Record r = only_record(crash_dir);
  ASSERT_GE(r.lines.size(), 4u);
  EXPECT_EQ(r.lines[0], "panic");
  EXPECT_EQ(r.lines[2], "thread unnamed");
}

TEST_F(CrashHookDeathTest, TheRecordIsClosedAndCompleteWhenThePreviousHookRuns) {
  // Static, because a terminate handler is a plain function pointer and its lambda can capture
  // nothing.
  static std::string dir;  // read by the terminate handler below
  dir = crash_dir;
  EXPECT_EXIT(
      {
        std::set_terminate([] {
          // This handler is set before the hook is installed, so it is the one the hook must call
          // afterwards. It reads the folder from inside the failing process, which shows that the
          // record is already on disk by then and not merely once the process has ended.
          const auto names = names_in(dir);
          const std::string text = names.size() == 1 ? read_file(dir + "/" + names[0]) : "";
          std::fprintf(stderr, "previous hook saw %zu record(s) ending %s\n", names.size(),
                       !text.empty() && text.back() == '\n' ? "with a line feed" : "short");
          // Leaves at once with a code of its own, so the parent can tell this handler from the
          // default abort.
          std::_Exit(7);
        });
        install_crash_hook_at(crash_dir);
        throw_uncaught("chained");
      },
      ::testing::ExitedWithCode(7), "previous hook saw 1 record\\(s\\) ending with a line feed");
}

TEST_F(CrashHookDeathTest, AFolderThatCannotBeMadeMeansNoRecordAndThePreviousHookStillRuns) {
  // Cuts the path back to the application folder and puts a regular file there, so that no folder
  // can be created below it.
  const std::string blocked = crash_dir.substr(0, crash_dir.find("/telemetry/crashes"));
  tessaline::testing::write_file(blocked, "a file where the application folder should be");
  EXPECT_EXIT(
      {
        install_crash_hook_at(crash_dir);
        throw_uncaught("nowhere to write");
      },
      ::testing::KilledBySignal(SIGABRT), "what\\(\\):  nowhere to write");
  // The blocking file must still be a file: the hook may not remove it to make room.
  EXPECT_TRUE(fs::is_regular_file(blocked));
  EXPECT_FALSE(fs::exists(crash_dir));
}

TEST_F(CrashHookDeathTest, WithoutATelemetryRootNothingIsInstalled) {
  EXPECT_EXIT(
      {
        telemetry::TelemetryStore store([] { return std::optional<std::string>(); });
        install_crash_hook(store);
        std::set_terminate([] {
          std::fprintf(stderr, "still the previous handler\n");
          std::_Exit(3);
        });
        throw_uncaught("unrecorded");
      },
      ::testing::ExitedWithCode(3), "still the previous handler");
}

// The hook also covers signals. The process must still die of SIGSEGV itself and not of an abort
// or an ordinary exit, so that whoever started it sees the true cause.
TEST_F(CrashHookDeathTest, AFatalSignalLeavesOneRecordAndStillKillsTheProcess) {
  EXPECT_EXIT(
      {
        install_crash_hook_at(crash_dir);
        write_through_null();
      },
      ::testing::KilledBySignal(SIGSEGV), "");
  const Record r = only_record(crash_dir);
  ASSERT_GE(r.lines.size(), 4u);
  EXPECT_EQ(r.lines[0], "fatal signal SIGSEGV");
  EXPECT_EQ(r.lines[1], this_file_place(kFaultLine));
  EXPECT_EQ(r.lines[2], "thread main");
  EXPECT_NE(r.text.find("write_through_null()"), std::string::npos) << r.text;
}

TEST_F(CrashHookDeathTest, AFatalSignalIsHandedToTheHandlerThatWasThereBefore) {
  EXPECT_EXIT(
      {
        struct sigaction before {};
        before.sa_flags = SA_SIGINFO;
        before.sa_sigaction = [](int sig, siginfo_t*, void*) {
          // Inside a signal handler only async-signal-safe calls are allowed, hence write and
          // _Exit in place of stdio and exit. The length leaves out the closing NUL.
          const char text[] = "previous signal handler ran\n";
          (void)!::write(2, text, sizeof text - 1);
          // Code 9 is given only when the signal number was passed on unchanged.
          std::_Exit(sig == SIGSEGV ? 9 : 1);
        };
        ::sigaction(SIGSEGV, &before, nullptr);
        install_crash_hook_at(crash_dir);
        write_through_null();
      },
      ::testing::ExitedWithCode(9), "previous signal handler ran");
  // The record must exist as well: handing the signal on does not replace writing it.
  EXPECT_EQ(only_record(crash_dir).lines.at(0), "fatal signal SIGSEGV");
}

TEST_F(CrashHookDeathTest, AnExceptionEscapingAGuardedCallbackBecomesACrashRecord) {
  EXPECT_EXIT(
      {
        install_crash_hook_at(crash_dir);
        const int answer = guard_callback([] {
          // The exception must not come out of guard_callback as a value or an exception, so the
          // printf after it is not reached. The record still names this throw's line and not the
          // guard's.
          throw_on_purpose("callback failed");
          return 1;
        });
        std::printf("%d\n", answer);
      },
      ::testing::KilledBySignal(SIGABRT), "callback failed");
  const Record r = only_record(crash_dir);
  ASSERT_GE(r.lines.size(), 4u);
  EXPECT_EQ(r.lines[0], "callback failed");
  EXPECT_EQ(r.lines[1], this_file_place(kThrowLine));
}

// The guard has to work for callbacks that return a value and for those that return nothing, and
// must run each exactly once.
TEST(GuardCallback, PassesTheResultThrough) {
  EXPECT_EQ(guard_callback([] { return 41 + 1; }), 42);
  int calls = 0;
  guard_callback([&] { ++calls; });
  EXPECT_EQ(calls, 1);
}

TEST_F(CrashHookDeathTest, TheTestFailureNeedsTheAutomationStart) {
  ::setenv(kTestFailureVariable, "test-crash", 1);
  // Called in the test process itself. If the variable were obeyed here, the failing thread would
  // bring down the whole test program.
  start_requested_test_failure(false);  // a normal start ignores the variable
  // Gives a thread started by mistake time to fail while this test is still the one running.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // The child inherits the variable through the fork. The failure comes on another thread, so the
  // child's main thread sleeps far longer than that should take; if nothing fails, the child
  // outlives the sleep and the test reports it.
  EXPECT_EXIT(
      {
        install_crash_hook_at(crash_dir);
        start_requested_test_failure(true);
        std::this_thread::sleep_for(std::chrono::seconds(20));
      },
      ::testing::KilledBySignal(SIGABRT), "test failure on thread test-crash");
  ::unsetenv(kTestFailureVariable);
  const Record r = only_record(crash_dir);
  ASSERT_GE(r.lines.size(), 4u);
  EXPECT_EQ(r.lines[0], "test failure on thread test-crash");
  EXPECT_TRUE(std::regex_match(r.lines[1], std::regex(".+/src/telemetry/test_failure\\.cpp:[0-9]+"))) << r.lines[1];
  EXPECT_EQ(r.lines[2], "thread test-crash");
}

// The vector holds three values, so at(3) throws from within the library's header. The record's
// second line must name the calling line in this file, while the header's frame still appears in
// the trace.
TEST_F(CrashHookDeathTest, AFailureRaisedInsideAStandardHeaderIsPlacedInTheProgramsOwnCode) {
  EXPECT_EXIT(
      {
        install_crash_hook_at(crash_dir);
        const std::vector<int> values(3, 7);
        std::printf("%d\n", read_past_the_end(values));
      },
      ::testing::KilledBySignal(SIGABRT), "out_of_range");
  const Record r = only_record(crash_dir);
  ASSERT_GE(r.lines.size(), 4u);
  EXPECT_EQ(r.lines[1], this_file_place(kRangeLine)) << r.text;
  EXPECT_NE(r.text.find("stl_vector.h"), std::string::npos) << "the header stays in the stack trace";
}

TEST_F(CrashHookDeathTest, TwoThreadsFailingTogetherLeaveTwoRecordsWithDifferentSequences) {
  EXPECT_EXIT(
      {
        install_crash_hook_at(crash_dir);
        std::atomic<int> ready{0};
        auto fail = [&](const char* name) {
          name_current_thread(name);
          // Each thread counts itself and then waits until both have arrived, so that the two
          // throws fall as close together as possible.
          ++ready;
          while (ready < 2) std::this_thread::yield();
          throw_on_purpose(name);
        };
        std::thread a(fail, "first");
        std::thread b(fail, "second");
        a.join();
        b.join();
      },
      ::testing::KilledBySignal(SIGABRT), "");
  const auto names = names_in(crash_dir);
  // Both threads must get their record out, although the first one to finish could end the process
  // before the second has written.
  ASSERT_EQ(names.size(), 2u);
  std::set<std::string> sequences;
  // Takes the six digits after the first dash: a name ending in "-000001-panic.json" gives
  // "000001". The set would shrink to one entry if both records had the same number.
  for (const auto& n : names) sequences.insert(n.substr(n.find('-') + 1, 6));
  EXPECT_EQ(sequences, (std::set<std::string>{"000000", "000001"}));
}

}  // namespace
}  // namespace tessaline
