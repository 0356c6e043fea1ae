/*
 * Tests the account commands through a command table, with a real token store over a fake keyring.
 * The fixture wires keyring, store, context and table together, and the tests call commands by
 * name as a dispatcher would. Flipping `down_` makes the keyring fail, which shows when a token is
 * kept only for the session. Looking into the fake's map shows what really reached the keyring.
 */
#include "account_commands.h"

#include <gtest/gtest.h>

namespace tessaline {
namespace {

using nlohmann::json;

// A keyring that keeps secrets in a map, or fails every call with a text while `down`.
class FakeKeyring final : public SecretKeyring {
 public:
  // The flag belongs to the fixture and is read on every call, so a test can switch the keyring
  // off and on midway.
  explicit FakeKeyring(bool* down) : down_(down) {}
  Answer lookup(const std::string& server) override {
    if (*down_) return {std::nullopt, "no Secret Service"};
    auto it = kept.find(server);
    // A missing secret is an empty value without an error, which is distinct from the failure text
    // given while down.
    return {it == kept.end() ? std::nullopt : std::optional(it->second), std::nullopt};
  }
  Answer store(const std::string& server, const std::string& secret) override {
    if (*down_) return {std::nullopt, "no Secret Service"};
    // Emptying the map first means at most one secret exists, whichever server it is for.
    kept.clear();
    kept[server] = secret;
    return {};
  }
  Answer clear() override {
    if (*down_) return {std::nullopt, "no Secret Service"};
    kept.clear();
    return {};
  }
  std::map<std::string, std::string> kept;

 private:
  bool* down_;
};

class AccountCommands : public ::testing::Test {
 protected:
  AccountCommands() {
    auto keyring = std::make_unique<FakeKeyring>(&down_);
    // The raw pointer is taken before ownership moves into the store, and stays valid as long as
    // store_ does.
    keyring_ = keyring.get();
    store_ = std::make_unique<AccountTokenStore>(std::move(keyring));
    context_ = {store_.get(), "https://service.example", "https://staging.example", false};
    register_account_commands(table_, context_);
  }

  CommandReply call(const std::string& name, const json& args = json::object()) {
    const CommandEntry* entry = table_.find(name);
    // EXPECT is used because ASSERT cannot return from a function with a result; the fallback
    // reply avoids a null dereference.
    EXPECT_NE(entry, nullptr) << name;
    return entry ? entry->run(args) : CommandReply::fail("no such command");
  }

  // Declared before store_, so it outlives the keyring that points to it.
  bool down_ = false;
  FakeKeyring* keyring_ = nullptr;
  std::unique_ptr<AccountTokenStore> store_;
  AccountCommandContext context_;
  CommandTable table_;
};

TEST_F(AccountCommands, RunOffTheMainThreadAndAnswerTheOrigins) {
  for (const char* name : {"account_service_origins", "account_token_read", "account_token_write", "account_token_remove"}) {
    ASSERT_NE(table_.find(name), nullptr) << name;
    EXPECT_EQ(table_.find(name)->thread, CommandThread::worker_pool) << name;
  }
  // Command names are matched with their case.
  EXPECT_EQ(table_.find("Account_token_read"), nullptr);
  EXPECT_EQ(call("account_service_origins").value,
            json({{"service", "https://service.example"}, {"staging", "https://staging.example"}, {"loopback", false}}));
}

TEST_F(AccountCommands, KeepTheTokenInTheKeyringUnderItsServer) {
  // The reply names the place where the token was kept: "keyring" here, "session" when the keyring
  // fails.
  EXPECT_EQ(call("account_token_write", {{"server", "https://service.example"}, {"token", "t-1"}}).value, "keyring");
  EXPECT_EQ(keyring_->kept, (std::map<std::string, std::string>{{"https://service.example", "t-1"}}));
  EXPECT_EQ(call("account_token_read", {{"server", "https://service.example"}}).value, "t-1");
  // A token is bound to the server that issued it.
  EXPECT_EQ(call("account_token_read", {{"server", "https://staging.example"}}).value, nullptr);
  // One account at a time: a new sign-in replaces the old token.
  call("account_token_write", {{"server", "https://staging.example"}, {"token", "t-2"}});
  EXPECT_EQ(call("account_token_read", {{"server", "https://service.example"}}).value, nullptr);
  EXPECT_FALSE(call("account_token_remove").failed());
  EXPECT_TRUE(keyring_->kept.empty());
  EXPECT_EQ(call("account_token_read", {{"server", "https://staging.example"}}).value, nullptr);
}

TEST_F(AccountCommands, KeepTheTokenForThisRunOnlyWithoutAKeyring) {
  down_ = true;
  EXPECT_EQ(call("account_token_write", {{"server", "https://service.example"}, {"token", "secret-t"}}).value, "session");
  EXPECT_EQ(call("account_token_read", {{"server", "https://service.example"}}).value, "secret-t");
  // The keyring is still down, so removal reports an error, yet the next read shows that the
  // session copy is gone.
  CommandReply removed = call("account_token_remove");
  ASSERT_TRUE(removed.failed());
  EXPECT_EQ(removed.error, "remove the account token: no Secret Service");
  EXPECT_EQ(call("account_token_read", {{"server", "https://service.example"}}).value, nullptr);
  // A keyring that comes back takes the next token, and the memory copy is dropped.
  down_ = false;
  EXPECT_EQ(call("account_token_write", {{"server", "https://service.example"}, {"token", "t-3"}}).value, "keyring");
  // Emptying the fake behind the store's back proves the point: had "secret-t" or "t-3" stayed in
  // memory, the read would still find a token.
  keyring_->kept.clear();
  EXPECT_EQ(call("account_token_read", {{"server", "https://service.example"}}).value, nullptr);
}

// Each case pairs bad arguments with the exact refusal expected. They cover a missing key, a wrong
// type and a key in the wrong case: "Server" does not count as "server".
TEST_F(AccountCommands, RefuseArgumentsLikeEveryCommandWithoutShowingTheToken) {
  struct Case {
    const char* command;
    json args;
    const char* refusal;
  };
  const Case cases[] = {
      {"account_token_read", json::object(),
       "invalid args `server` for command `account_token_read`: command account_token_read missing required key server"},
      {"account_token_read", {{"server", 7}},
       "invalid args `server` for command `account_token_read`: invalid type: integer `7`, expected a string"},
      {"account_token_write", {{"server", "https://service.example"}},
       "invalid args `token` for command `account_token_write`: command account_token_write missing required key token"},
      {"account_token_write", {{"token", "secret-t"}},
       "invalid args `server` for command `account_token_write`: command account_token_write missing required key server"},
      {"account_token_write", {{"Server", "https://service.example"}, {"token", "secret-t"}},
       "invalid args `server` for command `account_token_write`: command account_token_write missing required key server"},
  };
  for (const Case& c : cases) {
    CommandReply reply = call(c.command, c.args);
    ASSERT_TRUE(reply.failed()) << c.args.dump();
    EXPECT_EQ(reply.error, c.refusal);
    // Two cases pass a valid token beside a bad server, so the refusal must not echo the other
    // argument.
    EXPECT_EQ(reply.error.find("secret-t"), std::string::npos);
  }
  // No refused write may have reached the keyring.
  EXPECT_TRUE(keyring_->kept.empty());
}

}  // namespace
}  // namespace tessaline
