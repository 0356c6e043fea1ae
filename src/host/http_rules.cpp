#include "http_rules.h"

#include <cctype>

#include "access_policy.h"

namespace tessaline::host {

namespace {

bool is_token_char(unsigned char c) {
  static constexpr std::string_view kExtra = "!#$%&'*+-.^_`|~";
  return std::isalnum(c) || kExtra.find(static_cast<char>(c)) != std::string_view::npos;
}

bool is_token(std::string_view text) {
  if (text.empty()) return false;
  for (unsigned char c : text)
    if (!is_token_char(c)) return false;
  return true;
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool names_body(std::string_view header) {
  std::string name = ascii_lower(header);
  return name == "content-type" || name == "content-length" || name == "content-encoding" ||
         name == "content-language" || name == "content-location" || name == "transfer-encoding";
}

}  // namespace

std::optional<std::string> invalid_request(std::string_view method, const HttpHeaders& headers) {
  if (!is_token(method)) return "invalid HTTP method \"" + std::string(method) + "\"";
  for (const auto& [name, value] : headers) {
    if (!is_token(name)) return "invalid HTTP header name \"" + name + "\"";
    for (unsigned char c : value)
      if (c == '\r' || c == '\n' || c == '\0') return "invalid value of the HTTP header " + name;
  }
  return std::nullopt;
}

std::optional<std::string> refuse_hop(std::string_view url) { return policy::refuse_http_url(url); }

bool is_redirect_status(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::variant<HttpHop, std::string> next_hop(const HttpHop& hop, int status, std::string_view next_url, int count) {
  if (count > kMaxRedirects) return "too many redirects: " + std::string(next_url);
  if (auto refusal = refuse_hop(next_url)) return *refusal;
  HttpHop next;
  next.url = std::string(next_url);
  next.method = hop.method;
  next.has_body = hop.has_body;
  const bool to_get = (status == 303 && hop.method != "HEAD") || ((status == 301 || status == 302) && hop.method == "POST");
  if (to_get) {
    next.method = "GET";
    next.has_body = false;
  }
  const bool same_origin = !normalized_origin(hop.url).empty() && normalized_origin(hop.url) == normalized_origin(next_url);
  for (const auto& header : hop.headers) {
    if (!same_origin && ascii_lower(header.first) == "authorization") continue;
    if (to_get && names_body(header.first)) continue;
    next.headers.push_back(header);
  }
  return next;
}

std::string normalized_origin(std::string_view url) {
  size_t sep = url.find("://");
  if (sep == std::string_view::npos || sep == 0) return {};
  std::string scheme = ascii_lower(url.substr(0, sep));
  std::string_view rest = url.substr(sep + 3);
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  if (size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  std::string_view host = authority;
  std::string_view port;
  if (authority.starts_with("[")) {
    size_t close = authority.find(']');
    if (close == std::string_view::npos) return {};
    host = authority.substr(0, close + 1);
    if (close + 1 < authority.size()) {
      if (authority[close + 1] != ':') return {};
      port = authority.substr(close + 2);
    }
  } else if (size_t colon = authority.rfind(':'); colon != std::string_view::npos) {
    host = authority.substr(0, colon);
    port = authority.substr(colon + 1);
  }
  if (host.empty()) return {};
  while (port.size() > 1 && port.front() == '0') port.remove_prefix(1);
  if ((scheme == "http" && port == "80") || (scheme == "https" && port == "443")) port = {};
  std::string origin = scheme + "://" + ascii_lower(host);
  if (!port.empty()) origin += ":" + std::string(port);
  return origin;
}

}  // namespace tessaline::host
