// The access policy: which framework and facility operations the page may call from which
// window, and which addresses the HTTP facility and the URL opener may reach. Fixed at build time.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessaline::policy {

/// Empty when the window labelled `window_label` may call the operation
/// `operation_key` ("plugin:{facility}|{op}"); otherwise the refusal text.
std::optional<std::string> refuse_operation(std::string_view window_label, std::string_view operation_key);

/// Empty when the HTTP facility may request `url`; otherwise the refusal text.
std::optional<std::string> refuse_http_url(std::string_view url);

/// Empty when the URL opener may open `url`; otherwise the refusal text.
std::optional<std::string> refuse_opener_url(std::string_view url);

}  // namespace tessaline::policy
