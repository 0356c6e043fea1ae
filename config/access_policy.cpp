#include "access_policy.h"

#include <cctype>
#include <charconv>

#include "url_reading.h"

namespace tessaline::policy {

namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// A window label pattern: "*" stands for any run of characters, everything else for itself.
bool label_matches(std::string_view pattern, std::string_view label) {
  if (pattern.empty()) return label.empty();
  if (pattern[0] == '*') {
    for (std::size_t i = 0; i <= label.size(); ++i)
      if (label_matches(pattern.substr(1), label.substr(i))) return true;
    return false;
  }
  return !label.empty() && pattern[0] == label[0] && label_matches(pattern.substr(1), label.substr(1));
}

// What no parser may read differently from another: white space or controls anywhere (some
// parsers drop them, others stop there), and in the authority a backslash (a slash to some), a
// second "@", or a host that is percent-encoded or not ASCII (decoded by some, not by others).
bool ambiguous(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return true;
  const std::size_t start = text.find("://");
  if (start == std::string_view::npos) return false;
  std::string_view authority = text.substr(start + 3);
  authority = authority.substr(0, authority.find_first_of("/?#"));
  if (authority.find('\\') != std::string_view::npos) return true;
  const std::size_t at = authority.find('@');
  if (at != std::string_view::npos && authority.find('@', at + 1) != std::string_view::npos) return true;
  const std::string_view host = at == std::string_view::npos ? authority : authority.substr(at + 1);
  for (char c : host)
    if (c == '%' || static_cast<unsigned char>(c) >= 0x80) return true;
  return false;
}

int default_port(const std::string& scheme) {
  if (scheme == "http") return 80;
  if (scheme == "https") return 443;
  return -1;
}

// Reads a URL as the HTTP facility's sender will (url_reading.h); nothing when it cannot, or
// when another parser could read it with another host.
std::optional<UrlParts> parse_url(std::string_view text) {
  if (ambiguous(text)) return std::nullopt;
  auto url = read_url(text);
  if (!url) return std::nullopt;
  if (url->host) {
    if (url->host->empty()) return std::nullopt;
    *url->host = lower(*url->host);
  } else if (url->scheme == "http" || url->scheme == "https") {
    return std::nullopt;
  }
  if (url->port < 0) url->port = default_port(url->scheme);
  if (url->path.empty()) url->path = "/";
  return url;
}

struct Pattern {
  std::string scheme;
  bool any_address = false;  // "scheme:*"
  std::string host;          // "*" for any
  std::optional<int> port;   // nothing for any port
  std::string path;          // may end in "/**"
};

std::optional<Pattern> parse_pattern(std::string_view text) {
  std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  Pattern p;
  p.scheme = lower(text.substr(0, colon));
  std::string_view rest = text.substr(colon + 1);
  if (rest == "*") {
    p.any_address = true;
    return p;
  }
  if (!rest.starts_with("//")) return std::nullopt;
  rest.remove_prefix(2);
  std::size_t slash = rest.find('/');
  std::string_view authority = rest.substr(0, slash);
  p.path = slash == std::string_view::npos ? "/**" : std::string(rest.substr(slash));
  if (authority == "*") {
    p.host = "*";
    return p;
  }
  // Patterns name host names, never IPv6 literals, so the last ":" starts the port.
  p.port = default_port(p.scheme);
  if (std::size_t c = authority.rfind(':'); c != std::string_view::npos) {
    const std::string_view port = authority.substr(c + 1);
    if (port == "*") {
      p.port.reset();
    } else {
      int number = -1;
      auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), number);
      if (ec != std::errc() || end != port.data() + port.size()) return std::nullopt;
      p.port = number;
    }
    authority = authority.substr(0, c);
  }
  p.host = lower(authority);
  return p;
}

bool path_matches(const std::string& pattern, const std::string& path) {
  if (pattern.ends_with("/**")) {
    std::string_view base(pattern.data(), pattern.size() - 3);
    if (base.empty()) return true;
    return path == base || (path.starts_with(base) && path.size() > base.size() && path[base.size()] == '/');
  }
  return pattern == path;
}

}  // namespace

bool url_matches(std::string_view pattern_text, std::string_view url_text) {
  auto pattern = parse_pattern(pattern_text);
  auto url = parse_url(url_text);
  if (!pattern || !url || pattern->scheme != url->scheme) return false;
  if (pattern->any_address) return true;
  if (!url->host) return false;
  if (pattern->host != "*" && pattern->host != *url->host) return false;
  if (pattern->port && *pattern->port != url->port) return false;
  return path_matches(pattern->path, url->path);
}

bool scope_allows(const UrlScope& scope, std::string_view url) {
  for (const auto& deny : scope.deny)
    if (url_matches(deny, url)) return false;
  for (const auto& allow : scope.allow)
    if (url_matches(allow, url)) return true;
  return false;
}

std::optional<std::string> refuse_operation(std::string_view window_label, std::string_view operation_key) {
  const auto& table = operation_table();
  if (auto it = table.find(operation_key); it != table.end()) {
    for (const auto& grant : it->second)
      for (const auto& pattern : grant.windows)
        if (label_matches(pattern, window_label)) return std::nullopt;
  }
  return "Command " + std::string(operation_key) + " not allowed by ACL";
}

std::optional<std::string> refuse_http_url(std::string_view url) {
  if (scope_allows(http_scope(), url)) return std::nullopt;
  return "url not allowed on the configured scope: " + std::string(url);
}

std::optional<std::string> refuse_opener_url(std::string_view url) {
  if (scope_allows(opener_scope(), url)) return std::nullopt;
  return "Not allowed to open url " + std::string(url);
}

}  // namespace tessaline::policy
