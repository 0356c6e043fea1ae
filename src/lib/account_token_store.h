// The account's bearer token, kept by the user's Secret Service (the desktop keyring) under
// the server it was issued by; where no Secret Service answers, kept in this process's memory
// for the rest of the run. The token never goes to a file, a log or an error text.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace tessaline {

/// The keyring as the token store uses it. Each call answers its value, or the keyring's error
/// text when it could not be asked (no service, locked and refused, bus failure). Errors must
/// never carry the secret. Implementations may block; callers run them off the main thread.
class SecretKeyring {
 public:
  virtual ~SecretKeyring() = default;

  struct Answer {
    std::optional<std::string> value;  // lookup: the secret, or none when nothing is kept
    std::optional<std::string> error;  // set when the keyring could not be asked
  };
  /// The secret kept for `server`, or none.
  virtual Answer lookup(const std::string& server) = 0;
  /// Keeps `secret` for `server`, after removing what was kept for any server.
  virtual Answer store(const std::string& server, const std::string& secret) = 0;
  /// Removes every secret of the program.
  virtual Answer clear() = 0;
};

/// The libsecret keyring of the user's session bus, items labelled for the program and found
/// by the attributes application = the program's identifier and server = the origin.
std::unique_ptr<SecretKeyring> make_secret_service_keyring(const std::string& application);

/// Where a stored token ended up.
enum class TokenKept { keyring, session };

/// The token store behind the account_token_* commands. Thread safe (one call at a time).
class AccountTokenStore {
 public:
  explicit AccountTokenStore(std::unique_ptr<SecretKeyring> keyring) : keyring_(std::move(keyring)) {}

  /// The token kept for `server`: the keyring's, else the one this run keeps in memory.
  std::optional<std::string> read(const std::string& server);
  /// Keeps the token in the keyring, or in memory when the keyring cannot take it.
  TokenKept write(const std::string& server, const std::string& token);
  /// Forgets the token everywhere; answers the keyring's error text when it could not be cleared.
  std::optional<std::string> remove();

 private:
  std::mutex mutex_;
  std::unique_ptr<SecretKeyring> keyring_;
  std::optional<std::pair<std::string, std::string>> session_;  // server, token
};

}  // namespace tessaline
