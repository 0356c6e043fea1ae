#include "file_commands.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>

namespace tessaline {

namespace {

constexpr std::size_t kReadChunk = 1 << 16;

std::string too_large(off_t size) {
  const auto megabytes = (static_cast<uint64_t>(size) + 500'000) / 1'000'000;
  return "This file is too large to open (" + std::to_string(megabytes) + " MB).";
}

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

constexpr std::string_view kSiblingSuffix = ".tessaline-tmp";
constexpr std::size_t kSiblingStemBytes = 32;
constexpr std::size_t kSiblingRandomChars = 6;
constexpr std::string_view kSiblingAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int kSiblingAttempts = 16;
constexpr int kMaxLinkHops = 40;

// The start of every sibling name of the file `name`: "." + at most 32 bytes of the name (cut
// at a character boundary) + ".". Short enough that a name of 255 bytes still has siblings.
std::string sibling_stem(std::string_view name) {
  std::size_t cut = std::min(name.size(), kSiblingStemBytes);
  while (cut > 0 && cut < name.size() && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
  return "." + std::string(name.substr(0, cut)) + ".";
}

std::string random_chars(Env& env) {
  unsigned char raw[kSiblingRandomChars] = {};
  env.random_bytes(raw, sizeof raw);
  std::string out;
  for (unsigned char c : raw) out += kSiblingAlphabet[c % kSiblingAlphabet.size()];
  return out;
}

// True for the names our saves of `name` give their siblings, including the fixed name that
// earlier versions of the program used.
bool is_sibling_name_of(std::string_view name, std::string_view candidate) {
  if (!candidate.ends_with(kSiblingSuffix)) return false;
  if (candidate == "." + std::string(name) + std::string(kSiblingSuffix)) return true;
  const std::string stem = sibling_stem(name);
  if (candidate.size() != stem.size() + kSiblingRandomChars + kSiblingSuffix.size() || !candidate.starts_with(stem))
    return false;
  std::string_view middle = candidate.substr(stem.size(), kSiblingRandomChars);
  return middle.find_first_not_of(kSiblingAlphabet) == std::string_view::npos;
}

// Removes the plain files left at sibling names of `name` by saves that never finished (the
// program was killed mid-write). Only one save runs at a time, so none of them is in use.
void remove_stale_siblings(Env& env, const std::string& folder, const std::string& name) {
  std::vector<std::string> names;
  if (env.list_folder(folder, names) != 0) return;
  for (const auto& candidate : names) {
    if (!is_sibling_name_of(name, candidate)) continue;
    const std::string path = join(folder, candidate);
    struct stat st {};
    if (env.lstat(path, st) == 0 && S_ISREG(st.st_mode)) env.unlink(path);
  }
}

// Creates a new sibling of `name` in `folder` with `mode`, under a fresh name each attempt; the
// name is never opened through a link or anything else already there.
int create_sibling(Env& env, const std::string& folder, const std::string& name, mode_t mode, std::string& sibling,
                   int& fd) {
  const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW;
  int err = EEXIST;
  for (int attempt = 0; attempt < kSiblingAttempts && err == EEXIST; ++attempt) {
    sibling = join(folder, sibling_stem(name) + random_chars(env) + std::string(kSiblingSuffix));
    err = env.open(sibling, flags, mode, fd);
  }
  return err;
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

// The folder and file name a save of `path` writes, or the refusal text.
struct SaveTarget {
  std::string path;
  std::string folder;
  std::string name;
};

Outcome<SaveTarget> split_target(const std::string& path) {
  const auto parts = components(path);
  if (parts.empty() || parts.back().kind == Component::Kind::root)
    return fail<SaveTarget>(path + " has no parent directory");
  if (parts.back().kind != Component::Kind::normal) return fail<SaveTarget>(path + " names no file");
  const Component& last = parts.back();
  return SaveTarget{path, parent_text(path, parts), path.substr(last.start, last.end - last.start)};
}

// The file a save of `path` replaces: when `path` is a symbolic link, the file it points to
// (through every link of a chain), so that the link stays and its file gets the new text.
Outcome<SaveTarget> resolve_save_target(Env& env, const std::string& path) {
  auto target = split_target(path);
  for (int hop = 0; target.ok(); ++hop) {
    struct stat st {};
    if (env.lstat(target.value().path, st) != 0 || !S_ISLNK(st.st_mode)) return target;
    if (hop == kMaxLinkHops) return fail<SaveTarget>(failed("save", path, ELOOP));
    std::string link;
    if (int err = env.readlink(target.value().path, link)) return fail<SaveTarget>(failed("save", path, err));
    if (link.empty()) return fail<SaveTarget>(failed("save", path, ENOENT));
    target = split_target(link.front() == '/' ? link : join(target.value().folder, link));
  }
  return target;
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

  if (static_cast<uint64_t>(st.st_size) > kMaxOpenBytes) return fail<std::vector<uint8_t>>(too_large(st.st_size));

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
    // A file that grows past the limit while it is read is refused all the same.
    if (bytes.size() > kMaxOpenBytes) return fail<std::vector<uint8_t>>(too_large(static_cast<off_t>(bytes.size())));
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

std::string sibling_stem_of(std::string_view name) { return sibling_stem(name); }

bool is_temporary_sibling_of(std::string_view name, std::string_view candidate) {
  return is_sibling_name_of(name, candidate);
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
  auto resolved = resolve_save_target(env, path);
  if (!resolved.ok()) return resolved.error();
  const SaveTarget& target = resolved.value();

  // The text is never readable by more people than the file it replaces allows, not even for
  // the moment before the final mode is set: the sibling starts private.
  struct stat old {};
  const bool replacing = env.stat(target.path, old) == 0 && S_ISREG(old.st_mode);
  const mode_t final_mode = replacing ? (old.st_mode & 07777) : (0666 & ~env.umask());
  const mode_t start_mode = replacing ? (old.st_mode & 0600) : 0600;

  remove_stale_siblings(env, target.folder, target.name);
  std::string sibling;
  int fd = -1;
  int err = create_sibling(env, target.folder, target.name, start_mode, sibling, fd);
  if (err != 0) {
    if (!(sandboxed && permission_denied(err))) return failed("create", sibling, err);
    // A sandbox may allow writing the chosen file but no new name beside it.
    int in_place = -1;
    if (int open_err = env.open(target.path, O_WRONLY | O_CREAT | O_TRUNC, 0666, in_place))
      return failed("save", path, open_err);
    FdCloser closer{env, in_place};
    return write_all_synced(env, in_place, bytes, target.path);
  }

  std::optional<std::string> error;
  {
    FdCloser closer{env, fd};
    if (int mode_err = env.fchmod(fd, final_mode); mode_err != 0 && replacing)
      error = failed("create", sibling, mode_err);
    if (!error) error = write_all_synced(env, fd, bytes, sibling);
  }
  if (error) {
    env.unlink(sibling);
    return error;
  }
  if (int rename_err = env.rename(sibling, target.path)) {
    env.unlink(sibling);
    return failed("save", path, rename_err);
  }
  return sync_folder(env, target.folder);
}

}  // namespace tessaline
