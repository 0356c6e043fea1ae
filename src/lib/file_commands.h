// Reading whole files and replacing them atomically: the bodies of read_text_file,
// read_binary_file, write_text_file and write_binary_file, and the shell's file test.
// Every failure is one English line in the shape the page shows. Thread safe as far as `env` is.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "env.h"
#include "utf8_text.h"

namespace tessaline {

/// A value, or the one-line error text of the failure.
template <class T>
class Outcome {
 public:
  Outcome(T value) : value_(std::move(value)) {}
  static Outcome failure(std::string error) {
    Outcome out;
    out.error_ = std::move(error);
    return out;
  }
  bool ok() const { return value_.has_value(); }
  T& value() { return *value_; }
  const T& value() const { return *value_; }
  /// The error text; empty when ok().
  const std::string& error() const { return error_; }

 private:
  Outcome() = default;
  std::optional<T> value_;
  std::string error_;
};

/// True only when `path` names an existing regular file (links followed). A folder, a FIFO, a
/// device, a socket, a dangling link, an empty text and every failure answer false.
bool is_regular_file(Env& env, const std::string& path);

/// The largest file the read commands answer: a script is never near it, and the channel to the
/// page carries it without trouble.
inline constexpr uint64_t kMaxOpenBytes = 100'000'000;

/// The whole file. Fails with "read {path}: {error}"; anything but a regular file is refused
/// without being opened for reading, so a FIFO or device never blocks the caller. A file over
/// kMaxOpenBytes is refused before it is read: "This file is too large to open (N MB)."
Outcome<std::vector<uint8_t>> read_binary_file(Env& env, const std::string& path);

/// The whole file as UTF-8 text, unchanged (a byte-order mark stays). Invalid UTF-8 fails with
/// "read {path}: stream did not contain valid UTF-8".
Outcome<std::string> read_text_file(Env& env, const std::string& path);

/// Replaces `path` with exactly `bytes` in one step: a temporary sibling
/// ".{start of name}.{6 random}.tessaline-tmp" in the same folder is written, flushed, renamed
/// over the target, and the folder is flushed. When `path` is a symbolic link, the file it
/// points to is replaced, in that file's folder, and the link stays. The sibling is a new file
/// under a fresh name (never opened through anything planted there), created no more readable
/// than 0600 or the replaced file, whichever is stricter, and given the replaced file's mode
/// (a new file's usual mode) before the rename; it is removed on every failure, and siblings
/// that killed saves of the same file left behind are removed by the next save. With
/// APP_SANDBOX_CONTAINER_ID set and the folder refusing the sibling, the target is written in
/// place. Answers nothing on success, else the error text.
std::optional<std::string> write_atomic(Env& env, const std::string& path, std::span<const uint8_t> bytes);

/// Writes all of `bytes` to `fd` (retrying interrupted writes) and flushes data and metadata.
/// Fails with "write {path}: {error}" or "flush {path}: {error}".
std::optional<std::string> write_all_synced(Env& env, int fd, std::span<const uint8_t> bytes, const std::string& path);

/// The text every temporary sibling name of the file `name` starts with.
std::string sibling_stem_of(std::string_view name);

/// True when `candidate` is a temporary sibling name that a save of the file `name` makes (or
/// that earlier versions made: ".{name}.tessaline-tmp").
bool is_temporary_sibling_of(std::string_view name, std::string_view candidate);

}  // namespace tessaline
