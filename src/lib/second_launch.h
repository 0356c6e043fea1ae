// What a later start of the program hands the running instance, and what the running instance
// does with it: queue the files, tell the page, deliver a deep link, bring the window forward.
// Portable: the transport is single_instance.h; the window and the page are injected.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "env.h"
#include "pending_opens.h"
#include "utf8_text.h"

namespace tessaline {

/// The event carrying the paths that one later start queued.
inline constexpr const char* kOpenFilesEvent = "tessaline://open-files";
/// The event carrying a deep link of the program's scheme.
inline constexpr const char* kDeepLinkEvent = "deep-link://new-url";
/// The kind that marks a second-launch message; others are answered and ignored.
inline constexpr uint32_t kSecondLaunchKind = 1542;

/// A later start's command line (program path first) and working folder ("" when unknown).
struct SecondLaunch {
  std::vector<std::string> args;
  std::string cwd;
};

/// The message text: the working folder, then each argument, each of them ended by a NUL
/// byte (neither can hold one), so that every file name travels intact.
std::string encode_second_launch(const std::string& cwd, const std::vector<std::string>& args);

/// The pieces of a message text, each ended by a NUL, with every invalid UTF-8 sequence
/// replaced by U+FFFD: the first is the working folder, the rest are the arguments. Bytes
/// after the last NUL are dropped; a text without any NUL names nothing.
SecondLaunch decode_second_launch(std::string_view data);

/// The normal form of `arg` (read_url, url_reading.h) when it is a URL whose scheme is one of
/// `schemes` (compared without letter case); nothing otherwise.
std::optional<std::string> parse_deep_link(std::string_view arg, const std::vector<std::string>& schemes);

/// The deep-link facility's current link. Thread safe.
class DeepLinkState {
 public:
  void set(std::string url);
  std::optional<std::string> current() const;

 private:
  mutable std::mutex mutex_;
  std::optional<std::string> current_;
};

/// The window `main` as the second-launch callback uses it. Every member may be empty.
struct MainWindowActions {
  /// True when the window `main` exists.
  std::function<bool()> exists;
  std::function<void()> unminimize;
  std::function<void()> focus;
};

/// What `on_second_instance` works on. Owned by the caller; every pointer outlives the calls.
struct SecondLaunchContext {
  Env* env = &Env::posix();
  PendingOpens* pending_opens = nullptr;
  DeepLinkState* deep_link = nullptr;
  std::vector<std::string> deep_link_schemes = {"bkftessa"};
  /// Sends an event with a JSON payload to every web view. May throw; failures are ignored.
  std::function<void(const std::string& event, const nlohmann::json& payload)> emit;
  MainWindowActions window;
};

/// The running instance's handling of a later start, on the main thread: a deep link when the
/// start named exactly one argument of the program's scheme; the start's existing files (a
/// relative path taken against the folder the start was made in) appended to the pending
/// opens and sent in one "tessaline://open-files" event; then the window `main` restored and
/// focused. Never fails.
void on_second_instance(const SecondLaunch& launch, SecondLaunchContext& context);

}  // namespace tessaline
