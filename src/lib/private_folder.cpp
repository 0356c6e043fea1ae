/*
 * Makes per-user folders and checks them by file type, owner and mode bits, reading these with
 * lstat so that a link is not followed. The runtime folder is only inspected, while the fallback
 * under the temporary folder is created or narrowed.
 */
#include "private_folder.h"

#include <unistd.h>

#include <cerrno>

namespace tessaline {

int ensure_private_folder(Env& env, const std::string& path) {
  // EEXIST is no failure here, because the checks below judge whatever already stands at the path.
  if (int err = env.mkdir(path, 0700); err != 0 && err != EEXIST) return err;
  struct stat st {};
  if (int err = env.lstat(path, st)) return err;
  if (!S_ISDIR(st.st_mode)) return ENOTDIR;
  if (st.st_uid != ::geteuid()) return EPERM;
  // Group and other bits count: 0750 & 077 leaves 050 and is narrowed.
  if ((st.st_mode & 077) != 0) {
    if (int err = env.chmod(path, 0700)) return err;
  }
  return 0;
}

std::optional<std::string> user_runtime_folder(Env& env) {
  auto dir = env.getenv("XDG_RUNTIME_DIR");
  if (!dir || dir->empty() || (*dir)[0] != '/') return std::nullopt;
  struct stat st {};
  if (env.lstat(*dir, st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0)
    return std::nullopt;
  return dir;
}

Outcome<std::string> instance_runtime_folder(Env& env, const std::string& identifier) {
  if (auto dir = user_runtime_folder(env)) return *dir;
  auto tmp = env.getenv("TMPDIR");
  std::string base = tmp && !tmp->empty() && (*tmp)[0] == '/' ? *tmp : "/tmp";
  std::string folder = base + "/" + identifier + "-" + std::to_string(::geteuid());
  if (int err = ensure_private_folder(env, folder))
    return Outcome<std::string>::failure(folder + ": " + os_error_text(err));
  return folder;
}

}  // namespace tessaline
