#include "file_commands.h"

#include <fcntl.h>

#include <cerrno>

namespace tessaline {

namespace {

constexpr std::size_t kReadChunk = 1 << 16;

std::string failed(const std::string& what, const std::string& path, int err) {
  return what + " " + path + ": " + os_error_text(err);
}

template <class T>
Outcome<T> fail(std::string error) {
  return Outcome<T>::failure(std::move(error));
}

// One component of a path as the parent/name split sees it: the text between separators, with
// "." dropped except as the very first component of a relative path.
struct Component {
  enum class Kind { root, current, parent, normal } kind;
  std::size_t start;
  std::size_t end;
};

std::vector<Component> components(const std::string& path) {
  std::vector<Component> out;
  std::size_t i = 0;
  if (!path.empty() && path[0] == '/') {
    out.push_back({Component::Kind::root, 0, 1});
    while (i < path.size() && path[i] == '/') ++i;
  }
  while (i < path.size()) {
    std::size_t end = path.find('/', i);
    if (end == std::string::npos) end = path.size();
    std::string_view piece(path.data() + i, end - i);
    if (piece == "..") {
      out.push_back({Component::Kind::parent, i, end});
    } else if (piece == ".") {
      if (out.empty()) out.push_back({Component::Kind::current, i, end});
    } else {
      out.push_back({Component::Kind::normal, i, end});
    }
    i = end;
    while (i < path.size() && path[i] == '/') ++i;
  }
  return out;
}

// The text before the last component, without trailing separators or "." steps (the root and a
// leading "." stay).
std::string parent_text(const std::string& path, const std::vector<Component>& parts) {
  if (parts.size() < 2) return "";
  const Component& before = parts[parts.size() - 2];
  return path.substr(0, before.end);
}

std::string join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

struct FdCloser {
  Env& env;
  int fd;
  ~FdCloser() {
    if (fd >= 0) env.close(fd);
  }
};

bool permission_denied(int err) { return err == EACCES || err == EPERM; }

// Creates `sibling` as a new file. An earlier left-over of that name (or anything planted there,
// a link included) is removed first instead of being opened, so the write never goes through it.
int create_sibling(Env& env, const std::string& sibling, int& fd) {
  const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW;
  int err = env.open(sibling, flags, 0666, fd);
  if (err != EEXIST) return err;
  if (int gone = env.unlink(sibling); gone != 0 && gone != ENOENT) return gone;
  return env.open(sibling, flags, 0666, fd);
}

// Makes the rename durable: without it a power cut can bring back the old directory entry.
std::optional<std::string> sync_folder(Env& env, const std::string& folder) {
  const std::string name = folder.empty() ? "." : folder;
  int fd = -1;
  if (int err = env.open(name, O_RDONLY | O_DIRECTORY, 0, fd)) return failed("flush", name, err);
  FdCloser closer{env, fd};
  int err = env.fsync(fd);
  // Some file systems cannot sync a folder; the rename is then as durable as they make it.
  if (err != 0 && err != EINVAL && err != ENOTSUP) return failed("flush", name, err);
  return std::nullopt;
}

}  // namespace

bool is_regular_file(Env& env, const std::string& path) {
  if (path.empty()) return false;
  struct stat st {};
  return env.stat(path, st) == 0 && S_ISREG(st.st_mode);
}

Outcome<std::vector<uint8_t>> read_binary_file(Env& env, const std::string& path) {
  // The status comes first so that a FIFO or a device is never opened: opening one can block
  // or have effects of its own.
  struct stat st {};
  if (int err = env.stat(path, st)) return fail<std::vector<uint8_t>>(failed("read", path, err));
  if (S_ISDIR(st.st_mode)) return fail<std::vector<uint8_t>>(failed("read", path, EISDIR));
  if (!S_ISREG(st.st_mode)) return fail<std::vector<uint8_t>>(failed("read", path, EINVAL));

  int fd = -1;
  if (int err = env.open(path, O_RDONLY | O_NONBLOCK, 0, fd)) return fail<std::vector<uint8_t>>(failed("read", path, err));
  FdCloser closer{env, fd};
  // The name may have been replaced between the two looks.
  if (int err = env.fstat(fd, st)) return fail<std::vector<uint8_t>>(failed("read", path, err));
  if (!S_ISREG(st.st_mode)) return fail<std::vector<uint8_t>>(failed("read", path, S_ISDIR(st.st_mode) ? EISDIR : EINVAL));

  // Room for the size the status gave plus one chunk, so the usual file is read without
  // growing; a file that grows meanwhile is still read to its end.
  std::vector<uint8_t> bytes;
  bytes.reserve(static_cast<std::size_t>(st.st_size) + kReadChunk);
  for (;;) {
    if (bytes.capacity() - bytes.size() < kReadChunk / 4) bytes.reserve(bytes.capacity() * 2);
    const std::size_t used = bytes.size();
    bytes.resize(bytes.capacity());
    std::size_t got = 0;
    int err = env.read(fd, bytes.data() + used, bytes.size() - used, got);
    bytes.resize(used + got);
    if (err == EINTR) continue;
    if (err) return fail<std::vector<uint8_t>>(failed("read", path, err));
    if (got == 0) break;
  }
  return bytes;
}

Outcome<std::string> read_text_file(Env& env, const std::string& path) {
  auto read = read_binary_file(env, path);
  if (!read.ok()) return fail<std::string>(read.error());
  const auto& bytes = read.value();
  std::string text(bytes.begin(), bytes.end());
  if (!is_valid_utf8(text)) return fail<std::string>("read " + path + ": stream did not contain valid UTF-8");
  return text;
}

Outcome<std::string> temporary_sibling(const std::string& path) {
  const auto parts = components(path);
  if (parts.empty() || parts.back().kind == Component::Kind::root)
    return fail<std::string>(path + " has no parent directory");
  if (parts.back().kind != Component::Kind::normal) return fail<std::string>(path + " names no file");
  const Component& last = parts.back();
  const std::string name = path.substr(last.start, last.end - last.start);
  return join(parent_text(path, parts), "." + name + ".tessaline-tmp");
}

std::optional<std::string> write_all_synced(Env& env, int fd, std::span<const uint8_t> bytes,
                                            const std::string& path) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    std::size_t wrote = 0;
    int err = env.write(fd, bytes.data() + done, bytes.size() - done, wrote);
    if (err == EINTR) continue;
    if (err) return failed("write", path, err);
    if (wrote == 0) return "write " + path + ": failed to write whole buffer";
    done += wrote;
  }
  if (int err = env.fsync(fd)) return failed("flush", path, err);
  return std::nullopt;
}

std::optional<std::string> write_atomic(Env& env, const std::string& path, std::span<const uint8_t> bytes) {
  const bool sandboxed = env.getenv("APP_SANDBOX_CONTAINER_ID").has_value();
  auto sibling_or_error = temporary_sibling(path);
  if (!sibling_or_error.ok()) return sibling_or_error.error();
  const std::string& sibling = sibling_or_error.value();

  int fd = -1;
  int err = create_sibling(env, sibling, fd);
  if (err != 0) {
    if (!(sandboxed && permission_denied(err))) return failed("create", sibling, err);
    // A sandbox may allow writing the chosen file but no new name beside it.
    int target = -1;
    if (int open_err = env.open(path, O_WRONLY | O_CREAT | O_TRUNC, 0666, target))
      return failed("save", path, open_err);
    FdCloser closer{env, target};
    return write_all_synced(env, target, bytes, path);
  }

  {
    FdCloser closer{env, fd};
    // The replaced file keeps its permission bits (a script kept private stays private).
    struct stat old {};
    if (env.stat(path, old) == 0 && S_ISREG(old.st_mode)) env.fchmod(fd, old.st_mode & 07777);
    if (auto error = write_all_synced(env, fd, bytes, sibling)) return error;
  }

  if (int rename_err = env.rename(sibling, path)) {
    env.unlink(sibling);
    return failed("save", path, rename_err);
  }
  const auto parts = components(path);
  return sync_folder(env, parent_text(path, parts));
}

}  // namespace tessaline
