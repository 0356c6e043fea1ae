// The Secret Service keyring through libsecret's synchronous calls (they run their own main
// context, so they may be called from any thread but block it for the bus round trips).
#include <libsecret/secret.h>

#include "account_token_store.h"

namespace tessaline {

namespace {

// The schema is static, so the returned pointer stays valid after the call; the entry with a null
// name ends the attribute list.
const SecretSchema* token_schema() {
  static const SecretSchema schema = {
      "com.brackenfold.tessaline.desktop.AccountToken",
      SECRET_SCHEMA_NONE,
      {{"application", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"server", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, {}}},
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &schema;
}

// Takes over `error` and frees it, so the caller must not use it afterwards. A null `error` gets
// the fixed text, which covers a store that reports failure without details.
SecretKeyring::Answer failed(GError* error) {
  SecretKeyring::Answer answer;
  answer.error = error && error->message ? error->message : "the Secret Service did not answer";
  g_clear_error(&error);
  return answer;
}

class SecretServiceKeyring final : public SecretKeyring {
 public:
  explicit SecretServiceKeyring(std::string application) : application_(std::move(application)) {}

  Answer lookup(const std::string& server) override {
    GError* error = nullptr;
    gchar* secret = secret_password_lookup_sync(token_schema(), nullptr, &error, "application", application_.c_str(),
                                                "server", server.c_str(), nullptr);
    if (error) return failed(error);
    Answer answer;
    // Finding no item is not an error: the secret is null, and the answer goes back without a
    // value being assigned.
    if (secret) {
      answer.value = secret;
      secret_password_free(secret);
    }
    return answer;
  }

  Answer store(const std::string& server, const std::string& secret) override {
    // Clearing first means one token per application: storing for server B also removes the one
    // kept for server A. When clearing fails, nothing is stored.
    Answer cleared = clear();
    if (cleared.error) return cleared;
    GError* error = nullptr;
    gboolean ok = secret_password_store_sync(token_schema(), SECRET_COLLECTION_DEFAULT, "Tessaline account", secret.c_str(),
                                             nullptr, &error, "application", application_.c_str(), "server",
                                             server.c_str(), nullptr);
    if (error || !ok) return failed(error);
    return {};
  }

  Answer clear() override {
    GError* error = nullptr;
    // Leaving out the server attribute makes this match the application's items for every server.
    // The boolean result is not used, since false without an error only means that nothing was
    // removed.
    secret_password_clear_sync(token_schema(), nullptr, &error, "application", application_.c_str(), nullptr);
    if (error) return failed(error);
    return {};
  }

 private:
  std::string application_;
};

}  // namespace

std::unique_ptr<SecretKeyring> make_secret_service_keyring(const std::string& application) {
  return std::make_unique<SecretServiceKeyring>(application);
}

}  // namespace tessaline
