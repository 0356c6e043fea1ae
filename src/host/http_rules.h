// The rules of the HTTP facility that need no network: which requests may be sent, and how a
// redirect is followed (checked against the HTTP scope at every hop; the Authorization header
// never follows a redirect to another origin).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace tessaline::host {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

/// A request as the next hop sends it.
struct HttpHop {
  std::string method;
  std::string url;
  HttpHeaders headers;
  bool has_body = false;
};

/// Redirects followed at most, after which the request fails.
inline constexpr int kMaxRedirects = 20;

/// Empty when `method` is an HTTP token and every header name is a token and every value is
/// free of line breaks and NUL; otherwise the error text.
std::optional<std::string> invalid_request(std::string_view method, const HttpHeaders& headers);

/// The scope check of one address: empty when the HTTP scope allows `url`, else the policy's
/// text ("url not allowed on the configured scope: ...").
std::optional<std::string> refuse_hop(std::string_view url);

/// True for the statuses that redirect (301, 302, 303, 307, 308).
bool is_redirect_status(int status);

/// The hop that follows `hop` when it answered `status` with a Location resolving to
/// `next_url` (absolute), as the redirect number `count` (1 for the first): a 303, or a 301 or
/// 302 after a POST, becomes a GET without a body (a HEAD stays a HEAD); 307 and 308 keep the
/// method and body. Answers the refusal text when `next_url` is outside the scope or `count`
/// passes kMaxRedirects. Headers about the dropped body go with it.
std::variant<HttpHop, std::string> next_hop(const HttpHop& hop, int status, std::string_view next_url, int count);

/// "scheme://host[:port]" of `url` as the sender reads it (read_url), in lower case with the
/// scheme's default port left out; empty when `url` has no host or cannot be read.
std::string normalized_origin(std::string_view url);

}  // namespace tessaline::host
