#include "access_policy.h"

namespace tessaline::policy {

std::optional<std::string> refuse_operation(std::string_view, std::string_view operation_key) {
  return "Command " + std::string(operation_key) + " not allowed by ACL";
}
std::optional<std::string> refuse_http_url(std::string_view url) {
  return "url not allowed on the configured scope: " + std::string(url);
}
std::optional<std::string> refuse_opener_url(std::string_view url) {
  return "Not allowed to open url " + std::string(url);
}

}  // namespace tessaline::policy
