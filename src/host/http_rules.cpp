/*
 * Checks that a request is well formed and works out the request that follows a redirect. next_hop
 * builds a fresh hop from the previous one, so the caller drives the loop by feeding each result
 * back in with a higher count. No state is kept between calls.
 */
#include "http_rules.h"

#include <cctype>

#include "access_policy.h"
#include "url_reading.h"

namespace tessaline::host {

namespace {

bool is_token_char(unsigned char c) {
  // The punctuation HTTP allows in a token besides letters and digits.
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
    // A line break would end the header early and let the rest pass as further headers.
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
  // A count of 20 is still followed; 21 is refused.
  if (count > kMaxRedirects) return "too many redirects: " + std::string(next_url);
  if (auto refusal = refuse_hop(next_url)) return *refusal;
  HttpHop next;
  next.url = std::string(next_url);
  next.method = hop.method;
  next.has_body = hop.has_body;
  // A 302 after a POST turns into a GET, while a 302 after a PUT stays a PUT with its body.
  const bool to_get = (status == 303 && hop.method != "HEAD") || ((status == 301 || status == 302) && hop.method == "POST");
  if (to_get) {
    next.method = "GET";
    next.has_body = false;
  }
  // Two unreadable addresses both normalize to an empty text; the first test keeps them from
  // matching as one origin.
  const bool same_origin = !normalized_origin(hop.url).empty() && normalized_origin(hop.url) == normalized_origin(next_url);
  for (const auto& header : hop.headers) {
    // The header is left out of the new hop itself, so a later redirect back to the first origin
    // does not restore it.
    if (!same_origin && ascii_lower(header.first) == "authorization") continue;
    if (to_get && names_body(header.first)) continue;
    next.headers.push_back(header);
  }
  return next;
}

std::string normalized_origin(std::string_view url) {
  auto parts = policy::read_url(url);
  if (!parts || !parts->host || parts->host->empty()) return {};
  std::string origin = parts->scheme + "://";
  // An IPv6 literal goes back between its brackets.
  const bool literal = parts->host->find(':') != std::string::npos;
  if (literal) origin += '[';
  origin += ascii_lower(*parts->host);
  if (literal) origin += ']';
  // Only the scheme's own port is dropped: https with 443 loses it, http with 443 keeps it. A
  // negative port adds nothing.
  const bool default_port = (parts->scheme == "http" && parts->port == 80) || (parts->scheme == "https" && parts->port == 443);
  if (parts->port >= 0 && !default_port) origin += ":" + std::to_string(parts->port);
  return origin;
}

}  // namespace tessaline::host
