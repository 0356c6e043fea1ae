/*
 * Keeps telemetry entries as files, one per entry, and hands them back as JSON. put, remove and
 * take each resolve the telemetry root, build a path from the bucket and work on the folder
 * directly, answering a failed reply when no path can be built. put writes under a temporary name
 * and renames it into place; listing accepts only names ending in "json", so neither take nor the
 * queue limit counts a half-written file. take consumes what it returns, reading each file before
 * unlinking it. identity stands apart and combines fixed values with the system version and the
 * build's platform.
 */
#include "telemetry_store.h"

#include <algorithm>
#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unicode/uchar.h>

#include "utf8_text.h"

namespace tessaline::telemetry {

namespace {

using json = nlohmann::json;

// Writes all of `text` to a new or truncated file; 0 or the errno of the failed step.
int write_whole_file(const std::string& path, std::string_view text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  size_t done = 0;
  int err = 0;
  // write may accept only part of the text, so each round resumes at `done`.
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that accepts nothing sets no errno, so it becomes EIO instead of looping forever.
      err = n < 0 ? errno : EIO;
      break;
    }
    done += static_cast<size_t>(n);
  }
  // close can report a late write error, but an earlier error wins. EINTR is ignored because Linux
  // has already released the descriptor.
  if (::close(fd) != 0 && err == 0 && errno != EINTR) err = errno;
  return err;
}

// The whole content of a regular file, or nothing when it cannot be opened or read (a folder
// named like an entry opens but cannot be read).
std::optional<std::string> read_whole_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string out;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return out;
}

// Milliseconds since 1970, or 0 when stat fails or the time is earlier: 5 s and 250000000 ns give
// 5250.
uint64_t mtime_ms_of(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || st.st_mtim.tv_sec < 0) return 0;
  return static_cast<uint64_t>(st.st_mtim.tv_sec) * 1000 + static_cast<uint64_t>(st.st_mtim.tv_nsec) / 1000000;
}

// An entry's name: not "..", a dot somewhere after the first character, and exactly "json"
// after the last dot (so "x.JSON", "x.json.bak" and ".json" are not entries).
bool is_json_name(std::string_view name) {
  if (name == ".." || name.find('.', 1) == std::string_view::npos) return false;
  return name.substr(name.rfind('.') + 1) == "json";
}

// Name order: byte-wise over the whole file name.
void sort_names(std::vector<std::string>& names) { std::sort(names.begin(), names.end()); }

// Trims Unicode white space, not just ASCII, from both ends. An ill-formed sequence ends the
// trimming on its side and is kept.
std::string trim_white_space(std::string_view s) {
  size_t begin = 0, end = s.size(), n = 0;
  while (begin < end) {
    const int32_t c = decode_utf8(s.substr(begin), n);
    if (c < 0 || !u_isUWhiteSpace(c)) break;
    begin += n;
  }
  while (end > begin) {
    size_t start = end - 1;  // step back to the lead byte of the last code point
    while (start > begin && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
    const int32_t c = decode_utf8(s.substr(start, end - start), n);
    // The decoded length must cover the whole step back; otherwise stray continuation bytes would
    // be cut off along with a valid character.
    if (c < 0 || n != end - start || !u_isUWhiteSpace(c)) break;
    end = start;
  }
  return std::string(s.substr(begin, end - begin));
}

}  // namespace

TelemetryStore::TelemetryStore(DataFolderResolver data_folder, std::string system_version_file)
    : root_(std::move(data_folder)), system_version_file_(std::move(system_version_file)) {}

TelemetryStore& TelemetryStore::process() {
  static TelemetryStore* store = new TelemetryStore(system_data_folder);  // never destroyed
  return *store;
}

Result<std::vector<std::string>> list_json_names(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  // Only the errno text is given here, without the folder; take adds the path itself.
  if (dir == nullptr) return Result<std::vector<std::string>>::fail(io_error_text(errno));
  std::vector<std::string> names;
  while (const dirent* item = ::readdir(dir))
    if (is_json_name(item->d_name)) names.emplace_back(item->d_name);
  ::closedir(dir);
  return Result<std::vector<std::string>>::ok(std::move(names));
}

CommandReply TelemetryStore::put(std::string_view bucket, const std::string& id, std::string_view text) {
  const auto root = root_.telemetry_root();
  if (!root.ok()) return CommandReply::fail(root.error());
  const auto entry = telemetry_path(root.value(), bucket, id);
  if (!entry.ok()) return CommandReply::fail(entry.error());
  const std::string& entry_path = entry.value();
  // Dropping the four letters "json" keeps the dot, so "a.json" is written as "a.tmp" in the same
  // folder, where rename can replace the entry in one step.
  const std::string temp_path = entry_path.substr(0, entry_path.size() - 4) + "tmp";
  if (int err = write_whole_file(temp_path, text); err != 0)
    return CommandReply::fail("write " + quoted_form(temp_path) + ": " + io_error_text(err));
  if (::rename(temp_path.c_str(), entry_path.c_str()) != 0)
    return CommandReply::fail("rename " + quoted_form(entry_path) + ": " + io_error_text(errno));
  // The entry is already in place here, so a failure below is reported although the text was
  // saved.
  if (bucket == "queue") {
    const auto folder = telemetry_path(root.value(), "queue");
    if (!folder.ok()) return CommandReply::fail(folder.error());
    auto listed = list_json_names(folder.value());
    if (!listed.ok()) return CommandReply::fail(listed.error());
    std::vector<std::string> names = listed.value();
    if (names.size() > kQueueLimit) {
      sort_names(names);
      // With 203 names the first three in name order go. The size check above also keeps the
      // unsigned subtraction from wrapping.
      for (size_t i = 0; i < names.size() - kQueueLimit; ++i)
        ::unlink(join_path(folder.value(), names[i]).c_str());  // a failed deletion is ignored
    }
  }
  return CommandReply::ok();
}

CommandReply TelemetryStore::remove(std::string_view bucket, const std::string& id) {
  const auto root = root_.telemetry_root();
  if (!root.ok()) return CommandReply::fail(root.error());
  const auto entry = telemetry_path(root.value(), bucket, id);
  if (!entry.ok()) return CommandReply::fail(entry.error());
  // An entry or folder that does not exist counts as removed, so repeating the call succeeds.
  if (::unlink(entry.value().c_str()) != 0 && errno != ENOENT && errno != ENOTDIR)
    return CommandReply::fail("remove " + quoted_form(entry.value()) + ": " + io_error_text(errno));
  return CommandReply::ok();
}

CommandReply TelemetryStore::take(std::string_view bucket) {
  const auto root = root_.telemetry_root();
  if (!root.ok()) return CommandReply::fail(root.error());
  const auto folder = telemetry_path(root.value(), bucket);
  if (!folder.ok()) return CommandReply::fail(folder.error());
  auto listed = list_json_names(folder.value());
  if (!listed.ok()) return CommandReply::fail("read " + quoted_form(folder.value()) + ": " + listed.error());
  std::vector<std::string> names = listed.value();
  // readdir promises no order, so the name order of the answer comes from this sort.
  sort_names(names);
  json entries = json::array();
  for (const std::string& name : names) {
    const std::string path = join_path(folder.value(), name);
    std::optional<std::string> text = read_whole_file(path);
    if (!text || !is_valid_utf8(*text)) continue;  // stays for the next take
    // File names can hold arbitrary bytes, while the id goes into a JSON string that must be
    // UTF-8. Cutting at the last dot turns "a.b.json" into "a.b".
    const std::string id = to_valid_utf8(std::string_view(name).substr(0, name.rfind('.')), Replacement::per_byte);
    // The modification time must be read before the unlink; afterwards stat would fail and give 0.
    entries.push_back(json::array({id, std::move(*text), mtime_ms_of(path)}));
    ::unlink(path.c_str());  // a failed deletion only means the entry comes back next time
  }
  return CommandReply::ok(std::move(entries));
}

std::string product_version_of(std::string_view plist) {
  const size_t key = plist.find("<key>ProductVersion</key>");
  if (key == std::string_view::npos) return {};
  // Searching from the key onwards skips the values of keys that come before it.
  const std::string_view rest = plist.substr(key);
  const size_t open = rest.find("<string>");
  const size_t close = rest.find("</string>");
  if (open == std::string_view::npos || close == std::string_view::npos) return {};
  const size_t value = open + std::string_view("<string>").size();
  // A closing marker ahead of the value would make `close - value` wrap around.
  if (close < value) return {};
  return trim_white_space(rest.substr(value, close - value));
}

// Both halves are fixed when the program is built, so this describes the build target and not the
// running machine.
std::string device_word() {
#if defined(__x86_64__)
  constexpr const char* arch = "x86_64";
#elif defined(__aarch64__)
  constexpr const char* arch = "aarch64";
#else
  constexpr const char* arch = "unknown";
#endif
#if defined(__linux__)
  constexpr const char* os = "linux";
#else
  constexpr const char* os = "unknown";
#endif
  return std::string(os) + "-" + arch;
}

json TelemetryStore::identity() const {
  std::optional<std::string> plist = read_whole_file(system_version_file_);
  // A missing, unreadable or non-UTF-8 file becomes "", so the version text placed in the JSON is
  // valid UTF-8.
  std::string os_version = plist && is_valid_utf8(*plist) ? product_version_of(*plist) : std::string();
  return json::array({"1.0.1", "", std::move(os_version), device_word()});
}

}  // namespace tessaline::telemetry
