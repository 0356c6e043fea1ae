// The second-launch exchange between processes of one user: an exclusive lock on
// "{identifier}-sim" marks the running instance, which listens on the AF_UNIX socket
// "{identifier}-siw"; both live in a private runtime folder. A later start sends one message
// (kind 1542, the text of second_launch.h), waits for the answer 1 and ends with exit code 0.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "second_launch.h"

namespace tessaline {

/// Runs a task later on the main thread (the event loop), in the order posted. Thread safe.
using PostToMain = std::function<void(std::function<void()>)>;

/// How long a later start may take to send its whole message.
inline constexpr std::chrono::milliseconds kSecondLaunchDeadline{5000};

/// The running instance's side: owns the lock and the listening socket until destroyed (the
/// socket's name is removed then; the lock file stays, unlocked). A main loop watches `fd()`
/// and calls `handle_ready` on its thread, which only accepts: each connection is read on a
/// thread of its own, under one deadline for the whole message, so a peer that stalls or
/// trickles never holds the main loop. A complete message is handed to the main loop through
/// `post`, where the callback runs before the answer 1 is sent (so the later start waits for
/// it). The listener object itself is not thread safe: use it from the main loop's thread.
class SecondLaunchListener {
 public:
  SecondLaunchListener(int lock_fd, int listen_fd, std::string socket_path, std::function<void(SecondLaunch)> on_launch,
                       PostToMain post, std::chrono::milliseconds deadline = kSecondLaunchDeadline);
  ~SecondLaunchListener();
  SecondLaunchListener(const SecondLaunchListener&) = delete;
  SecondLaunchListener& operator=(const SecondLaunchListener&) = delete;

  /// The listening socket (non-blocking). Watch it for readability and then call
  /// `handle_ready`; the fd stays owned by the listener. -1 when the lock was taken but the
  /// socket could not be made: then there is nothing to watch.
  int fd() const { return listen_fd_; }

  /// Accepts every later start waiting to connect, without reading: a peer of another user is
  /// dropped unheard, the others are read off this thread (at most a few at once; more are
  /// dropped). A message of kind 1542 reaches the callback; other kinds are answered 1 and
  /// ignored; an incomplete message by the deadline is dropped unanswered.
  void handle_ready();

  /// The state the reading threads share with the listener.
  struct Readers;

 private:
  int lock_fd_;
  int listen_fd_;
  std::string socket_path_;
  std::shared_ptr<Readers> readers_;
};

/// What the start of this process decided.
struct InstanceStart {
  /// True when a running instance took this start's command line: end the process with 0.
  bool forwarded = false;
  /// This process's listener when it became the running instance; empty after a hand-over
  /// and when the exchange is unavailable (then the start goes on as an ordinary one).
  std::unique_ptr<SecondLaunchListener> listener;
};

/// Called before any window exists. Takes the lock in `folder`; when another process holds it,
/// connects to its socket (checking that the peer is this user), sends `cwd` and `argv`, waits
/// for the answer and answers forwarded. When the lock is free, becomes the running instance
/// and listens. When the lock is held but the socket cannot be reached, goes on without a
/// listener. `on_launch` receives later starts on the main loop, through `post`.
InstanceStart forward_or_become(const std::string& folder, const std::string& identifier,
                                const std::vector<std::string>& argv, const std::string& cwd,
                                std::function<void(SecondLaunch)> on_launch, PostToMain post,
                                std::chrono::milliseconds deadline = kSecondLaunchDeadline);

/// This process's working folder as UTF-8 text, or "" when it cannot be read or is not valid UTF-8.
std::string current_folder_text();

}  // namespace tessaline
