// The telemetry store: small text entries kept on disk across runs and crashes, in the three
// bucket folders under the telemetry root, one "{id}.json" file per entry.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command_table.h"
#include "telemetry_paths.h"

namespace tessaline::telemetry {

/// Entries beyond this many in "queue" are deleted by every put into it (the names that sort
/// first go).
inline constexpr size_t kQueueLimit = 200;

/// Where the operating-system version is read from, on every platform.
inline constexpr const char* kSystemVersionFile = "/System/Library/CoreServices/SystemVersion.plist";

/// The store commands' bodies. Every method answers a command reply: its JSON value, or the
/// one-line error text. Not thread safe for calls that name the same bucket: the command
/// dispatcher runs them one at a time on the main thread. Holds no state apart from the
/// remembered telemetry root; every call works from the folders as it finds them.
class TelemetryStore {
 public:
  /// `data_folder` answers the user's data folder (see RootCell); `system_version_file` is the
  /// file `identity` reads the operating-system version from.
  explicit TelemetryStore(DataFolderResolver data_folder,
                          std::string system_version_file = kSystemVersionFile);

  /// The running program's store, over the system data folder. Lives until the process ends.
  static TelemetryStore& process();

  /// The telemetry root, remembered from the first success (see RootCell).
  Result<std::string> root() { return root_.telemetry_root(); }

  /// Writes `text` to the entry's ".tmp" sibling and renames it over the entry, replacing an
  /// entry of the same id; in "queue" then keeps only the kQueueLimit names that sort last.
  /// Answers null.
  CommandReply put(std::string_view bucket, const std::string& id, std::string_view text);

  /// Deletes one entry; a missing entry counts as success. Answers null.
  CommandReply remove(std::string_view bucket, const std::string& id);

  /// Answers every readable UTF-8 entry of the bucket as [id, text, mtime_ms], in name order,
  /// deleting each right after reading it. An unreadable or non-UTF-8 file is skipped and stays.
  CommandReply take(std::string_view bucket);

  /// ["1.0.1", "", operating-system version or "", "{os}-{arch}"]. Never fails.
  nlohmann::json identity() const;

 private:
  RootCell root_;
  std::string system_version_file_;
};

/// The ProductVersion value of a system version file's text: the trimmed text between the
/// first "<string>" and the first "</string>" after "<key>ProductVersion</key>"; "" when a
/// marker is missing or out of order.
std::string product_version_of(std::string_view plist);

/// The names of the items of `folder` whose extension is exactly "json" (never "..", never a
/// name whose only dot is its first character), in the order the system lists them; errno
/// when the folder cannot be listed.
Result<std::vector<std::string>> list_json_names(const std::string& folder);

/// "{os}-{arch}" of the build, e.g. "linux-x86_64".
std::string device_word();

}  // namespace tessaline::telemetry
