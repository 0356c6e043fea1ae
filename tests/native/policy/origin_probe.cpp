// Prints what this process's configuration makes of the service origins: the service origin,
// the staging origin, whether a request to the test stand-in's address is allowed, the feedback
// service's origin, the feedback project key, and the page's connection sources. Run by
// origin_settings_test.cpp with and without --automation.
#include <cstdio>
#include <string>

#include "access_policy.h"
#include "feedback_settings.h"

int main() {
  using namespace tessaline::policy;
  const std::string& csp = content_security_policy();
  const auto from = csp.find("connect-src ");
  const std::string connect = from == std::string::npos ? "" : csp.substr(from, csp.find(';', from) - from);
  std::printf("%s\n%s\n%s\n%s\n%s\n%s\n", service_origin().c_str(), staging_origin().c_str(),
              refuse_http_url("https://stand-in.example/api/me") ? "refused" : "allowed", feedback_origin().c_str(),
              tessaline::feedback_project_key().c_str(), connect.c_str());
  return 0;
}
