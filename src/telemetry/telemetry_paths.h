// Where the telemetry store keeps its data and which names it accepts: the telemetry root
// and the cell that remembers it, the three bucket names, the entry-id rule, bucket and entry
// paths, and the two texts every telemetry error message is built from (the quoted form of an
// id or a path, and the system error text).
//
// These checks are what keep text sent by the page out of every folder but the three bucket
// folders: an id never holds a separator or a dot, a bucket is one of three fixed names.
#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tessaline::telemetry {

/// The application identifier: the folder below the user's data folder.
inline constexpr std::string_view kAppIdentifier = "com.brackenfold.tessaline.desktop";

/// A value or one English error line.
template <class T>
class [[nodiscard]] Result {
 public:
  static Result ok(T value) { return Result(std::move(value), {}); }
  static Result fail(std::string message) { return Result(std::nullopt, std::move(message)); }

  bool ok() const { return value_.has_value(); }
  const T& value() const { return *value_; }
  const std::string& error() const { return error_; }

 private:
  Result(std::optional<T> v, std::string e) : value_(std::move(v)), error_(std::move(e)) {}
  std::optional<T> value_;
  std::string error_;
};

/// Answers the current user's data folder ($XDG_DATA_HOME, else ~/.local/share), or nothing
/// when the system gives none.
using DataFolderResolver = std::function<std::optional<std::string>()>;

/// The data folder as the environment names it: $XDG_DATA_HOME when it is an absolute path,
/// else $HOME/.local/share when HOME is an absolute path, else nothing.
std::optional<std::string> system_data_folder();

/// `base` with `part` appended after one "/" (none added when `base` already ends in "/").
std::string join_path(std::string_view base, std::string_view part);

/// Holds the telemetry root from its first successful resolution on. Thread safe: the root is
/// stored at most once (the first store wins) and read without a lock afterwards; a failed
/// resolution leaves the cell empty, so the next call asks the resolver again.
class RootCell {
 public:
  explicit RootCell(DataFolderResolver resolver) : resolver_(std::move(resolver)) {}
  ~RootCell() { delete root_.load(); }
  RootCell(const RootCell&) = delete;
  RootCell& operator=(const RootCell&) = delete;

  /// The telemetry root ({data folder}/{identifier}/telemetry), or "unknown path".
  /// Neither creates nor tests the folder.
  Result<std::string> telemetry_root();

 private:
  DataFolderResolver resolver_;
  std::atomic<const std::string*> root_{nullptr};
};

/// True for exactly "flights", "queue" and "crashes" (byte for byte).
bool is_bucket(std::string_view bucket);

/// True when `id` is 1 to 80 bytes of A-Z, a-z, 0-9, "-" and "_".
bool is_valid_id(std::string_view id);

/// The bucket folder (no id) or the entry file {bucket folder}/{id}.json under `root`.
/// In this order: refuses a bucket other than the three ("unknown telemetry bucket {}"),
/// makes the bucket folder with every missing parent ("create {}: {}"), then refuses an id
/// that breaks the id rule ("bad telemetry id {}"). Whenever it answers a path, the bucket
/// folder exists.
Result<std::string> telemetry_path(const std::string& root, std::string_view bucket,
                                   const std::optional<std::string>& id = std::nullopt);

/// Makes `folder` and every missing folder above it (std::filesystem::create_directories); an
/// existing folder counts as made. Answers 0, or the errno of the attempt that failed (EEXIST
/// when a file stands where the folder belongs).
int make_folders(const std::string& folder);

/// The same over a NUL-terminated path of `size` bytes, which it changes while it works and
/// leaves as it was: the crash hook's, allocation free (usable from a signal handler).
int make_folders_in_place(char* path, size_t size);

/// The text the telemetry messages show for an id or a path: between double quotes, with `"`
/// and `\` escaped, NUL/tab/CR/LF as \0 \t \r \n, characters that are not printable or that
/// extend a grapheme as \u{hex}, and bytes that are not UTF-8 as \xHH.
std::string quoted_form(std::string_view text);

/// The system error text of errno `code`: "{system message} (os error {code})".
std::string io_error_text(int code);

}  // namespace tessaline::telemetry
