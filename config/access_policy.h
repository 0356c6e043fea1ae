// The access policy: which framework and facility operations the page may call from which
// window, and which addresses the HTTP facility and the URL opener may reach. Fixed at build
// time (the operation table lives in access_policy_data.cpp); the program's own native
// commands are not in it and are always callable.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaline::policy {

/// Empty when the window labelled `window_label` may call the operation
/// `operation_key` ("plugin:{facility}|{op}"); otherwise "Command {key} not allowed by ACL".
std::optional<std::string> refuse_operation(std::string_view window_label, std::string_view operation_key);

/// Empty when the HTTP facility may request `url`; otherwise
/// "url not allowed on the configured scope: {url}". The facility must send exactly the URL
/// it checked.
std::optional<std::string> refuse_http_url(std::string_view url);

/// Empty when the URL opener may open `url`; otherwise "Not allowed to open url {url}".
std::optional<std::string> refuse_opener_url(std::string_view url);

/// A list of URL patterns: "scheme://host[:port]/path" where the host or port may be "*" (any)
/// and a path ending in "/**" covers that path and everything below it; "scheme:*" covers every
/// address of a scheme. A pattern without a port covers only the scheme's default port.
struct UrlScope {
  std::vector<std::string> allow;
  std::vector<std::string> deny;
};

/// One grant of an operation: the window label patterns it applies to ("*" matches any run of
/// characters), the web view label patterns (unused here), and the URL scope it carries.
struct Grant {
  std::vector<std::string> windows;
  std::vector<std::string> webviews;
  std::optional<UrlScope> scope;
};

/// Operation key -> its grants. A key missing from the table is refused.
const std::map<std::string, std::vector<Grant>, std::less<>>& operation_table();

/// The scope of the five HTTP operations: the service origin, its staging origin (both HTTPS,
/// any path) and the loop-back host over plain HTTP on any port.
const UrlScope& http_scope();

/// The opener's global scope: mailto:, tel:, http: and https: addresses.
const UrlScope& opener_scope();

/// The maker's service origin (no trailing "/"): the built-in constant, or, only when the
/// program was started with --automation (a test run), TESSALINE_SERVICE_ORIGIN when it is set.
/// Read once.
const std::string& service_origin();
/// The service's staging origin: the constant, or, only when started with --automation,
/// TESSALINE_STAGING_ORIGIN when it is set. Read once.
const std::string& staging_origin();
/// The feedback service's origin (no trailing "/"): the built-in constant, or, only when started
/// with --automation, TESSALINE_FEEDBACK_ORIGIN when it is set. Read once.
const std::string& feedback_origin();

/// The content security policy of every page the program serves: scripts and workers only from
/// the app scheme, and connections only to the app scheme, the service origin, its staging
/// origin and the feedback service's origin. Built once.
const std::string& content_security_policy();

/// True when `url` is covered by `pattern`. The URL is read as the HTTP facility's sender reads
/// it (read_url, url_reading.h), so a port outside 0..65535 or anything else that parser refuses
/// never matches; neither does a URL that different parsers could read with different hosts
/// (spaces or controls anywhere; a backslash, a second "@", or a percent-encoded or non-ASCII
/// host in the authority).
bool url_matches(std::string_view pattern, std::string_view url);

/// True when `url` matches an entry of `scope.allow` and none of `scope.deny`.
bool scope_allows(const UrlScope& scope, std::string_view url);

}  // namespace tessaline::policy
