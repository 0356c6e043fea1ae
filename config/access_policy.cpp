#include "access_policy.h"

#include <cctype>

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

struct Url {
  std::string scheme;
  bool hierarchical = false;  // "scheme://authority/path"
  std::string host;
  std::string port;  // empty for the scheme's default
  std::string path;
  std::string opaque;  // what follows "scheme:" when not hierarchical
};

std::string default_port(const std::string& scheme) {
  if (scheme == "http") return "80";
  if (scheme == "https") return "443";
  return "";
}

// Reads a URL the way the policy compares it. Fails (nothing) on anything that two URL
// parsers might read differently, so such an address is never allowed by accident.
std::optional<Url> parse_url(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return std::nullopt;
  std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(text[0])))
    return std::nullopt;
  Url url;
  url.scheme = lower(text.substr(0, colon));
  for (char c : url.scheme)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return std::nullopt;
  std::string_view rest = text.substr(colon + 1);
  if (!rest.starts_with("//")) {
    if (url.scheme == "http" || url.scheme == "https") return std::nullopt;
    url.opaque = std::string(rest);
    return url;
  }
  url.hierarchical = true;
  rest.remove_prefix(2);
  std::size_t end = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, end);
  std::string_view tail = end == std::string_view::npos ? std::string_view() : rest.substr(end);
  if (authority.find('\\') != std::string_view::npos) return std::nullopt;
  std::size_t at = authority.find('@');
  if (at != std::string_view::npos) {
    if (authority.find('@', at + 1) != std::string_view::npos) return std::nullopt;
    authority.remove_prefix(at + 1);
  }
  std::string_view host = authority;
  std::string_view port;
  if (host.starts_with("[")) {
    std::size_t close = host.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    port = host.substr(close + 1);
    host = host.substr(0, close + 1);
    if (!port.empty() && port[0] != ':') return std::nullopt;
    if (!port.empty()) port.remove_prefix(1);
  } else if (std::size_t c = host.rfind(':'); c != std::string_view::npos) {
    port = host.substr(c + 1);
    host = host.substr(0, c);
  }
  if (host.empty()) return std::nullopt;
  for (char c : port)
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
  while (port.size() > 1 && port[0] == '0') port.remove_prefix(1);
  url.host = lower(host);
  url.port = std::string(port);
  if (url.port == default_port(url.scheme)) url.port.clear();
  std::size_t query = tail.find_first_of("?#");
  url.path = std::string(tail.substr(0, query));
  if (url.path.empty()) url.path = "/";
  return url;
}

struct Pattern {
  std::string scheme;
  bool any_address = false;  // "scheme:*"
  std::string host;          // "*" for any
  std::optional<std::string> port;  // "*" for any; nothing for the default port
  std::string path;                 // may end in "/**"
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
    p.port = "*";
    return p;
  }
  // Patterns name host names, never IPv6 literals, so the last ":" starts the port.
  if (std::size_t c = authority.rfind(':'); c != std::string_view::npos) {
    p.port = std::string(authority.substr(c + 1));
    authority = authority.substr(0, c);
  }
  p.host = lower(authority);
  if (p.port && *p.port == default_port(p.scheme)) p.port.reset();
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
  if (!url->hierarchical) return false;
  if (pattern->host != "*" && pattern->host != url->host) return false;
  if (!pattern->port) {
    if (!url->port.empty()) return false;
  } else if (*pattern->port != "*" && *pattern->port != url->port) {
    return false;
  }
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
