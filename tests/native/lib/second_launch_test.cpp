/*
 * Follows a later start's command line from its wire form to its effect on the running instance.
 * The message is a run of NUL-ended pieces, the folder first and the arguments after it, and bad
 * UTF-8 is repaired when it is read. on_second_instance then queues and announces files or records
 * a deep link, and brings the window forward. Its tests share a fixture whose Recorder takes the
 * place of page and window and keeps a single log, so the order of the steps is tested too.
 */
#include "second_launch.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "temp_folder.h"

namespace tessaline {
namespace {

using nlohmann::json;
using testing::TempFolder;
using testing::write_file;

TEST(SecondLaunchMessage, EachPieceEndsAtANulSoAnyFileNameTravelsIntact) {
  using namespace std::string_literals;
  // The s suffix keeps the full length of the expected text; as a plain C string it would end at
  // the first NUL and leave only "/home/ann".
  EXPECT_EQ(encode_second_launch("/home/ann", {"/usr/bin/tessaline", "Pilot.fountain"}),
            "/home/ann\0/usr/bin/tessaline\0Pilot.fountain\0"s);
  EXPECT_EQ(encode_second_launch("", {}), "\0"s);

  // Only a piece closed by a NUL counts: "cut sho" is dropped, "no terminator" leaves even the
  // folder empty, and two extra NULs give two empty arguments. In the last case E9 cannot go on
  // with E2, and E2 80 is cut short, so two marks follow the t.
  struct Case {
    std::string data;
    std::string cwd;
    std::vector<std::string> args;
  } cases[] = {
      {"/home/ann\0tessaline\0a.fountain\0cut sho"s, "/home/ann", {"tessaline", "a.fountain"}},
      {"\0tessaline\0"s, "", {"tessaline"}},
      {"/w\0tessaline\0\0\0"s, "/w", {"tessaline", "", ""}},
      {"/w\0"s, "/w", {}},
      {"no terminator", "", {}},
      {"", "", {}},
      {"/caf\xE9\0tessaline\0\xC3\xA9t\xE9\xE2\x80\0"s, "/caf\xEF\xBF\xBD",
       {"tessaline", "\xC3\xA9t\xEF\xBF\xBD\xEF\xBF\xBD"}},
  };
  for (const auto& c : cases) {
    SecondLaunch launch = decode_second_launch(c.data);
    EXPECT_EQ(launch.cwd, c.cwd) << ::testing::PrintToString(c.data);
    EXPECT_EQ(launch.args, c.args) << ::testing::PrintToString(c.data);
  }
  // Names with the characters a separator could have been: bars, spaces, line breaks.
  const std::vector<std::string> args = {"tessaline", "a|b.fountain", "a b.fdx", "line\nbreak.txt", "", "|"};
  const SecondLaunch round = decode_second_launch(encode_second_launch("/w|x", args));
  EXPECT_EQ(round.cwd, "/w|x");
  EXPECT_EQ(round.args, args);
}

// EF BF BD is U+FFFD, the replacement mark. E2 80 begins a valid three-byte sequence and gets one
// mark as a unit. After ED only 80 to 9F may follow, so in ED A0 80 the three bytes fail one by
// one and give three marks.
TEST(ToValidUtf8, ReplacesEachMaximalInvalidPrefixOnce) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"ok \xC3\xA9", "ok \xC3\xA9"},
      {"\xE2\x80", "\xEF\xBF\xBD"},                          // one cut-short sequence, one mark
      {"\xE2\x80x", "\xEF\xBF\xBDx"},
      {"\xC0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD"},              // never valid lead bytes: one each
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
      {"\xF0\x9F\x8E", "\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) EXPECT_EQ(to_valid_utf8(c.in), c.out) << ::testing::PrintToString(c.in);
}

TEST(DeepLink, OnlyTheProgramsSchemeInNormalForm) {
  const std::vector<std::string> schemes = {"bkftessa"};
  struct Case {
    std::string arg;
    std::optional<std::string> url;
  } cases[] = {
      {"bkftessa://auth/callback?code=abc&state=1", "bkftessa://auth/callback?code=abc&state=1"},
      {"BKFTessa://Auth", "bkftessa://Auth"},
      {"  bkftessa://x y\n", "bkftessa://x%20y"},
      {"bkftessa:caf\xC3\xA9", "bkftessa:caf%C3%A9"},
      {"https://example.com", std::nullopt},
      {"bkftessa", std::nullopt},
      {"Pilot.fountain", std::nullopt},
      {"/home/ann/bkftessa:x", std::nullopt},
      {"1bkftessa://x", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_deep_link(c.arg, schemes), c.url) << c.arg;
}

// A bad byte is judged by where it stands: E9 in the host makes the argument no link, while in the
// path it is kept as %E9. A tab inside is dropped, not encoded.
TEST(DeepLink, WhatTheUrlParserCannotReadIsNoLink) {
  const std::vector<std::string> schemes = {"bkftessa"};
  struct Case {
    std::string arg;
    std::optional<std::string> url;
  } cases[] = {
      {"bkftessa://auth/callback?code=a b&state=\"1\"", "bkftessa://auth/callback?code=a%20b&state=\"1\""},
      {"bkftessa://auth/call\tback", "bkftessa://auth/callback"},
      {"bkftessa://auth:port/callback", std::nullopt},  // a port that is not a number
      {"bkftessa://auth/%zz", std::nullopt},            // a broken percent-encoding
      {"bkftessa://caf\xE9/callback", std::nullopt},     // a host that is not UTF-8
      {"bkftessa://auth/caf\xE9", "bkftessa://auth/caf%E9"},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_deep_link(c.arg, schemes), c.url) << c.arg;
}

// Records what on_second_instance did, in order.
struct Recorder {
  std::vector<std::string> log;
  std::vector<std::pair<std::string, json>> events;
  bool window_exists = true;

  // The callbacks hold this Recorder's address, so it must stay where it is while the context can
  // still call them.
  void attach(SecondLaunchContext& context) {
    context.emit = [this](const std::string& event, const json& payload) {
      log.push_back("emit " + event);
      events.emplace_back(event, payload);
    };
    context.window.exists = [this] { return window_exists; };
    context.window.unminimize = [this] { log.push_back("unminimize"); };
    context.window.focus = [this] { log.push_back("focus"); };
  }
};

class OnSecondInstance : public ::testing::Test {
 protected:
  OnSecondInstance() {
    write_file(dir_ / "Pilot.fountain", "x");
    write_file(dir_ / "Second.fdx", "x");
    context_.pending_opens = &pending_;
    context_.deep_link = &deep_link_;
    recorder_.attach(context_);
  }
  TempFolder dir_;
  // Starts with one entry so that a test can tell appending from replacing.
  PendingOpens pending_{{"from-first-start.fountain"}};
  DeepLinkState deep_link_;
  SecondLaunchContext context_;
  Recorder recorder_;
};

TEST_F(OnSecondInstance, QueuesAndAnnouncesFilesThenBringsTheWindowForward) {
  on_second_instance({{"tessaline", dir_ / "Pilot.fountain", "--flag", dir_ / "missing", dir_.path, dir_ / "Second.fdx"},
                      "/somewhere"},
                     context_);
  // The flag, the missing name and the folder itself fall away; the two files keep the order of
  // the arguments.
  const json files = {dir_ / "Pilot.fountain", dir_ / "Second.fdx"};
  ASSERT_EQ(recorder_.events.size(), 1u);
  EXPECT_EQ(recorder_.events[0], std::make_pair(std::string(kOpenFilesEvent), files));
  EXPECT_EQ(recorder_.log, (std::vector<std::string>{"emit tessaline://open-files", "unminimize", "focus"}));
  EXPECT_EQ(pending_.take(), (std::vector<std::string>{"from-first-start.fountain", dir_ / "Pilot.fountain",
                                                       dir_ / "Second.fdx"}));
}

TEST_F(OnSecondInstance, ARelativePathMeansTheLaterStartsFolder) {
  // This process's own folder has no Pilot.fountain; the later start's folder has.
  on_second_instance({{"tessaline", "Pilot.fountain", "nowhere.fdx"}, dir_.path}, context_);
  ASSERT_EQ(recorder_.events.size(), 1u);
  EXPECT_EQ(recorder_.events[0].second, json({dir_ / "Pilot.fountain"}));

  // Without a usable folder the path is taken as given.
  recorder_.events.clear();
  testing::InFolder here(dir_.path);
  // With an empty folder the name is looked up from this process's working folder, hence InFolder
  // above, and it is announced still relative.
  on_second_instance({{"tessaline", "Second.fdx"}, ""}, context_);
  ASSERT_EQ(recorder_.events.size(), 1u);
  EXPECT_EQ(recorder_.events[0].second, json({"Second.fdx"}));
}

TEST_F(OnSecondInstance, DeepLinksNeedExactlyOneArgument) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> log;
    std::optional<std::string> current;
  } cases[] = {
      {{"tessaline", "bkftessa://auth/callback?code=1"},
       {"emit deep-link://new-url", "unminimize", "focus"},
       "bkftessa://auth/callback?code=1"},
      {{"tessaline", "bkftessa://auth/callback?code=1", "extra"}, {"unminimize", "focus"}, std::nullopt},
      {{"tessaline"}, {"unminimize", "focus"}, std::nullopt},
      // A "|" in the URL arrives as it was written: still one argument, still a link.
      {decode_second_launch(encode_second_launch("/w", {"tessaline", "bkftessa://auth?a=1|2"})).args,
       {"emit deep-link://new-url", "unminimize", "focus"},
       "bkftessa://auth?a=1|2"},
  };
  for (const auto& c : cases) {
    // A new state for each case, so that an empty current() speaks of this launch and not of an
    // earlier link. It lives for one turn, so context_ is pointed at it anew each time.
    DeepLinkState fresh;
    context_.deep_link = &fresh;
    recorder_.log.clear();
    recorder_.events.clear();
    on_second_instance({c.args, "/w"}, context_);
    EXPECT_EQ(recorder_.log, c.log) << ::testing::PrintToString(c.args);
    EXPECT_EQ(fresh.current(), c.current) << ::testing::PrintToString(c.args);
    // Without a link events is empty, and [0] would read past its end.
    if (c.current) {
      EXPECT_EQ(recorder_.events[0].second, json({*c.current}));
    }
  }
}

TEST_F(OnSecondInstance, FailuresOfTheWindowAndThePageAreIgnored) {
  recorder_.window_exists = false;
  on_second_instance({{"tessaline", dir_ / "Pilot.fountain"}, "/w"}, context_);
  EXPECT_EQ(recorder_.log, std::vector<std::string>{"emit tessaline://open-files"});

  recorder_.window_exists = true;
  // emit and unminimize both throw here and log nothing; focus in the log shows that one failure
  // does not stop the steps after it.
  context_.emit = [](const std::string&, const json&) { throw std::runtime_error("no page"); };
  context_.window.unminimize = [] { throw std::runtime_error("gone"); };
  recorder_.log.clear();
  on_second_instance({{"tessaline", dir_ / "Second.fdx"}, "/w"}, context_);
  EXPECT_EQ(recorder_.log, std::vector<std::string>{"focus"});
  EXPECT_EQ(pending_.take().back(), dir_ / "Second.fdx");
}

TEST_F(OnSecondInstance, APoisonedListSkipsTheAppendButStillAnnounces) {
  // The exception passes through with_paths to the caller and spoils the list: the append below is
  // skipped, and take answers empty though the list began with an entry.
  EXPECT_ANY_THROW(pending_.with_paths([](std::vector<std::string>&) { throw std::runtime_error("x"); }));
  on_second_instance({{"tessaline", dir_ / "Pilot.fountain"}, "/w"}, context_);
  ASSERT_EQ(recorder_.events.size(), 1u);
  EXPECT_EQ(recorder_.events[0].second, json({dir_ / "Pilot.fountain"}));
  EXPECT_TRUE(pending_.take().empty());
}

}  // namespace
}  // namespace tessaline
