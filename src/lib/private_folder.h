// Per-user folders that only this user may enter: the runtime folder of the second-launch
// socket and the folder of the print copies.
#pragma once

#include <string>

#include "env.h"
#include "file_commands.h"

namespace tessaline {

/// Makes sure `path` is a folder of this user that nobody else may enter: creates it with mode
/// 0700 when it is missing (its parent must exist), and refuses a link, a non-folder or a
/// folder of another owner. A folder of this user with looser bits is narrowed to 0700.
/// Answers 0 on success, else the errno value (ENOTDIR, EPERM, or the system's).
int ensure_private_folder(Env& env, const std::string& path);

/// $XDG_RUNTIME_DIR when it is set and is this user's private folder; otherwise nothing.
std::optional<std::string> user_runtime_folder(Env& env);

/// The folder for per-user files of this program that live only while the user is logged in:
/// $XDG_RUNTIME_DIR when usable, else "{TMPDIR or /tmp}/{identifier}-{uid}" made private.
Outcome<std::string> instance_runtime_folder(Env& env, const std::string& identifier);

}  // namespace tessaline
