/*
 * Finds the telemetry root from the environment and turns a bucket and an id into a path below it.
 * telemetry_path tests the bucket before it touches the disk, because the name becomes a folder.
 * RootCell publishes the root through an atomic pointer that is set once and stays valid as long
 * as the cell. Folders are made either through std::filesystem or, without allocating, by cutting
 * the caller's path in place.
 */
#include "telemetry_paths.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <sys/stat.h>
#include <unicode/uchar.h>

#include "env.h"
#include "utf8_text.h"

namespace tessaline::telemetry {

namespace {

std::optional<std::string> absolute_env(const char* name) {
  const char* value = std::getenv(name);
  // An empty or relative value counts as unset, so XDG_DATA_HOME=data falls through to HOME.
  if (value == nullptr || value[0] != '/') return std::nullopt;
  return std::string(value);
}

bool is_folder(const char* path) {
  struct stat st;
  // stat follows symbolic links, so a link to a folder counts as a folder.
  return ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool is_printable(UChar32 c) {
  switch (u_charType(c)) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SURROGATE:
    case U_PRIVATE_USE_CHAR:
    case U_UNASSIGNED:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
      return false;
    case U_SPACE_SEPARATOR:
      return c == ' ';
    default:
      // A combining mark such as U+0301 would merge with the character before it, so it is escaped
      // too.
      return !u_hasBinaryProperty(c, UCHAR_GRAPHEME_EXTEND);
  }
}

}  // namespace

std::optional<std::string> system_data_folder() {
  if (auto xdg = absolute_env("XDG_DATA_HOME")) return xdg;
  if (auto home = absolute_env("HOME")) return join_path(*home, ".local/share");
  return std::nullopt;
}

std::string join_path(std::string_view base, std::string_view part) {
  std::string out(base);
  if (out.empty() || out.back() != '/') out += '/';
  out += part;
  return out;
}

Result<std::string> RootCell::telemetry_root() {
  // The acquire load pairs with the exchange below, so a reader that sees the pointer also sees
  // the finished string.
  if (const std::string* stored = root_.load(std::memory_order_acquire)) return Result<std::string>::ok(*stored);
  std::optional<std::string> data = resolver_ ? resolver_() : std::nullopt;
  if (!data) return Result<std::string>::fail("unknown path");
  auto* fresh = new std::string(join_path(join_path(*data, kAppIdentifier), "telemetry"));
  const std::string* expected = nullptr;
  // On failure `expected` receives the winner's pointer, so every caller gets the same root even
  // if the resolver answered differently.
  if (!root_.compare_exchange_strong(expected, fresh, std::memory_order_acq_rel)) {
    delete fresh;  // another first resolution stored its root first
    return Result<std::string>::ok(*expected);
  }
  return Result<std::string>::ok(*fresh);
}

bool is_bucket(std::string_view bucket) {
  return bucket == "flights" || bucket == "queue" || bucket == "crashes";
}

bool is_valid_id(std::string_view id) {
  if (id.empty() || id.size() > 80) return false;
  for (char c : id) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

// With only "/a" present, "/a/b/c" fails with ENOENT, the path is cut to "/a/b" for the recursive
// call, and then "/a/b/c" is tried again.
int make_folders_in_place(char* path, size_t size) {
  if (size == 0) return ENOENT;
  if (::mkdir(path, 0777) == 0) return 0;
  int err = errno;
  if (err == EEXIST) return is_folder(path) ? 0 : EEXIST;
  if (err != ENOENT) return err;
  // Make the parent (never the volume root), then try this folder again.
  size_t end = size;
  while (end > 1 && path[end - 1] == '/') --end;
  // Trailing and doubled slashes are skipped, so the parent of "/a//b/" is "/a". A cut of 0 means
  // the parent is the root or the path is a single relative name, and there is nothing left to
  // make.
  size_t slash = end - 1;
  while (slash > 0 && path[slash] != '/') --slash;
  size_t cut = slash;
  while (cut > 0 && path[cut - 1] == '/') --cut;
  if (cut == 0) return err;
  const char saved = path[cut];
  path[cut] = '\0';
  const int up = make_folders_in_place(path, cut);
  // Put back before the result is looked at, so the caller's path is whole on failure as well.
  path[cut] = saved;
  if (up != 0) return up;
  if (::mkdir(path, 0777) == 0) return 0;
  err = errno;
  // Another thread or process may have made the folder since the first attempt, which counts as
  // success.
  return err == EEXIST && is_folder(path) ? 0 : err;
}

int make_folders(const std::string& folder) {
  if (folder.empty()) return ENOENT;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  // create_directories also returns false for a folder that already existed, so only the error
  // code tells a failure.
  if (!error) return 0;
  // A file where the folder itself belongs is reported as mkdir reports it.
  if (error.value() == ENOTDIR && std::filesystem::exists(folder) && !is_folder(folder.c_str())) return EEXIST;
  return error.value();
}

Result<std::string> telemetry_path(const std::string& root, std::string_view bucket,
                                   const std::optional<std::string>& id) {
  if (!is_bucket(bucket)) return Result<std::string>::fail("unknown telemetry bucket " + std::string(bucket));
  std::string folder = join_path(root, bucket);
  if (int err = make_folders(folder); err != 0)
    return Result<std::string>::fail("create " + quoted_form(folder) + ": " + io_error_text(err));
  if (!id) return Result<std::string>::ok(std::move(folder));
  if (!is_valid_id(*id)) return Result<std::string>::fail("bad telemetry id " + quoted_form(*id));
  return Result<std::string>::ok(join_path(folder, *id + ".json"));
}

std::string quoted_form(std::string_view text) {
  std::string out = "\"";
  char buf[16];
  for (size_t i = 0, n = 0; i < text.size(); i += n) {
    const int32_t c = decode_utf8(text.substr(i), n);
    if (c < 0) {
      n = 1;  // each byte of an ill-formed part is shown by itself
      std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned char>(text[i]));
      out += buf;
      continue;
    }
    // Each `continue` here moves the for loop on to the next character; a `break` would let the
    // escaped character be appended a second time below.
    switch (c) {
      case '"': out += "\\\""; continue;
      case '\\': out += "\\\\"; continue;
      case 0: out += "\\0"; continue;
      case '\t': out += "\\t"; continue;
      case '\r': out += "\\r"; continue;
      case '\n': out += "\\n"; continue;
      default: break;
    }
    if (is_printable(c)) {
      out.append(text.substr(i, n));
    } else {
      std::snprintf(buf, sizeof buf, "\\u{%x}", static_cast<unsigned>(c));
      out += buf;
    }
  }
  out += '"';
  return out;
}

std::string io_error_text(int code) { return os_error_text(code); }

}  // namespace tessaline::telemetry
