#include "second_launch.h"

#include "file_commands.h"
#include "url_reading.h"

namespace tessaline {

namespace {

// The later start's files: its arguments that are not options and name existing files. A
// relative path means a file in the folder the later start was made in, so it is tested and
// queued joined to that folder; this instance's own working folder may be anywhere else.
std::vector<std::string> launch_files(const SecondLaunch& launch, Env& env) {
  std::vector<std::string> out;
  for (std::size_t i = 1; i < launch.args.size(); ++i) {
    const std::string& arg = launch.args[i];
    if (arg.empty() || arg[0] == '-') continue;
    std::string path = arg;
    if (arg[0] != '/' && !launch.cwd.empty())
      path = launch.cwd.back() == '/' ? launch.cwd + arg : launch.cwd + "/" + arg;
    if (is_regular_file(env, path)) out.push_back(std::move(path));
  }
  return out;
}

template <class F>
void ignoring_failure(const F& action) {
  try {
    if (action) action();
  } catch (...) {
  }
}

}  // namespace

std::string encode_second_launch(const std::string& cwd, const std::vector<std::string>& args) {
  // Neither a folder nor an argument can hold a NUL byte, so each piece ends at one and every
  // other byte, "|" included, travels as it is.
  std::string text = cwd;
  text += '\0';
  for (const auto& arg : args) {
    text += arg;
    text += '\0';
  }
  return text;
}

SecondLaunch decode_second_launch(std::string_view data) {
  SecondLaunch launch;
  bool first = true;
  // Each piece ends at a NUL; bytes after the last one are not a whole piece and are dropped.
  for (std::size_t nul = data.find('\0'); nul != std::string_view::npos; nul = data.find('\0')) {
    std::string piece = to_valid_utf8(data.substr(0, nul));
    if (first) launch.cwd = std::move(piece);
    else launch.args.push_back(std::move(piece));
    first = false;
    data.remove_prefix(nul + 1);
  }
  return launch;
}

std::optional<std::string> parse_deep_link(std::string_view arg, const std::vector<std::string>& schemes) {
  // Leading and trailing controls and spaces are not part of a URL; tabs and line breaks
  // inside one are dropped.
  while (!arg.empty() && static_cast<unsigned char>(arg.front()) <= 0x20) arg.remove_prefix(1);
  while (!arg.empty() && static_cast<unsigned char>(arg.back()) <= 0x20) arg.remove_suffix(1);
  std::string text;
  for (char c : arg)
    if (c != '\t' && c != '\n' && c != '\r') text += c;
  auto url = policy::read_url(text);
  if (!url) return std::nullopt;
  for (const auto& scheme : schemes)
    if (g_ascii_strcasecmp(scheme.c_str(), url->scheme.c_str()) == 0) return url->normal_form;
  return std::nullopt;
}

void DeepLinkState::set(std::string url) {
  std::lock_guard lock(mutex_);
  current_ = std::move(url);
}

std::optional<std::string> DeepLinkState::current() const {
  std::lock_guard lock(mutex_);
  return current_;
}

void on_second_instance(const SecondLaunch& launch, SecondLaunchContext& context) {
  // 1. A deep link: the program path and exactly one argument of the program's scheme.
  if (launch.args.size() == 2) {
    if (auto url = parse_deep_link(launch.args[1], context.deep_link_schemes)) {
      if (context.deep_link) context.deep_link->set(*url);
      ignoring_failure(std::function<void()>([&] {
        if (context.emit) context.emit(kDeepLinkEvent, nlohmann::json::array({*url}));
      }));
    }
  }

  // 2-3. The files, queued and announced together.
  std::vector<std::string> files = launch_files(launch, *context.env);
  if (!files.empty()) {
    if (context.pending_opens) {
      try {
        context.pending_opens->append(files);
      } catch (...) {
        // A failure while appending poisons the list; the event still carries the paths.
      }
    }
    ignoring_failure(std::function<void()>([&] {
      if (context.emit) context.emit(kOpenFilesEvent, nlohmann::json(files));
    }));
  }

  // 4. Always bring the window forward, whatever the start named.
  bool exists = false;
  try {
    exists = context.window.exists ? context.window.exists() : false;
  } catch (...) {
  }
  if (!exists) return;
  ignoring_failure(context.window.unminimize);
  ignoring_failure(context.window.focus);
}

}  // namespace tessaline
