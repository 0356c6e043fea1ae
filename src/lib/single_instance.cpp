#include "single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <thread>

#include "file_commands.h"

namespace tessaline {

namespace {

// A command line is at most a few MiB; anything longer is not a later start of ours.
constexpr uint32_t kMaxMessage = 16u << 20;
// The later start's own limit on talking to a running instance that does not answer.
constexpr int kPeerTimeoutSeconds = 5;
constexpr uint32_t kAnswer = 1;
// Later starts being read at once; a flood of connections past this is dropped unheard.
constexpr int kMaxReaders = 8;

using Clock = std::chrono::steady_clock;

// Reads exactly `n` bytes before `deadline`; false on a timeout, an error or the peer's end.
bool read_before(int fd, void* data, std::size_t n, Clock::time_point deadline) {
  char* p = static_cast<char*>(data);
  while (n > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd ready{fd, POLLIN, 0};
    int rc = ::poll(&ready, 1, static_cast<int>(left));
    if (rc < 0 && errno == EINTR) continue;
    if (rc <= 0) return false;
    ssize_t r = ::recv(fd, p, n, MSG_DONTWAIT);
    if (r < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (r <= 0) return false;
    p += r;
    n -= static_cast<std::size_t>(r);
  }
  return true;
}

struct Header {
  uint32_t kind;
  uint32_t length;  // bytes of the text, its final NUL included
};

bool write_fully(int fd, const void* data, std::size_t n) {
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

bool read_fully(int fd, void* data, std::size_t n) {
  char* p = static_cast<char*>(data);
  while (n > 0) {
    ssize_t r = ::recv(fd, p, n, 0);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    n -= static_cast<std::size_t>(r);
  }
  return true;
}

bool peer_is_this_user(int fd) {
  struct ucred cred {};
  socklen_t len = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  return cred.uid == ::geteuid();
}

bool socket_address(const std::string& path, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  if (path.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return true;
}

void set_timeouts(int fd) {
  timeval tv{kPeerTimeoutSeconds, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

// The later start's side. False when the running instance could not be reached.
bool forward(const std::string& socket_path, const std::string& cwd, const std::vector<std::string>& argv) {
  sockaddr_un addr;
  if (!socket_address(socket_path, addr)) return false;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool reached = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && peer_is_this_user(fd);
  if (reached) {
    set_timeouts(fd);
    const std::string text = encode_second_launch(cwd, argv);
    Header header{kSecondLaunchKind, static_cast<uint32_t>(text.size())};
    uint32_t answer = 0;
    // The running instance answers once it has handled the start; its answer (or its going
    // away) ends the wait. Once connected, the hand-over counts as done either way.
    if (write_fully(fd, &header, sizeof header) && write_fully(fd, text.data(), text.size()))
      read_fully(fd, &answer, sizeof answer);
  }
  ::close(fd);
  return reached;
}

// Binds and listens at `socket_path`; any earlier socket there is a left-over of an instance
// that ended, because the caller holds the lock.
int listen_at(const std::string& socket_path) {
  sockaddr_un addr;
  if (!socket_address(socket_path, addr)) return -1;
  struct stat st {};
  if (::lstat(socket_path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) ::unlink(socket_path.c_str());
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::chmod(socket_path.c_str(), 0600) != 0 ||
      ::listen(fd, 16) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

struct SecondLaunchListener::Readers {
  std::function<void(SecondLaunch)> on_launch;
  PostToMain post;
  std::chrono::milliseconds deadline;
  std::atomic<int> active{0};
};

namespace {

// One connection, on a thread of its own: the whole message before the deadline, then the
// main loop runs the callback and answers. The fd is closed on every road.
void read_later_start(std::shared_ptr<SecondLaunchListener::Readers> readers, int client) {
  const auto deadline = Clock::now() + readers->deadline;
  Header header{};
  std::string text;
  bool whole = read_before(client, &header, sizeof header, deadline) && header.length <= kMaxMessage;
  if (whole) {
    text.resize(header.length);
    whole = read_before(client, text.data(), text.size(), deadline);
  }
  readers->active.fetch_sub(1);
  if (!whole) {
    ::close(client);
    return;
  }
  const bool deliver = header.kind == kSecondLaunchKind;
  readers->post([readers, client, deliver, text = std::move(text)]() {
    if (deliver && readers->on_launch) {
      try {
        readers->on_launch(decode_second_launch(text));
      } catch (...) {
        // The callback ignores its own failures; nothing may escape into the main loop.
      }
    }
    // Four bytes into an idle socket never block; a peer gone meanwhile is no one's concern.
    ::send(client, &kAnswer, sizeof kAnswer, MSG_DONTWAIT | MSG_NOSIGNAL);
    ::close(client);
  });
}

}  // namespace

SecondLaunchListener::SecondLaunchListener(int lock_fd, int listen_fd, std::string socket_path,
                                           std::function<void(SecondLaunch)> on_launch, PostToMain post,
                                           std::chrono::milliseconds deadline)
    : lock_fd_(lock_fd), listen_fd_(listen_fd), socket_path_(std::move(socket_path)), readers_(std::make_shared<Readers>()) {
  readers_->on_launch = std::move(on_launch);
  readers_->post = std::move(post);
  readers_->deadline = deadline;
}

SecondLaunchListener::~SecondLaunchListener() {
  if (listen_fd_ >= 0) {
    ::close(listen_fd_);
    ::unlink(socket_path_.c_str());
  }
  if (lock_fd_ >= 0) ::close(lock_fd_);
}

void SecondLaunchListener::handle_ready() {
  for (;;) {
    int client = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) {
      if (errno == EINTR) continue;
      return;  // EAGAIN: nobody else waiting
    }
    if (!peer_is_this_user(client) || !readers_->post || readers_->active.load() >= kMaxReaders) {
      ::close(client);
      continue;
    }
    readers_->active.fetch_add(1);
    try {
      std::thread(read_later_start, readers_, client).detach();
    } catch (...) {
      readers_->active.fetch_sub(1);
      ::close(client);
    }
  }
}

InstanceStart forward_or_become(const std::string& folder, const std::string& identifier,
                                const std::vector<std::string>& argv, const std::string& cwd,
                                std::function<void(SecondLaunch)> on_launch, PostToMain post,
                                std::chrono::milliseconds deadline) {
  InstanceStart start;
  const std::string lock_path = folder + "/" + identifier + "-sim";
  const std::string socket_path = folder + "/" + identifier + "-siw";

  int lock_fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (lock_fd < 0) return start;
  int rc;
  do rc = ::flock(lock_fd, LOCK_EX | LOCK_NB);
  while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    ::close(lock_fd);
    start.forwarded = forward(socket_path, cwd, argv);
    return start;
  }
  int listen_fd = listen_at(socket_path);
  if (listen_fd < 0) {
    // Keep the lock anyway: this is the running instance, later starts then run alone.
    start.listener = std::make_unique<SecondLaunchListener>(lock_fd, -1, socket_path, nullptr, nullptr);
    return start;
  }
  start.listener = std::make_unique<SecondLaunchListener>(lock_fd, listen_fd, socket_path, std::move(on_launch),
                                                          std::move(post), deadline);
  return start;
}

std::string current_folder_text() {
  std::vector<char> buf(PATH_MAX);
  while (::getcwd(buf.data(), buf.size()) == nullptr) {
    if (errno != ERANGE) return "";
    buf.resize(buf.size() * 2);
  }
  std::string cwd(buf.data());
  return is_valid_utf8(cwd) ? cwd : "";
}

}  // namespace tessaline
