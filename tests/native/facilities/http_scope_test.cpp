// The HTTP scope against the HTTP facility's sender: for each address of the table, the
// policy's answer, and where libsoup would send the same text. Every address the policy allows
// must reach, as libsoup reads it, an origin of the scope; addresses that other parsers read
// with another host (userinfo tricks, backslashes, encoded or international hosts) and ports
// outside 0..65535 are refused.
#include <libsoup/soup.h>

#include <gtest/gtest.h>

#include "access_policy.h"

namespace tessaline::policy {
namespace {

// Where libsoup sends `url`: "scheme://host:port" in lower case, or "" when it would not send.
std::string sent_to(const std::string& url) {
  SoupMessage* message = soup_message_new("GET", url.c_str());
  if (!message) return "";
  GUri* uri = soup_message_get_uri(message);
  gchar* host = g_ascii_strdown(g_uri_get_host(uri), -1);
  std::string origin = std::string(g_uri_get_scheme(uri)) + "://" + host + ":" + std::to_string(g_uri_get_port(uri));
  g_free(host);
  g_object_unref(message);
  return origin;
}

bool in_scope(const std::string& origin, const std::string& service_host, const std::string& staging_host) {
  return origin == "https://" + service_host + ":443" || origin == "https://" + staging_host + ":443" ||
         origin.starts_with("http://localhost:");
}

TEST(HttpScope, AllowsOnlyWhatTheSenderSendsWithinTheScope) {
  const std::string service = service_origin().substr(8);
  const std::string staging = staging_origin().substr(8);
  const std::string evil = "evil.example";
  struct Case {
    std::string url;
    bool allowed;
  } cases[] = {
      {"https://" + service + "/api/me", true},
      {"HTTPS://" + service + ":0443/api/me", true},
      {"https://" + staging + "/api/report-error", true},
      {"http://localhost:5184/api/me", true},
      {"http://localhost:65535/", true},
      {"http://localhost:/x", true},  // an empty port is the default
      {"http://localhost#@" + evil + "/", true},  // the authority ends at "#"
      {"http://localhost?@" + evil + "/", true},
      // ports
      {"http://localhost:99999/", false},
      {"http://localhost:65536/", false},
      {"http://localhost:-1/", false},
      {"http://localhost:+80/", false},
      {"http://localhost:0x50/", false},
      {"http://localhost:80a/", false},
      {"https://" + service + ":8443/api/me", false},
      // userinfo
      {"https://someone@" + service + "/api", true},
      {"https://user:p%40ss@" + service + "/api", true},
      {"https://" + service + "@" + evil + "/api", false},
      {"https://" + service + ":443@" + evil + "/api", false},
      {"https://a@b@" + service + "/", false},
      {"https://" + evil + "\\@" + service + "/api", false},
      {"http://localhost:5184\\@" + evil + "/", false},
      {"http://localhost%2F@" + evil + "/", false},
      // encoded, international and look-alike hosts
      {"https://%" + std::string("61") + service.substr(1) + "/", false},
      {"http://local%68ost/", false},
      {"http://\xEF\xBD\x8C" "ocalhost/", false},  // a fullwidth "l"
      {"http://localhost./", false},
      {"http://127.0.0.1:5184/", false},
      {"http://[::1]:5184/", false},
      {"https://" + service + "." + evil + "/", false},
      // no host, or not HTTP
      {"https:" + service + "/api", false},
      {"https:///" + service, false},
      {"ftp://localhost/", false},
      {"http://localhost /", false},
  };
  for (const auto& c : cases) {
    const bool allowed = !refuse_http_url(c.url);
    EXPECT_EQ(allowed, c.allowed) << c.url;
    if (allowed) {
      EXPECT_TRUE(in_scope(sent_to(c.url), service, staging)) << c.url << " goes to " << sent_to(c.url);
    }
  }
  EXPECT_EQ(refuse_http_url("http://localhost:99999/"),
            "url not allowed on the configured scope: http://localhost:99999/");
}

}  // namespace
}  // namespace tessaline::policy
