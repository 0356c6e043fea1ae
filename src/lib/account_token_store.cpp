/*
 * Reads and writes try the keyring first and fall back to a single server and token pair in
 * memory; the mutex stays held during the keyring call, so a slow keyring makes other callers
 * wait.
 */
#include "account_token_store.h"

namespace tessaline {

std::optional<std::string> AccountTokenStore::read(const std::string& server) {
  std::lock_guard lock(mutex_);
  auto kept = keyring_->lookup(server);
  if (kept.value) return kept.value;
  if (session_ && session_->first == server) return session_->second;
  return std::nullopt;
}

TokenKept AccountTokenStore::write(const std::string& server, const std::string& token) {
  std::lock_guard lock(mutex_);
  if (!keyring_->store(server, token).error) {
    // Drops the fallback so that no older token lingers in memory.
    session_.reset();
    return TokenKept::keyring;
  }
  session_ = std::make_pair(server, token);
  return TokenKept::session;
}

std::optional<std::string> AccountTokenStore::remove() {
  std::lock_guard lock(mutex_);
  session_.reset();
  return keyring_->clear().error;
}

}  // namespace tessaline
