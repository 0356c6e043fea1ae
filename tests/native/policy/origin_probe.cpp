// Prints what this process's access policy makes of the service origins: the service origin,
// the staging origin, and whether a request to the test stand-in's address is allowed. Run by
// access_policy_test.cpp with and without --automation.
#include <cstdio>

#include "access_policy.h"

int main() {
  using namespace tessaline::policy;
  std::printf("%s\n%s\n%s\n", service_origin().c_str(), staging_origin().c_str(),
              refuse_http_url("https://stand-in.example/api/me") ? "refused" : "allowed");
  return 0;
}
