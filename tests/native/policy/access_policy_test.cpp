/*
 * Checks what the page may ask of the native side: which operations a window may call, which
 * addresses it may fetch and which it may hand to the system opener. The policy functions answer
 * with an optional refusal text, so most tests are tables of inputs run through expect_decision,
 * which checks both the verdict and the exact wording. The first test reads the operation table
 * itself, and the last one tests the pattern matcher directly. No state is shared between tests,
 * so rows can be added in any order.
 */
#include "access_policy.h"

#include <gtest/gtest.h>

#include <map>

namespace tessaline::policy {
namespace {

// An allowed call answers no refusal; a refused one answers exactly `refusal_text`.
void expect_decision(const std::optional<std::string>& refusal, bool allowed, const std::string& refusal_text,
                     const std::string& what) {
  if (allowed) {
    EXPECT_EQ(refusal, std::nullopt) << what;
  } else {
    EXPECT_EQ(refusal, refusal_text) << what;
  }
}

// Pins the size and shape of the whole table, so adding or dropping an operation means changing
// the count of its facility and the total here.
TEST(AccessPolicy, GrantsExactlyTheListedOperationsToMain) {
  const std::map<std::string, std::size_t> per_facility = {
      {"app", 8},   {"deep-link", 1}, {"dialog", 3}, {"event", 4},     {"http", 5},     {"image", 5},  {"menu", 22},
      {"opener", 2}, {"path", 8},     {"resources", 1}, {"tray", 12}, {"webview", 4}, {"window", 30},
  };
  std::map<std::string, std::size_t> counted;
  for (const auto& [key, grants] : operation_table()) {
    ASSERT_TRUE(key.starts_with("plugin:")) << key;
    const auto bar = key.find('|');
    ASSERT_NE(bar, std::string::npos) << key;
    // The 7 is the length of "plugin:". For "plugin:menu|set_as_window_menu" the bar stands at 11,
    // so the four characters from 7 on give "menu".
    ++counted[key.substr(7, bar - 7)];
    ASSERT_FALSE(grants.empty()) << key;
    for (const auto& grant : grants) {
      EXPECT_EQ(grant.windows, std::vector<std::string>{"main"}) << key;
      // An empty webview list is expected: the grants name their target by window label alone.
      EXPECT_TRUE(grant.webviews.empty()) << key;
      // Grants for http must carry a scope and the grants of other facilities must not.
      EXPECT_EQ(grant.scope.has_value(), key.starts_with("plugin:http|")) << key;
    }
  }
  // Comparing whole maps also catches a facility that is missing or new, not just a wrong count.
  EXPECT_EQ(counted, per_facility);
  // The thirteen counts above add up to 105, so this total has to move together with them.
  EXPECT_EQ(operation_table().size(), 105u);
}

// Label and key are compared exactly: a capital letter, a trailing space, an empty label or the
// longer label "mainx" is enough for a refusal.
TEST(AccessPolicy, OperationsByWindowLabel) {
  struct Case {
    const char* label;
    const char* key;
    bool allowed;
  } cases[] = {
      {"main", "plugin:window|set_title", true},
      {"main", "plugin:window|destroy", true},
      {"main", "plugin:window|internal_toggle_maximize", true},
      {"main", "plugin:dialog|message", true},
      {"main", "plugin:event|listen", true},
      {"main", "plugin:menu|set_as_window_menu", true},
      {"main", "plugin:http|fetch_read_body", true},
      {"main", "plugin:opener|open_url", true},
      {"main", "plugin:deep-link|get_current", true},
      {"main", "plugin:window|close", false},
      {"main", "plugin:window|create", false},
      {"main", "plugin:window|show", false},
      {"main", "plugin:window|hide", false},
      {"main", "plugin:window|minimize", false},
      {"main", "plugin:window|maximize", false},
      {"main", "plugin:window|set_focus", false},
      {"main", "plugin:window|set_size", false},
      {"main", "plugin:window|set_position", false},
      {"main", "plugin:webview|create_webview", false},
      {"main", "plugin:opener|open_path", false},
      {"main", "plugin:Window|set_title", false},
      {"main", "plugin:window|set_title ", false},
      {"main", "read_text_file", false},  // the program's own commands never reach the policy
      {"other", "plugin:window|set_title", false},
      {"", "plugin:event|listen", false},
      {"mainx", "plugin:event|listen", false},
  };
  for (const auto& c : cases) {
    // The refusal repeats the key unchanged, including the trailing space of "set_title ".
    expect_decision(refuse_operation(c.label, c.key), c.allowed, "Command " + std::string(c.key) + " not allowed by ACL",
                    std::string(c.label) + " " + c.key);
  }
}

// The service is reachable over HTTPS on its default port only, written out as :443 or left off,
// while localhost is reachable over plain HTTP on any port. The refused rows place the service
// host in the path, in a longer host name or before an @, where it is not the host that would be
// contacted.
TEST(AccessPolicy, HttpScope) {
  const std::string service = service_origin();
  const std::string staging = staging_origin();
  ASSERT_TRUE(service.starts_with("https://"));
  const std::string service_host = service.substr(8);
  struct Case {
    std::string url;
    bool allowed;
  } cases[] = {
      {service + "/api/me", true},
      {service, true},
      {service + "/api/scripts?id=3#x", true},
      {service + ":443/api/me", true},
      {staging + "/api/report-error", true},
      {"http://localhost:5184/api/me", true},
      {"http://localhost/", true},
      {"http://LOCALHOST:1/x", true},
      {"http://" + service_host + "/api/me", false},  // the service over plain HTTP
      {"https://localhost:8443/", false},             // the loop-back host over HTTPS
      {service + ":8443/api/me", false},
      {"https://evil.example/" + service_host, false},
      {"https://" + service_host + ".evil.example/api", false},
      {"https://" + service_host + "@evil.example/api", false},
      {"https://evil.example\\@" + service_host + "/api", false},  // read differently by different parsers
      {"https://a@b@" + service_host + "/", false},
      {"https://" + service_host + " /", false},
      {"http://127.0.0.1:5184/", false},
      {"file:///etc/passwd", false},
      {"", false},
      {"/api/me", false},
  };
  for (const auto& c : cases) {
    // The refusal ends with the address as it was given, so an empty address leaves the text
    // ending in a colon and a space.
    expect_decision(refuse_http_url(c.url), c.allowed, "url not allowed on the configured scope: " + c.url, c.url);
  }
  // The user part of an address does not change its host.
  EXPECT_EQ(refuse_http_url("https://someone@" + service_host + "/api"), std::nullopt);
}

// Mail, telephone and web addresses may be opened on any host, and the scheme is matched without
// regard to case. File paths, other schemes and "https:/" with a single slash are refused.
TEST(AccessPolicy, OpenerScope) {
  struct Case {
    std::string url;
    bool allowed;
  } cases[] = {
      {"mailto:support@example.com", true},
      {"tel:+441234567", true},
      {"https://example.com/sign-in?x=1", true},
      {"http://example.com:8080/", true},
      {"HTTPS://EXAMPLE.COM/", true},
      {"file:///home/ann/Pilot.fountain", false},
      {"/home/ann/Pilot.fountain", false},
      {"C:\\Scripts\\Pilot.fountain", false},
      {"javascript:alert(1)", false},
      {"bkftessa://auth", false},
      {"https:/example.com", false},
      {"", false},
  };
  for (const auto& c : cases) {
    expect_decision(refuse_opener_url(c.url), c.allowed, "Not allowed to open url " + c.url, c.url);
  }
}

TEST(UrlMatches, PatternsOfPortsAndPaths) {
  struct Case {
    const char* pattern;
    const char* url;
    bool matches;
  } cases[] = {
      {"https://a.example/docs/**", "https://a.example/docs", true},
      {"https://a.example/docs/**", "https://a.example/docs/x/y", true},
      {"https://a.example/docs/**", "https://a.example/docsx", false},
      {"https://a.example/exact", "https://a.example/exact?q", true},
      {"https://a.example/exact", "https://a.example/exact/more", false},
      {"http://a.example:8080/**", "http://a.example:8080/", true},
      {"http://a.example:8080/**", "http://a.example:08080/", true},
      {"http://a.example:8080/**", "http://a.example/", false},
      {"http://a.example:*/**", "http://a.example/", true},
      {"http://a.example/**", "http://a.example:80/", true},
  };
  for (const auto& c : cases) EXPECT_EQ(url_matches(c.pattern, c.url), c.matches) << c.pattern << " " << c.url;
  // The first list allows and the second denies. The blocked host fits both, which shows that a
  // denial wins over an allowance.
  UrlScope scope{{"https://*/**"}, {"https://blocked.example/**"}};
  EXPECT_TRUE(scope_allows(scope, "https://ok.example/"));
  EXPECT_FALSE(scope_allows(scope, "https://blocked.example/x"));
}

}  // namespace
}  // namespace tessaline::policy
