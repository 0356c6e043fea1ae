#include "second_launch.h"

#include "file_commands.h"

namespace tessaline {

namespace {

char lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool same_scheme(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower_ascii(a[i]) != lower_ascii(b[i])) return false;
  return true;
}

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
  std::size_t colon = arg.find(':');
  if (colon == std::string_view::npos || colon == 0 || !alpha(arg[0])) return std::nullopt;
  std::string_view scheme = arg.substr(0, colon);
  for (char c : scheme)
    if (!alpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return std::nullopt;
  bool known = false;
  for (const auto& s : schemes) known = known || same_scheme(scheme, s);
  if (!known) return std::nullopt;

  std::string url;
  for (char c : scheme) url += lower_ascii(c);
  url += ':';
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (char ch : arg.substr(colon + 1)) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c == '\t' || c == '\n' || c == '\r') continue;
    if (c <= 0x20 || c >= 0x7F || c == '"' || c == '<' || c == '>' || c == '`') {
      url += '%';
      url += kHex[c >> 4];
      url += kHex[c & 15];
    } else {
      url += static_cast<char>(c);
    }
  }
  return url;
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
