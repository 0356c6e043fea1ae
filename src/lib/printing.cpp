#include "printing.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <unistd.h>
#include <sys/wait.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "private_folder.h"
#include "utf8_text.h"

extern char** environ;

namespace tessaline {

namespace {

// The next scalar value of `s` from `i`; an invalid sequence counts as one U+FFFD per byte.
char32_t next_scalar(std::string_view s, std::size_t& i) {
  std::size_t length = 0;
  const int32_t cp = decode_utf8(s.substr(i), length);
  if (cp < 0) {
    ++i;
    return 0xFFFD;
  }
  i += length;
  return static_cast<char32_t>(cp);
}

bool letter_or_number(char32_t cp) {
  if (u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_ALPHABETIC)) return true;
  int8_t type = u_charType(static_cast<UChar32>(cp));
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

std::string home_cache(Env& env) {
  if (auto cache = env.getenv("XDG_CACHE_HOME"); cache && !cache->empty() && (*cache)[0] == '/') return *cache;
  auto home = env.getenv("HOME");
  if (!home || home->empty()) return "";
  return *home + "/.cache";
}

}  // namespace

std::string print_file_name(std::string_view job_name) {
  std::string out;
  out.reserve(job_name.size());
  std::size_t i = 0;
  while (i < job_name.size()) {
    std::size_t from = i;
    char32_t cp = next_scalar(job_name, i);
    if (cp == '-' || cp == ' ' || (cp != 0xFFFD && letter_or_number(cp)))
      out.append(job_name.substr(from, i - from));
    else
      out += '_';
  }
  std::size_t first = out.find_first_not_of(' ');
  if (first == std::string::npos) return "Untitled.pdf";
  std::size_t last = out.find_last_not_of(' ');
  return out.substr(first, last - first + 1) + ".pdf";
}

namespace {

// The last non-empty line of an opener's standard error, without its line break.
std::string last_line(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  std::size_t start = text.find_last_of('\n');
  return start == std::string::npos ? text : text.substr(start + 1);
}

// Reads what is there on the non-blocking `fd` into `out` (its last 4 KiB kept); false at its end.
bool read_available(int fd, std::string& out) {
  char buffer[1024];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) return false;
    if (n < 0) return errno == EINTR ? true : errno == EAGAIN || errno == EWOULDBLOCK;
    out.append(buffer, static_cast<std::size_t>(n));
    if (out.size() > 4096) out.erase(0, out.size() - 4096);
  }
}

// The rest of an opener's standard error is read to its end by a thread of its own and then
// closed, so that neither the opener nor a viewer it started in the background (which holds the
// same pipe) ever fails writing to it; with `pid`, that thread then reaps the opener.
void drain_in_background(int fd, pid_t pid) {
  std::thread([fd, pid] {
    if (fd >= 0) {
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      char buffer[1024];
      for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0 || (n < 0 && errno != EINTR)) break;
      }
      ::close(fd);
    }
    if (pid > 0) {
      int ended = 0;
      while (::waitpid(pid, &ended, 0) < 0 && errno == EINTR) {
      }
    }
  }).detach();
}

}  // namespace

std::optional<std::string> run_opener(const std::vector<std::string>& argv, std::chrono::milliseconds wait) {
  if (argv.empty()) return os_error_text(EINVAL);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  int err_pipe[2];
  if (::pipe2(err_pipe, O_CLOEXEC) != 0) return os_error_text(errno);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], STDERR_FILENO);
  pid_t pid = 0;
  int err = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(err_pipe[1]);
  const int err_fd = err_pipe[0];
  if (err != 0) {
    ::close(err_fd);
    return os_error_text(err);
  }

  ::fcntl(err_fd, F_SETFL, ::fcntl(err_fd, F_GETFL) | O_NONBLOCK);

  // Until the opener ends or the wait is over, reading what it says on its standard error.
  std::string errors;
  const auto until = std::chrono::steady_clock::now() + wait;
  bool open = true;
  int status = 0;
  for (;;) {
    pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) {
      ::close(err_fd);
      return os_error_text(errno);
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      // Still running: it shows the file itself, and is left to run.
      if (open) drain_in_background(err_fd, pid);
      else {
        ::close(err_fd);
        drain_in_background(-1, pid);
      }
      return std::nullopt;
    }
    const int slice = static_cast<int>(std::min<long long>(left.count(), 50));
    if (open) {
      pollfd ready{err_fd, POLLIN, 0};
      if (::poll(&ready, 1, slice) > 0) open = read_available(err_fd, errors);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(slice));
    }
  }
  if (open && read_available(err_fd, errors)) drain_in_background(err_fd, 0);
  else ::close(err_fd);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return std::nullopt;
  if (std::string said = last_line(errors); !said.empty()) return said;
  if (WIFSIGNALED(status)) return argv[0] + " was ended by signal " + std::to_string(WTERMSIG(status));
  return argv[0] + " ended with status " + std::to_string(WEXITSTATUS(status));
}

PrintFolder print_folder(Env& env, const std::string& identifier) {
  if (auto runtime = user_runtime_folder(env)) {
    PrintFolder folder{*runtime + "/" + identifier + "-print"};
    folder.error = ensure_private_folder(env, folder.path);
    return folder;
  }
  const std::string cache = home_cache(env);
  if (cache.empty()) return PrintFolder{"", ENOENT};
  PrintFolder folder{cache + "/" + identifier + "/print"};
  // The cache folder and the program's folder in it may be made here; only the last is private.
  for (const std::string& parent : {cache, cache + "/" + identifier}) {
    if (int err = env.mkdir(parent, 0700); err != 0 && err != EEXIST) {
      folder.error = err;
      return folder;
    }
  }
  folder.error = ensure_private_folder(env, folder.path);
  return folder;
}

std::optional<std::string> print_pdf(const PrintSetup& setup, std::span<const uint8_t> bytes, std::string_view job_name) {
  Env& env = *setup.env;
  const PrintFolder folder = print_folder(env, setup.identifier);
  const std::string path = folder.path.empty() ? print_file_name(job_name) : folder.path + "/" + print_file_name(job_name);
  if (folder.error) return "print: write " + path + ": " + os_error_text(folder.error);

  int fd = -1;
  if (int err = env.open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0600, fd))
    return "print: write " + path + ": " + os_error_text(err);
  std::size_t done = 0;
  int write_err = 0;
  while (done < bytes.size()) {
    std::size_t wrote = 0;
    int err = env.write(fd, bytes.data() + done, bytes.size() - done, wrote);
    if (err == EINTR) continue;
    if (err) {
      write_err = err;
      break;
    }
    if (wrote == 0) break;
    done += wrote;
  }
  env.close(fd);
  if (write_err) return "print: write " + path + ": " + os_error_text(write_err);
  if (done < bytes.size()) return "print: write " + path + ": failed to write whole buffer";

  if (auto reason = setup.open({setup.opener, path})) return "print: open " + path + ": " + *reason;
  return std::nullopt;
}

}  // namespace tessaline
