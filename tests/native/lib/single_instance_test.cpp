/*
 * Plays a running instance and its later starts against each other over a real Unix socket in a
 * temporary folder. forward_or_become either becomes the instance and returns a listener, or sends
 * its command line to the running one and waits for an answer. The test thread acts as the main
 * loop, accepting connections and running the tasks that reading threads post, so whatever waits
 * for an answer has to run on another thread or process. The tests at the end repeat this through
 * single_instance_facility, with LoopHandle as the framework's loop.
 */
#include "single_instance.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <future>
#include <mutex>
#include <thread>

#include "fault_env.h"
#include "private_folder.h"
#include "single_instance_facility.h"
#include "temp_folder.h"

namespace tessaline {
namespace {

using testing::TempFolder;

// Begins the names made in the runtime folder, with "-sim" and "-siw" after it, and the name of
// the fallback folder, with the user's number after it.
constexpr const char* kId = "com.brackenfold.tessaline.desktop";

// The test thread as the main loop: it accepts when the socket is ready and runs what the
// reading threads hand it.
struct TestLoop {
  // Guards tasks: post is called on the reading threads, turn on the test thread.
  std::mutex mutex;
  std::deque<std::function<void()>> tasks;
  // Holds this loop's address, so the tests declare the loop before the InstanceStart whose
  // listener posts to it; the listener is then destroyed first.
  PostToMain post = [this](std::function<void()> task) {
    std::lock_guard lock(mutex);
    tasks.push_back(std::move(task));
  };
  void turn(SecondLaunchListener& listener) {
    // Posting a task does not wake this wait, so the limit of 20 ms is what gets a posted task run
    // while the socket is quiet.
    pollfd p{listener.fd(), POLLIN, 0};
    if (::poll(&p, 1, 20) > 0) listener.handle_ready();
    std::deque<std::function<void()>> ready;
    {
      std::lock_guard lock(mutex);
      // Taken out in one swap so that the tasks run without the lock. A task that posts another
      // would otherwise lock the same mutex twice; as it is, the new one waits for the next turn.
      ready.swap(tasks);
    }
    for (auto& task : ready) task();
  }
  // Takes turns until done is ready, looking at it without waiting. It has no time limit, so the
  // work behind done must come to an end by itself. No turn follows once done is ready: a test
  // that then counts deliveries relies on each being run before its sender got the answer.
  template <class T>
  void serve_until(SecondLaunchListener& listener, std::future<T>& done) {
    while (done.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) turn(listener);
  }
};

// A later start's message as it travels: the header, then the text.
std::string wire_of(const std::string& text) {
  // Two 32-bit numbers, the kind and the length of the text, make the 8 bytes. They stay in the
  // machine's own byte order, as both ends of a Unix socket are on one machine.
  std::string wire(8, '\0');
  const uint32_t header[2] = {kSecondLaunchKind, static_cast<uint32_t>(text.size())};
  std::memcpy(wire.data(), header, sizeof header);
  return wire + text;
}

// A short write counts as failure. MSG_NOSIGNAL turns a closed peer into an error return; without
// it SIGPIPE would end the whole test program.
bool send_message(int fd, const std::string& text) {
  const std::string wire = wire_of(text);
  return ::send(fd, wire.data(), wire.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(wire.size());
}

int connect_to(const std::string& path) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strcpy(addr.sun_path, path.c_str());
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

TEST(SingleInstance, ALaterStartHandsItsCommandLineOverAndWaitsForTheAnswer) {
  TempFolder run;
  std::vector<SecondLaunch> received;
  TestLoop loop;
  InstanceStart first = forward_or_become(run.path, kId, {"tessaline"}, "/first", [&](SecondLaunch launch) {
    received.push_back(std::move(launch));
  }, loop.post);
  ASSERT_FALSE(first.forwarded);
  ASSERT_TRUE(first.listener);
  EXPECT_TRUE(std::filesystem::exists(run / (std::string(kId) + "-sim")));
  EXPECT_EQ(testing::mode_of(run / (std::string(kId) + "-siw")), 0600u);

  // On a thread of its own, because the call returns only once it is answered, and the answer
  // needs the test thread to accept the connection.
  auto later = std::async(std::launch::async, [&] {
    return forward_or_become(run.path, kId, {"/usr/bin/tessaline", "a.fountain", "b.fdx"}, "/home/ann/scripts",
                             [](SecondLaunch) { ADD_FAILURE() << "the later start must not listen"; }, nullptr);
  });
  loop.serve_until(*first.listener, later);
  InstanceStart second = later.get();
  EXPECT_TRUE(second.forwarded);
  EXPECT_FALSE(second.listener);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].cwd, "/home/ann/scripts");
  EXPECT_EQ(received[0].args, (std::vector<std::string>{"/usr/bin/tessaline", "a.fountain", "b.fdx"}));

  // When the running instance ends, the next start becomes the instance, despite leftovers.
  first.listener.reset();
  // Destroying the listener gave up the instance's place, so the same process can take it again
  // under the same id.
  InstanceStart next = forward_or_become(run.path, kId, {"tessaline"}, "/", nullptr, nullptr);
  EXPECT_FALSE(next.forwarded);
  EXPECT_TRUE(next.listener);
}

TEST(SingleInstance, ALeftOverSocketIsReplacedAndALockWithoutSocketMeansAnOrdinaryStart) {
  TempFolder run;
  const std::string socket_path = run / (std::string(kId) + "-siw");
  testing::write_file(socket_path, "stale");
  InstanceStart first = forward_or_become(run.path, kId, {"tessaline"}, "/", nullptr, nullptr);
  ASSERT_TRUE(first.listener);
  EXPECT_GE(first.listener->fd(), 0);

  ::unlink(socket_path.c_str());  // the instance's socket is gone, its lock is still held
  // The third outcome: neither forwarded nor listening. The held lock keeps this start from
  // becoming the instance, and without a socket there is nobody to hand the command line to, so it
  // just carries on.
  InstanceStart second = forward_or_become(run.path, kId, {"tessaline", "x"}, "/", nullptr, nullptr);
  EXPECT_FALSE(second.forwarded);
  EXPECT_FALSE(second.listener);
}

TEST(SingleInstance, OtherKindsAreAnsweredButNotDelivered) {
  TempFolder run;
  int delivered = 0;
  TestLoop loop;
  InstanceStart first =
      forward_or_become(run.path, kId, {"tessaline"}, "/", [&](SecondLaunch) { ++delivered; }, loop.post);
  ASSERT_TRUE(first.listener);
  auto client = std::async(std::launch::async, [&] {
    int fd = connect_to(run / (std::string(kId) + "-siw"));
    // A kind other than kSecondLaunchKind, with a length of 2 that matches the body: "x" and its
    // closing NUL.
    uint32_t header[2] = {7, 2};
    ::send(fd, header, sizeof header, 0);
    ::send(fd, "x", 2, 0);
    // Starts at 0, so a connection closed without an answer cannot pass for the expected 1.
    uint32_t answer = 0;
    ::recv(fd, &answer, sizeof answer, MSG_WAITALL);
    ::close(fd);
    return answer;
  });
  loop.serve_until(*first.listener, client);
  EXPECT_EQ(client.get(), 1u);
  EXPECT_EQ(delivered, 0);
}

TEST(SingleInstance, APeerThatStaysSilentHoldsNoOtherStartBack) {
  TempFolder run;
  std::vector<SecondLaunch> received;
  TestLoop loop;
  InstanceStart first = forward_or_become(run.path, kId, {"tessaline"}, "/",
                                          [&](SecondLaunch launch) { received.push_back(std::move(launch)); }, loop.post);
  ASSERT_TRUE(first.listener);
  const std::string socket_path = run / (std::string(kId) + "-siw");
  int silent = connect_to(socket_path);
  ASSERT_GE(silent, 0);
  loop.turn(*first.listener);  // accepts the silent peer, and must not wait for it

  // A whole later start is served while the silent peer still says nothing.
  auto later = std::async(std::launch::async, [&] {
    return forward_or_become(run.path, kId, {"tessaline", "a|b.fountain"}, "/w", nullptr, nullptr).forwarded;
  });
  loop.serve_until(*first.listener, later);
  EXPECT_TRUE(later.get());
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].args, (std::vector<std::string>{"tessaline", "a|b.fountain"}));

  // The silent peer, speaking at last within its time, is heard too.
  ASSERT_TRUE(send_message(silent, encode_second_launch("/s", {"tessaline", "late.fountain"})));
  // Only the reading waits on the other thread; the message was already sent in full above, so the
  // turns below find it ready to be read.
  auto answered = std::async(std::launch::async, [silent] {
    uint32_t answer = 0;
    return ::recv(silent, &answer, sizeof answer, MSG_WAITALL) == sizeof answer && answer == 1;
  });
  loop.serve_until(*first.listener, answered);
  EXPECT_TRUE(answered.get());
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[1].cwd, "/s");
  ::close(silent);
}

TEST(SingleInstance, APeerTricklingItsMessageIsCutOffAtTheDeadlineForTheWhole) {
  TempFolder run;
  int delivered = 0;
  TestLoop loop;
  InstanceStart first = forward_or_become(run.path, kId, {"tessaline"}, "/", [&](SecondLaunch) { ++delivered; },
                                          loop.post, std::chrono::milliseconds(400));
  ASSERT_TRUE(first.listener);
  // The text is 3 + 10 + 14 = 27 bytes, 35 with the header. At 100 ms a byte it needs 3.5 s, far
  // beyond the 400 ms given to the listener, so only the first few bytes can arrive in time.
  const std::string wire = wire_of(encode_second_launch("/t", {"tessaline", "slow.fountain"}));
  // One byte every 100 ms: each comes well within any per-read limit, the whole never does.
  auto trickle = std::async(std::launch::async, [&] {
    int fd = connect_to(run / (std::string(kId) + "-siw"));
    std::size_t sent = 0;
    for (; sent < wire.size(); ++sent) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      // The send fails once the listener has closed its end, and the loop stops with sent below
      // wire.size(). Only a listener that took all 35 bytes would let it reach the full size.
      if (::send(fd, wire.data() + sent, 1, MSG_NOSIGNAL) != 1) break;
    }
    ::close(fd);
    return sent;
  });
  loop.serve_until(*first.listener, trickle);
  EXPECT_LT(trickle.get(), wire.size()) << "the listener kept reading past its deadline";
  EXPECT_EQ(delivered, 0);
}

TEST(SingleInstance, APeerOfAnotherUserIsNotHeard) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to start a peer under another user";
  TempFolder run;
  ::chmod(run.path.c_str(), 0755);
  int delivered = 0;
  TestLoop loop;
  InstanceStart first =
      forward_or_become(run.path, kId, {"tessaline"}, "/", [&](SecondLaunch) { ++delivered; }, loop.post);
  ASSERT_TRUE(first.listener);
  const std::string socket_path = run / (std::string(kId) + "-siw");
  ::chmod(socket_path.c_str(), 0666);  // let the stranger reach the socket, so the uid check is what stops it

  pid_t child = ::fork();
  // The child leaves through _exit alone, so the parent's TempFolder and listener are not torn
  // down a second time from here. Its status tells the cases apart: 3 could not change user, 4
  // could not connect, 1 got an answer, 0 was turned away without one.
  if (child == 0) {
    if (::setuid(65534) != 0) ::_exit(3);
    int fd = connect_to(socket_path);
    if (fd < 0) ::_exit(4);
    const std::string text = encode_second_launch("/", {"tessaline", "/etc/passwd"});
    uint32_t header[2] = {kSecondLaunchKind, static_cast<uint32_t>(text.size())};
    ::send(fd, header, sizeof header, MSG_NOSIGNAL);
    ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    uint32_t answer = 0;
    ssize_t got = ::recv(fd, &answer, sizeof answer, MSG_WAITALL);
    ::_exit(got == sizeof answer ? 1 : 0);
  }
  auto exited = std::async(std::launch::async, [child] {
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
  });
  loop.serve_until(*first.listener, exited);
  int status = exited.get();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the stranger got an answer";
  EXPECT_EQ(delivered, 0);
}

TEST(RuntimeFolder, UsesAPrivateXdgRuntimeDirElseMakesOneOfItsOwn) {
  TempFolder dir;
  testing::FaultEnv env;
  std::filesystem::create_directory(dir / "xdg");
  ::chmod((dir / "xdg").c_str(), 0700);
  env.vars["XDG_RUNTIME_DIR"] = dir / "xdg";
  env.vars["TMPDIR"] = dir.path;
  EXPECT_EQ(instance_runtime_folder(env, kId).value(), dir / "xdg");

  ::chmod((dir / "xdg").c_str(), 0775);
  // With XDG_RUNTIME_DIR open to its group, the folder is made under TMPDIR instead; for user 1000
  // its name ends in "desktop-1000".
  const std::string own = dir / (std::string(kId) + "-" + std::to_string(::geteuid()));
  auto folder = instance_runtime_folder(env, kId);
  ASSERT_TRUE(folder.ok()) << folder.error();
  EXPECT_EQ(folder.value(), own);
  EXPECT_EQ(testing::mode_of(own), 0700u);

  // Someone else's folder, or a link, at that name is refused.
  std::filesystem::remove(own);
  ::symlink((dir / "xdg").c_str(), own.c_str());
  EXPECT_FALSE(instance_runtime_folder(env, kId).ok());
  // The link is refused for being a link, although it leads to a real folder.
  EXPECT_EQ(ensure_private_folder(env, own), ENOTDIR);
  std::filesystem::remove(own);
  std::filesystem::create_directory(own);
  ::chown(own.c_str(), 65534, 65534);
  // Only root can give a folder away. For other users the chown above fails and the folder stays
  // their own, so there is nothing to refuse.
  if (::geteuid() == 0) {
    EXPECT_EQ(ensure_private_folder(env, own), EPERM);
  }
}

}  // namespace
}  // namespace tessaline

namespace tessaline {
namespace {

// The handle of a framework whose event loop is the test's own thread: the facility's watch
// is recorded and served when the test pumps it.
struct LoopHandle {
  AppHandle handle;
  // Stays -1 until init asks for a watch. poll skips a negative descriptor, so serve_until then
  // only runs posted tasks and never calls an empty on_ready.
  int fd = -1;
  std::function<void()> on_ready;
  std::mutex mutex;
  std::deque<std::function<void()>> posted;
  LoopHandle() {
    handle.watch_readable = [this](int watched, std::function<void()> ready) {
      fd = watched;
      on_ready = std::move(ready);
    };
    handle.post_to_main = [this](std::function<void()> task) {
      std::lock_guard lock(mutex);
      posted.push_back(std::move(task));
    };
  }
  template <class T>
  void serve_until(std::future<T>& done) {
    while (done.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 20) > 0) on_ready();
      std::deque<std::function<void()>> ready;
      {
        std::lock_guard lock(mutex);
        ready.swap(posted);
      }
      for (auto& task : ready) task();
    }
  }
};

class SingleInstanceFacilityTest : public ::testing::Test {
 protected:
  SingleInstanceFacilityTest() {
    // Both starts are given this same env, which is how they settle on one runtime folder and find
    // each other.
    env.vars["TMPDIR"] = run.path;
    testing::write_file(run / "Pilot.fountain", "x");
    testing::write_file(run / "Second.fdx", "x");
    testing::write_file(run / "a|b.fountain", "x");
  }

  // A later start with two files, made from the run folder on a thread of its own (it waits
  // for the running instance's answer); answers its exit code, if any.
  std::future<std::optional<int>> later_start() {
    // A packaged_task on a detached thread, not std::async: the future of std::async waits in its
    // destructor, so a start that hangs would hang the test with it. The task uses the fixture's
    // run, env and config through this.
    std::packaged_task<std::optional<int>()> task([this] {
      Facility later = single_instance_facility(
          {{"tessaline", "Pilot.fountain", "Second.fdx", "a|b.fountain"}, [] { return nullptr; }, nullptr, &env});
      testing::InFolder there(run.path);  // the later start's working folder names the files
      // Has no watch_readable, so a later start that finds no instance to forward to cannot become
      // one that serves others.
      AppHandle unused;
      return later.init(config, unused).exit_now;
    });
    auto done = task.get_future();
    std::thread(std::move(task)).detach();  // a start that never gets its answer fails the test, not the run
    return done;
  }

  TempFolder run;
  testing::FaultEnv env;
  AppConfig config;
  PendingOpens pending;
};

TEST_F(SingleInstanceFacilityTest, ALaterStartIsServedOnTheMainLoopAndEndsWithZero) {
  const auto main_thread = std::this_thread::get_id();
  std::vector<std::pair<std::string, nlohmann::json>> events;
  int shown = 0;
  LoopHandle loop;
  loop.handle.emit = [&](const std::string& name, const nlohmann::json& payload) {
    EXPECT_EQ(std::this_thread::get_id(), main_thread) << "the second-launch callback runs on the main thread";
    events.emplace_back(name, payload);
  };
  loop.handle.show_main_window = [&] {
    EXPECT_EQ(std::this_thread::get_id(), main_thread);
    ++shown;
  };

  Facility first = single_instance_facility({{"tessaline"}, [this] { return &pending; }, nullptr, &env});
  EXPECT_EQ(first.name, "single-instance");
  // An empty exit_now means the program goes on starting; a start that was forwarded answers 0
  // instead.
  EXPECT_EQ(first.init(config, loop.handle).exit_now, std::nullopt);
  ASSERT_GE(loop.fd, 0) << "the running instance asks the loop to watch its socket";

  auto later = later_start();
  loop.serve_until(later);
  EXPECT_EQ(later.get(), 0);
  const std::vector<std::string> files = {run / "Pilot.fountain", run / "Second.fdx", run / "a|b.fountain"};
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].first, "tessaline://open-files");
  EXPECT_EQ(events[0].second, nlohmann::json(files));
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(pending.take(), files);
}

TEST_F(SingleInstanceFacilityTest, WithoutALoopToWatchWithEveryStartRunsAlone) {
  AppHandle no_loop;
  no_loop.emit = [](const std::string&, const nlohmann::json&) { ADD_FAILURE() << "nobody serves later starts"; };
  Facility first = single_instance_facility({{"tessaline"}, [this] { return &pending; }, nullptr, &env});
  // With watch_readable unset this start must not keep the instance's place, or later starts would
  // forward to a socket that is never served.
  EXPECT_EQ(first.init(config, no_loop).exit_now, std::nullopt);

  // The later start is not left waiting on a lock nobody serves: it becomes an ordinary start.
  auto later = later_start();
  // Bounded, because get() alone would wait forever on a start that never returns.
  ASSERT_EQ(later.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "the later start hangs";
  EXPECT_EQ(later.get(), std::nullopt);
}

}  // namespace
}  // namespace tessaline
