/*
 * Runs calls through the bridge from the page's request to the encoded reply. A call is checked
 * for its key, origin and frame; then a command runs from the table, or a facility operation runs
 * once the policy allows it. Commands run on the main thread, on the pool, or in order off the
 * main thread, and a hand-driven runner lets the tests stop between those steps. The last tests
 * cover the Base64 coding of bytes and the launch key.
 */
#include "bridge.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <stdexcept>
#include <thread>

namespace tessaline::host {
namespace {

// Main-thread tasks and pool tasks are queued and run when the test says so.
class ManualRunner : public TaskRunner {
 public:
  void post_to_main(std::function<void()> task) override { main.push_back(std::move(task)); }
  void run_on_worker(std::function<void()> task) override { pool.push_back(std::move(task)); }
  // Goes round until both queues are empty, because a pool task can post its answer to main and a
  // main task can start the next pool task.
  void drain() {
    while (!pool.empty() || !main.empty()) {
      for (auto queue : {&pool, &main})
        while (!queue->empty()) {
          // The task is moved out and popped before it runs, since it may add to the same queue.
          auto task = std::move(queue->front());
          queue->pop_front();
          task();
        }
    }
  }
  std::deque<std::function<void()>> main, pool;
};

const std::string kKey = "k3y";
const std::string kOrigin = "tessaline://localhost";

class BridgeTest : public ::testing::Test {
 protected:
  // The bridge member is already built when this body runs, with the table still empty. The
  // commands added here are found only because the bridge reads this table and not a copy.
  BridgeTest() {
    table.add("echo", [](const nlohmann::json& args) { return CommandReply::ok(args); });
    table.add("bytes", [](const nlohmann::json&) { return CommandReply::raw({0, 255, 7}); });
    table.add("fails", [](const nlohmann::json&) { return CommandReply::fail("read x: gone"); });
    table.add("throws", [](const nlohmann::json&) -> CommandReply { throw std::runtime_error("boom"); });
    table.add("pooled", [](const nlohmann::json& args) { return CommandReply::ok(args.value("n", 0)); },
              CommandThread::worker_pool);
    table.add("ordered", [this](const nlohmann::json& args) {
      ran.push_back("ordered " + std::to_string(args.value("n", 0)));
      return CommandReply::ok(args.value("n", 0));
    }, CommandThread::in_order);
    table.add("logged", [this](const nlohmann::json& args) {
      ran.push_back("logged " + std::to_string(args.value("n", 0)));
      return CommandReply::ok(args.value("n", 0));
    });
    // Tells how its `bytes` argument arrived: packed, or as a JSON array.
    table.add(
        "takes_bytes",
        [](const nlohmann::json& args) {
          // A command registered with ByteArgs::packed must still handle a plain array, because
          // not every argument can be packed.
          const auto& b = args.at("bytes");
          if (!b.is_binary()) return CommandReply::ok({{"array", b}, {"path", args.value("path", "")}});
          return CommandReply::ok({{"binary", std::vector<int>(b.get_binary().begin(), b.get_binary().end())},
                                   {"path", args.value("path", "")}});
        },
        CommandThread::main, ByteArgs::packed);
    bridge.add_facility_op("plugin:dialog|message",
                           [](const nlohmann::json& args, ReplySink reply) { reply(CommandReply::ok(args["message"])); });
  }

  // Builds a call that passes the checks on key and origin; tests of refusals spoil one field at a
  // time.
  BridgeCall call(std::string name, std::string args = "{}") {
    BridgeCall c;
    c.key = kKey;
    c.name = std::move(name);
    c.args_json = std::move(args);
    c.origin = kOrigin;
    return c;
  }

  // Sends one call and answers its reply as the page would decode it.
  std::optional<std::string> send(const BridgeCall& c) {
    // Stays empty if the bridge never replies, which tells a missing answer from an error.
    std::optional<std::string> answer;
    bridge.handle(c, [&](CommandReply r) { answer = encode_reply(r); });
    runner.drain();
    return answer;
  }

  std::vector<std::string> ran;  // bodies of "ordered" and "logged", in the order they ran
  CommandTable table;
  ManualRunner runner;
  std::vector<std::string> policy_asked;
  // Declared last because it takes the table, the key, the origin and the runner, and its policy
  // callback writes to policy_asked.
  Bridge bridge{table,
                [this](std::string_view label, std::string_view key) -> std::optional<std::string> {
                  // Records the question before answering, so refused facility calls are listed
                  // too.
                  policy_asked.push_back(std::string(label) + " " + std::string(key));
                  if (key == "plugin:window|close") return "Command plugin:window|close not allowed by ACL";
                  return std::nullopt;
                },
                kKey, kOrigin, runner};
};

TEST_F(BridgeTest, AnswersEachKindOfCall) {
  struct Case {
    std::string name, args, reply;
  };
  // A reply starts with a letter for its kind: "j" for JSON, "b" for Base64 bytes, "e" for an
  // error. The bytes 0, 255, 7 become "AP8H". Object keys come back sorted, so "n" precedes
  // "path". Null arguments reach the command as an empty object, and names are case-sensitive.
  const Case cases[] = {
      {"echo", R"({"path":"a b","n":[1,2]})", R"(j{"n":[1,2],"path":"a b"})"},
      {"echo", "null", "j{}"},
      {"bytes", "{}", "bAP8H"},
      {"fails", "{}", "eread x: gone"},
      {"throws", "{}", "ecommand throws failed: boom"},
      {"nope", "{}", "eCommand nope not found"},
      {"Echo", "{}", "eCommand Echo not found"},
      {"echo", "{not json", "einvalid args for command echo: not JSON"},
      {"pooled", R"({"n":4})", "j4"},
      {"plugin:dialog|message", R"({"message":"hi"})", R"(j"hi")"},
      {"plugin:window|close", "{}", "eCommand plugin:window|close not allowed by ACL"},
      {"plugin:http|fetch", "{}", "eplugin:http|fetch is allowed but not available in this build"},
  };
  for (const auto& c : cases) EXPECT_EQ(send(call(c.name, c.args)), c.reply) << c.name << " " << c.args;
}

TEST_F(BridgeTest, ByteArraysSentAheadOfTheRecordArriveUnderTheirKeys) {
  struct Case {
    std::string name, args, reply;
  };
  // Marks arguments that start with a byte part: a JSON list of keys on the first line, one Base64
  // line per key, then the JSON record. With keys "a" and "b", the lines "AQ==" and "AgM=" give
  // [1] and [2,3].
  const std::string ahead = "\x01";
  // An empty Base64 line arrives as an empty array, not as packed bytes. A JSON array is packed
  // when its values fit in a byte, so [1,2] is and [1,256] is not. The malformed rows lack the
  // record, break the padding, list more keys than lines, or use the wrong JSON type for the keys
  // or the record.
  const Case cases[] = {
      // A command that takes packed bytes gets them packed; any other sees the JSON array the
      // page's array would have parsed to.
      {"takes_bytes", ahead + "[\"bytes\"]\nAP8H\n{\"path\":\"p\"}", R"(j{"binary":[0,255,7],"path":"p"})"},
      {"echo", ahead + "[\"bytes\"]\nAP8H\n{\"path\":\"p\"}", R"(j{"bytes":[0,255,7],"path":"p"})"},
      {"echo", ahead + "[\"a\",\"b\"]\nAQ==\nAgM=\n{}", R"(j{"a":[1],"b":[2,3]})"},
      {"takes_bytes", ahead + "[\"bytes\"]\n\n{}", R"(j{"array":[],"path":""})"},
      // Arrays in the JSON still read as they always did.
      {"takes_bytes", R"({"bytes":[1,2]})", R"(j{"binary":[1,2],"path":""})"},
      {"takes_bytes", R"({"bytes":[1,256]})", R"(j{"array":[1,256],"path":""})"},
      // A malformed byte part is refused before any command runs.
      {"echo", ahead + "[\"b\"]\nAQ==", "einvalid args for command echo: malformed byte arguments"},
      {"echo", ahead + "[\"b\"]\nAQ=\n{}", "einvalid args for command echo: malformed byte arguments"},
      {"echo", ahead + "[\"b\",\"c\"]\nAQ==\n{}", "einvalid args for command echo: malformed byte arguments"},
      {"echo", ahead + "[7]\nAQ==\n{}", "einvalid args for command echo: malformed byte arguments"},
      {"echo", ahead + "{}\n{}", "einvalid args for command echo: malformed byte arguments"},
      {"echo", ahead + "[\"b\"]\nAQ==\n[1]", "einvalid args for command echo: malformed byte arguments"},
      {"echo", ahead + "[\"b\"]\nAQ==\n{x", "einvalid args for command echo: not JSON"},
  };
  for (const auto& c : cases) EXPECT_EQ(send(call(c.name, c.args)), c.reply) << c.name << " " << c.args;
}

TEST_F(BridgeTest, RefusesCallsWithoutTheKeyOrFromAnotherPage) {
  auto wrong_key = call("echo");
  wrong_key.key = "k3z";
  auto no_key = call("echo");
  no_key.key.clear();
  auto stranger = call("echo");
  stranger.origin = "https://example.com";
  auto sub_frame = call("echo");
  sub_frame.main_frame = false;
  for (const auto& c : {wrong_key, no_key, stranger, sub_frame}) {
    auto answer = send(c);
    // A refused call still gets an answer, so the page isn't left waiting.
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->front(), 'e') << *answer;
  }
  // A refused facility call never reaches the policy or the facility.
  auto refused = call("plugin:dialog|message", R"({"message":"hi"})");
  refused.key = "bad";
  EXPECT_EQ(send(refused)->front(), 'e');
  EXPECT_TRUE(policy_asked.empty());
}

TEST_F(BridgeTest, ANameIsReadWholeWithTheNulsInIt) {
  // The length 6 keeps the NUL and the "x"; without it the string would end at "echo" and name a
  // real command.
  const std::string command("echo\0x", 6);
  EXPECT_EQ(send(call(command)), "eCommand " + command + " not found");
  const std::string facility("plugin:dialog|message\0x", 23);
  // Which error comes back is left open; what matters is that the dialog operation did not answer.
  EXPECT_NE(send(call(facility, R"({"message":"hi"})")), R"(j"hi")");
  // The policy sees the full name as well, so it decides about the same text that is looked up.
  EXPECT_EQ(policy_asked, std::vector<std::string>{"main " + facility});
}

TEST_F(BridgeTest, AsksThePolicyWithTheCallingWindowBeforeAFacilityRuns) {
  // One question is expected for the two calls: plain commands run without asking the policy.
  send(call("plugin:dialog|message", R"({"message":"x"})"));
  send(call("echo"));
  EXPECT_EQ(policy_asked, std::vector<std::string>{"main plugin:dialog|message"});
}

TEST_F(BridgeTest, MainThreadCommandsAnswerAtOnceInOrderAndPoolCommandsFromTheMainThread) {
  std::vector<std::string> answers;
  auto sink = [&](CommandReply r) { answers.push_back(encode_reply(r)); };
  bridge.handle(call("pooled", R"({"n":1})"), sink);
  bridge.handle(call("echo", R"({"a":1})"), sink);
  bridge.handle(call("echo", R"({"a":2})"), sink);
  EXPECT_EQ(answers, (std::vector<std::string>{R"(j{"a":1})", R"(j{"a":2})"}));
  ASSERT_EQ(runner.pool.size(), 1u);
  // Runs the pool task by hand without touching the main queue, so its answer can be seen waiting
  // there until drain().
  runner.pool.front()();
  runner.pool.pop_front();
  EXPECT_EQ(answers.size(), 2u) << "the pool never answers from its own thread";
  runner.drain();
  EXPECT_EQ(answers.back(), "j1");
}

TEST_F(BridgeTest, InOrderCommandsRunOneAtATimeOffTheMainThreadAndEveryAnswerKeepsCallOrder) {
  std::vector<std::string> answers;
  auto sink = [&](CommandReply r) { answers.push_back(encode_reply(r)); };
  bridge.handle(call("ordered", R"({"n":1})"), sink);
  bridge.handle(call("ordered", R"({"n":2})"), sink);
  bridge.handle(call("logged", R"({"n":3})"), sink);  // a main-thread command waits its turn
  bridge.handle(call("pooled", R"({"n":9})"), sink);  // the pool keeps no order
  EXPECT_TRUE(answers.empty()) << "the caller is never held by file work";
  // The two tasks are "ordered" 1 and "pooled"; "ordered" 2 and "logged" are held back inside the
  // bridge.
  ASSERT_EQ(runner.pool.size(), 2u) << "one in-order command at a time, beside the pooled one";

  // The first in-order body runs on the worker; its answer comes from the main thread, and only
  // then does the next one start.
  runner.pool.front()();
  runner.pool.pop_front();
  EXPECT_EQ(ran, std::vector<std::string>{"ordered 1"});
  EXPECT_TRUE(runner.pool.size() == 1u && answers.empty());
  runner.drain();
  EXPECT_EQ(ran, (std::vector<std::string>{"ordered 1", "ordered 2", "logged 3"}));
  ASSERT_EQ(answers.size(), 4u);
  // The pooled answer may land anywhere among the others, so it is removed before the order is
  // compared.
  std::erase(answers, "j9");
  EXPECT_EQ(answers, (std::vector<std::string>{"j1", "j2", "j3"}));

  // With nothing in order pending, a main-thread command answers at once again.
  answers.clear();
  bridge.handle(call("logged", R"({"n":4})"), sink);
  EXPECT_EQ(answers, std::vector<std::string>{"j4"});
}

TEST(Base64Test, StandardAlphabetWithPadding) {
  // Input lengths of one, two and three bytes cover both paddings and none. The last row gives
  // sextets 62, 63, 63, 62, which are the characters "+" and "/".
  const std::pair<std::vector<uint8_t>, const char*> cases[] = {
      {{}, ""}, {{'f'}, "Zg=="}, {{'f', 'o'}, "Zm8="}, {{'f', 'o', 'o'}, "Zm9v"},
      {{'f', 'o', 'o', 'b', 'a', 'r'}, "Zm9vYmFy"}, {{0xfb, 0xff, 0xfe}, "+//+"},
  };
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(base64_encode(bytes), text);
    EXPECT_EQ(base64_decode(text), bytes) << text;
  }
  // 769 bytes leave one over after groups of three, so padding is covered. Steps of 7 run through
  // all 256 byte values, because 7 and 256 share no factor.
  std::vector<uint8_t> all(256 * 3 + 1);
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<uint8_t>(i * 7);
  EXPECT_EQ(base64_decode(base64_encode(all)), all);
}

TEST(Base64Test, DecodingRefusesAnythingButStandardPaddedText) {
  // "Zh==" and "Zm9=" have correct padding but leave set bits that belong to no byte, so two texts
  // can't decode to the same bytes. Padding in the middle, a line break and the URL-style "-" and
  // "_" are refused too.
  for (const char* text : {"Zg", "Zg=", "Z===", "====", "Zh==", "Zm9=", "Zm9v!A==", "Zm=v", "Zm9v\n", "Zm9v-_8="})
    EXPECT_EQ(base64_decode(text), std::nullopt) << text;
}

TEST(LaunchKeyTest, IsLongAndFreshEachTime) {
  auto a = make_launch_key(), b = make_launch_key();
  // 64 hexadecimal digits carry 32 bytes.
  EXPECT_EQ(a.size(), 64u);
  EXPECT_NE(a, b);
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
}

}  // namespace
}  // namespace tessaline::host
