#include "printing.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unicode/uchar.h>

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

int spawn_detached(const std::vector<std::string>& argv) {
  if (argv.empty()) return EINVAL;
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  int err = ::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
  if (err != 0) return err;
  // Nobody waits for the viewer; a thread of its own reaps the child so it leaves no zombie.
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return 0;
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

  if (int err = setup.spawn({setup.opener, path})) return "print: open " + path + ": " + os_error_text(err);
  return std::nullopt;
}

}  // namespace tessaline
