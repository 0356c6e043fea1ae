// Printing: the page's finished PDF is written as a print copy into a private per-user folder
// and handed to the desktop's opener ("xdg-open"), which shows it in the user's PDF viewer.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "env.h"
#include "file_commands.h"

namespace tessaline {

/// The print copy's file name for a job: every character that is not a Unicode letter or
/// number, "-" or the space becomes "_"; spaces are trimmed at both ends; "Untitled" when
/// nothing is left; then ".pdf". Pure.
std::string print_file_name(std::string_view job_name);

/// Starts the opener `argv[0]` (looked up on PATH) with `argv` as its argument vector, never
/// through a shell, and waits for it at most `wait`: an opener hands the file to a viewer and
/// ends, and one that ends with a failure (no viewer for the file) says why on its standard
/// error. Answers nothing when the opener took the file (it ended with status 0, or it is
/// still running after `wait`, and is then left to run and reaped in the background), else the
/// reason: the system's error text when it cannot be started, the last line it wrote on its
/// standard error, or the status it ended with.
std::optional<std::string> run_opener(const std::vector<std::string>& argv,
                                      std::chrono::milliseconds wait = std::chrono::seconds(20));

/// What print_pdf needs; the members are seams for tests. Thread safe once built.
struct PrintSetup {
  Env* env = &Env::posix();
  /// The identifier that names the print folder.
  std::string identifier = "com.brackenfold.tessaline.desktop";
  /// Runs the opener by argument vector; answers nothing or why it did not open the file.
  std::function<std::optional<std::string>(const std::vector<std::string>& argv)> open = [](const std::vector<std::string>& argv) {
    return run_opener(argv);
  };
  /// The program that opens the copy.
  std::string opener = "xdg-open";
};

/// The private folder of the print copies: "{XDG_RUNTIME_DIR}/{identifier}-print" when the
/// runtime folder is usable, else "{XDG_CACHE_HOME or ~/.cache}/{identifier}/print"; created
/// 0700 and checked to be this user's own. `error` is 0 or the errno value of the failure;
/// `path` names the folder either way ("" when no home folder is known).
struct PrintFolder {
  std::string path;
  int error = 0;
};
PrintFolder print_folder(Env& env, const std::string& identifier);

/// Writes `bytes` as the print copy (created or truncated, never through a link at its name)
/// and starts the opener on it. Fails with "print: write {path}: {error}" or
/// "print: open {path}: {reason}", the copy left in place for the user to open. Runs on a worker thread; overlapping calls are allowed.
std::optional<std::string> print_pdf(const PrintSetup& setup, std::span<const uint8_t> bytes, std::string_view job_name);

}  // namespace tessaline
