// Against a real Secret Service: ctest runs these under with_secret_service.sh, which starts a
// private session bus and an unlocked keyring for it.
#include <gtest/gtest.h>

#include "account_token_store.h"

namespace tessaline {
namespace {

TEST(SecretServiceKeyring, KeepsOneTokenPerProgramAndForgetsItOnClear) {
  auto keyring = make_secret_service_keyring("com.brackenfold.tessaline.test");
  auto other = make_secret_service_keyring("com.brackenfold.other.test");
  ASSERT_FALSE(other->store("https://service.example", "theirs").error);
  ASSERT_FALSE(keyring->clear().error);

  EXPECT_FALSE(keyring->lookup("https://service.example").value);
  auto stored = keyring->store("https://service.example", "tok-é-1");
  ASSERT_FALSE(stored.error) << *stored.error;
  EXPECT_EQ(keyring->lookup("https://service.example").value, "tok-é-1");
  EXPECT_FALSE(keyring->lookup("https://staging.example").value);

  ASSERT_FALSE(keyring->store("https://staging.example", "tok-2").error);
  EXPECT_FALSE(keyring->lookup("https://service.example").value);
  EXPECT_EQ(keyring->lookup("https://staging.example").value, "tok-2");

  ASSERT_FALSE(keyring->clear().error);
  EXPECT_FALSE(keyring->lookup("https://staging.example").value);
  // Another program's secret is not ours to clear.
  EXPECT_EQ(other->lookup("https://service.example").value, "theirs");
}

// ctest runs this one alone with a bus address where nothing listens: every call fails fast
// with a text, and the store falls back to this run's memory.
TEST(NoSecretService, AnswersAnErrorAndKeepsTheTokenForThisRun) {
  AccountTokenStore store(make_secret_service_keyring("com.brackenfold.tessaline.nobus"));
  EXPECT_EQ(store.write("https://service.example", "tok-3"), TokenKept::session);
  EXPECT_EQ(store.read("https://service.example"), "tok-3");
  auto error = store.remove();
  ASSERT_TRUE(error);
  EXPECT_EQ(error->find("tok-3"), std::string::npos);
  EXPECT_FALSE(store.read("https://service.example"));
}

}  // namespace
}  // namespace tessaline
