/*
 * Covers the rules for following redirects and for checking requests, without any network. Most
 * redirect tests build a hop with credentials and a body, hand it to next_hop with a status, a
 * target and a redirect count, and look at the hop or error string that comes back. The remaining
 * tests check request methods and headers, and the origin form used to compare URLs.
 */
#include "http_rules.h"

#include <gtest/gtest.h>

#include "access_policy.h"

namespace tessaline::host {
namespace {

const std::string kService = policy::service_origin();

HttpHop post_with_credentials(std::string url) {
  return {"POST", std::move(url), {{"Authorization", "Bearer t"}, {"Content-Type", "application/json"}, {"X-Trace", "1"}}, true};
}

// Compares names by exact case, so callers must spell a header as post_with_credentials does.
bool has_header(const HttpHop& hop, const std::string& name) {
  for (const auto& h : hop.headers)
    if (h.first == name) return true;
  return false;
}

TEST(HttpRedirects, EveryHopIsCheckedAgainstTheScope) {
  const HttpHop hop = post_with_credentials("http://localhost:8123/api/me");
  struct Case {
    std::string next;
    bool allowed;
  };
  const Case cases[] = {
      {"http://localhost:9000/elsewhere", true},
      {kService + "/api/me", true},
      {"https://localhost:8123/api/me", false},  // the loop-back host over HTTPS is not in the scope
      {"http://example.com/steal", false},
      {"file:///etc/passwd", false},
      {"http://localhost@example.com/", false},
  };
  for (const auto& c : cases) {
    // The last argument is the number of this redirect, counted from 1.
    auto next = next_hop(hop, 307, c.next, 1);
    if (c.allowed) {
      EXPECT_TRUE(std::holds_alternative<HttpHop>(next)) << c.next;
    } else {
      ASSERT_TRUE(std::holds_alternative<std::string>(next)) << c.next;
      EXPECT_EQ(std::get<std::string>(next), "url not allowed on the configured scope: " + c.next);
    }
  }
}

TEST(HttpRedirects, AuthorizationStaysWithinTheOrigin) {
  const HttpHop hop = post_with_credentials("http://localhost:8123/a");
  struct Case {
    const char* next;
    bool keeps_authorization;
  };
  // The origin is scheme, host and port: upper case in the host makes no difference, but port 8124
  // does, and so does a missing port, which means 80 and not 8123.
  const Case cases[] = {
      {"http://localhost:8123/b", true},
      {"http://LOCALHOST:8123/c?x=1", true},
      {"http://localhost:8124/b", false},
      {"http://localhost/b", false},
  };
  for (const auto& c : cases) {
    // std::get throws if the hop was refused, so each target here has to lie within the scope.
    auto next = std::get<HttpHop>(next_hop(hop, 308, c.next, 1));
    EXPECT_EQ(has_header(next, "Authorization"), c.keeps_authorization) << c.next;
    EXPECT_TRUE(has_header(next, "X-Trace")) << c.next;
  }
  // Once dropped it is not restored by a redirect back.
  auto away = std::get<HttpHop>(next_hop(hop, 307, "http://localhost:9/x", 1));
  // Starts from the hop that already lost the header, as a real chain would, and not from the
  // first one.
  auto back = std::get<HttpHop>(next_hop(away, 307, "http://localhost:8123/a", 2));
  EXPECT_FALSE(has_header(back, "Authorization"));
}

TEST(HttpRedirects, MethodAndBodyFollowTheStatus) {
  struct Case {
    const char* method;
    int status;
    const char* method_after;
    bool body_after;
  };
  // 303 turns PUT into GET but leaves HEAD alone. 301 and 302 change POST, yet PUT survives a 302
  // with its body. 307 and 308 keep both method and body.
  const Case cases[] = {
      {"POST", 301, "GET", false}, {"POST", 302, "GET", false}, {"POST", 303, "GET", false},
      {"PUT", 303, "GET", false},  {"HEAD", 303, "HEAD", false}, {"POST", 307, "POST", true},
      {"POST", 308, "POST", true}, {"PUT", 302, "PUT", true},
  };
  for (const auto& c : cases) {
    HttpHop hop = post_with_credentials("http://localhost:1/a");
    hop.method = c.method;
    // A HEAD request starts without a body, so its row expects none afterwards although the method
    // stays.
    hop.has_body = std::string(c.method) != "HEAD";
    auto next = std::get<HttpHop>(next_hop(hop, c.status, "http://localhost:1/b", 1));
    EXPECT_EQ(next.method, c.method_after) << c.method << " " << c.status;
    EXPECT_EQ(next.has_body, c.body_after) << c.method << " " << c.status;
    // Headers about the body go when the method changes to GET.
    EXPECT_EQ(has_header(next, "Content-Type"), std::string(c.method_after) == c.method) << c.method << " " << c.status;
  }
}

TEST(HttpRedirects, EndAfterTheLimit) {
  const HttpHop hop = post_with_credentials("http://localhost:1/a");
  // The limit is inclusive: redirect number kMaxRedirects is still followed and the next one is
  // refused.
  EXPECT_TRUE(std::holds_alternative<HttpHop>(next_hop(hop, 302, "http://localhost:1/b", kMaxRedirects)));
  auto over = next_hop(hop, 302, "http://localhost:1/b", kMaxRedirects + 1);
  ASSERT_TRUE(std::holds_alternative<std::string>(over));
  EXPECT_EQ(std::get<std::string>(over), "too many redirects: http://localhost:1/b");
}

TEST(HttpRequests, MethodAndHeadersCannotSmuggleLines) {
  // A true result means the request is refused.
  EXPECT_FALSE(invalid_request("GET", {{"Accept", "application/json"}}));
  EXPECT_TRUE(invalid_request("GET /x HTTP/1.1\r\n", {}));
  EXPECT_TRUE(invalid_request("", {}));
  EXPECT_TRUE(invalid_request("GET", {{"X-A", "1\r\nX-Injected: 2"}}));
  EXPECT_TRUE(invalid_request("GET", {{"Bad Name", "1"}}));
  // The explicit length of 3 keeps the NUL in the value; without it the string would end after
  // "a".
  EXPECT_TRUE(invalid_request("GET", {{"X-A", std::string("a\0b", 3)}}));
}

TEST(HttpRequests, OriginsCompareWithDefaultPortsAndCaseFolded) {
  // A default port, the user info and the path all drop out, while an IPv6 host keeps its
  // brackets. A URL without a host, such as mailto, gives an empty origin.
  EXPECT_EQ(normalized_origin("HTTPS://Api.Example.com:443/x"), "https://api.example.com");
  EXPECT_EQ(normalized_origin("http://localhost:80"), "http://localhost");
  EXPECT_EQ(normalized_origin("http://user:pw@localhost:8080/p"), "http://localhost:8080");
  EXPECT_EQ(normalized_origin("http://[::1]:8080/"), "http://[::1]:8080");
  EXPECT_EQ(normalized_origin("mailto:a@b"), "");
}

}  // namespace
}  // namespace tessaline::host
