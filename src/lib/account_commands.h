// The account's native commands: the service origins the front end may send to, and the
// token store. Registered beside the program's own commands, under the same rules: exact
// names, arguments taken by key in a fixed order, refusals in the channel's texts.
#pragma once

#include <string>

#include "account_token_store.h"
#include "command_table.h"

namespace tessaline {

/// What the account commands are given. Owned by the caller and outliving the table.
struct AccountCommandContext {
  AccountTokenStore* tokens = nullptr;
  /// The maker's service origin and its staging origin (no trailing "/").
  std::string service_origin;
  std::string staging_origin;
  /// True when the program was started with --automation: a loopback origin (the local
  /// stand-in of the service) is then an acceptable account server.
  bool loopback_allowed = false;
};

/// Adds, all on the worker pool (the keyring may block on the bus or an unlock prompt):
/// - account_service_origins {} -> {service, staging, loopback}
/// - account_token_read {server} -> the token kept for that server, or null
/// - account_token_write {server, token} -> "keyring", or "session" when no Secret Service took it
/// - account_token_remove {} -> null, or the keyring's error text
void register_account_commands(CommandTable& table, AccountCommandContext& context);

}  // namespace tessaline
