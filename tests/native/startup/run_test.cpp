/*
 * Runs the program's start with every outside part replaced by a fake and checks the order of its
 * steps and how it ends. The fixture fills StartupDeps with functions that append to one shared
 * log, and FakeFramework appends to the same log, so a single vector shows the sequence across all
 * of them. Tests change the deps or the framework's outcome before calling run() and then compare
 * the exit code, the error text and the log. The last two tests start real threads through
 * posix_thread_runner instead.
 */
#include "run.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace tessaline {
namespace {

// Records what the framework is asked to do; its event loop "creates the window" and then
// runs the set-up step, as the GTK framework does.
class FakeFramework : public Framework {
 public:
  explicit FakeFramework(std::vector<std::string>& log) : log_(log) {}
  BuildOutcome build(AppBuilder& builder, const AppConfig& config) override {
    builder_ = &builder;
    // The entries are put back after being taken, so that looking at them here leaves the list
    // filled for whatever reads it later.
    pending = builder.pending_opens->take();
    builder.pending_opens->append(pending);
    commands = builder.commands->names();
    std::string facilities;
    for (auto& f : builder.facilities) facilities += f.name + ",";
    log_.push_back("build " + facilities + " title=" + config.window.title);
    AppHandle handle;
    for (auto& f : builder.facilities) {
      auto start = f.init(config, handle);
      // The first facility that asks for an exit ends the build, and those after it are not
      // initialised.
      if (start.exit_now) return {start.exit_now, std::nullopt};
    }
    return outcome;
  }
  int run_event_loop() override {
    log_.push_back("window main");
    // The builder kept by build() is used here, so build() must have run first and the builder
    // must still be alive.
    auto failure = builder_->setup();
    log_.push_back(failure ? "setup failed" : "loop");
    return 0;
  }
  BuildOutcome outcome;
  AppBuilder* builder_ = nullptr;  // valid while run() runs
  std::vector<std::string> pending;
  std::vector<std::string> commands;

 private:
  std::vector<std::string>& log_;
};

class RunTest : public ::testing::Test {
 protected:
  RunTest() : framework(log) {
    deps.framework = &framework;
    deps.err = &err;
    deps.argv = {"tessaline"};
    // The facility comes back without a name. The names in the "build" log line are therefore
    // filled in by run() itself.
    deps.facility = [this](const std::string& name) {
      log.push_back("facility " + name);
      return Facility{};
    };
    deps.setup = [this] {
      log.push_back("setup");
      return StepResult{};
    };
    deps.register_commands = [this](CommandTable& table, PendingOpens&) {
      log.push_back("commands");
      table.add("take_pending_opens", [](const nlohmann::json&) { return CommandReply::ok(); });
    };
    deps.build_config = [this] {
      // Runs on whichever thread run() picks, so comparing ids shows whether the configuration was
      // built away from the main one.
      log.push_back(std::this_thread::get_id() == main_thread ? "config on main" : "config on its thread");
      return build_app_config();
    };
  }

  std::thread::id main_thread = std::this_thread::get_id();
  // Declared before the framework, which keeps a reference to it, so the log is built first and
  // destroyed last.
  std::vector<std::string> log;
  std::ostringstream err;
  FakeFramework framework;
  StartupDeps deps;
};

// Commands are registered after the facilities and before the configuration is built, and the
// set-up step comes only once the window exists.
TEST_F(RunTest, AssemblesInOrderThenRunsTheSetUpStepAfterTheWindow) {
  EXPECT_EQ(run(deps), 0);
  EXPECT_EQ(log, (std::vector<std::string>{
                     "facility single-instance", "facility dialog", "facility http", "facility deep-link",
                     "facility opener", "commands", "config on its thread",
                     "build single-instance,dialog,http,deep-link,opener, title=Tessaline", "window main", "setup",
                     "loop"}));
  EXPECT_EQ(err.str(), "");
  EXPECT_EQ(framework.commands, std::vector<std::string>{"take_pending_opens"});
}

TEST_F(RunTest, PendingOpensHoldTheFilesOfThisCommandLine) {
  // The process id keeps test runs going on at the same time out of each other's folder.
  auto dir = std::filesystem::temp_directory_path() / ("run_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto file = (dir / "act one.fountain").string();
  std::ofstream(file) << "INT. HOUSE - DAY\n";
  // Neither the program name nor the switch may end up among the pending opens, and the space in
  // the file name must survive.
  deps.argv = {"tessaline", "--automation", file};
  run(deps);
  EXPECT_EQ(framework.pending, std::vector<std::string>{file});
  std::filesystem::remove_all(dir);
}

TEST_F(RunTest, FailuresEndTheStartWithTheirTextAndCode) {
  struct Case {
    const char* what;
    std::function<void(StartupDeps&, FakeFramework&)> arrange;
    int code;
    // Compared with the whole error output, so a case also fails on extra text after it.
    std::string err_starts;
    bool reaches_loop;
  };
  const Case cases[] = {
      {"thread cannot be created",
       [](StartupDeps& d, FakeFramework&) {
         // This runner reports a failure without calling the function it was given, so no
         // configuration is ever built.
         d.thread_runner = [](std::size_t, std::function<void()>) { return std::optional<std::string>("no memory"); };
       },
       101, "unable to create thread with 8MiB stack: no memory\n", false},
      {"configuration fails",
       [](StartupDeps& d, FakeFramework&) { d.build_config = []() -> AppConfig { throw std::runtime_error("bad"); }; },
       101, "building the configuration failed during its creation: bad\n", false},
      {"application fails to build",
       [](StartupDeps&, FakeFramework& f) { f.outcome.error = "cannot open the display"; }, 101,
       "error while building Tessaline: cannot open the display\n", false},
      {"another instance runs",
       [this](StartupDeps& d, FakeFramework&) {
         // Only the first facility asks for an exit. Its code 0 is a value, unlike the empty
         // FacilityStart of the others, so run() must stop and return 0. The others log their init
         // so that the check below can prove they were not reached.
         d.facility = [this](const std::string& name) {
           Facility f;
           if (name == "single-instance")
             f.init = [](const AppConfig&, AppHandle&) { return FacilityStart{0}; };
           else
             f.init = [this, name](const AppConfig&, AppHandle&) {
               log.push_back("init " + name);
               return FacilityStart{};
             };
           return f;
         };
       },
       0, "", false},
  };
  for (const auto& c : cases) {
    log.clear();
    err.str("");
    // The framework is shared by all cases, so the error set by an earlier one has to be cleared.
    framework.outcome = {};
    // Each case changes its own copy, which leaves the fixture's deps as they were for the next
    // one.
    StartupDeps d = deps;
    c.arrange(d, framework);
    EXPECT_EQ(run(d), c.code) << c.what;
    EXPECT_EQ(err.str(), c.err_starts) << c.what;
    bool looped = std::find(log.begin(), log.end(), "window main") != log.end();
    EXPECT_EQ(looped, c.reaches_loop) << c.what;
    EXPECT_EQ(std::count(log.begin(), log.end(), "setup"), 0) << c.what << ": no set-up step before the window";
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](auto& l) { return l.starts_with("init "); }), 0)
        << c.what << ": no facility after a hand-over";
  }
}

TEST(ConfigThreadTest, TheConfigurationThreadHasAnEightMebibyteStack) {
  size_t stack = 0;
  // The body writes to locals of this test, which are read right after the call, so the runner has
  // to wait for its thread to finish.
  auto failure = posix_thread_runner()(kConfigThreadStack, [&] {
    pthread_attr_t attr;
    ASSERT_EQ(pthread_getattr_np(pthread_self(), &attr), 0);
    pthread_attr_getstacksize(&attr, &stack);
    pthread_attr_destroy(&attr);
  });
  EXPECT_FALSE(failure);
  EXPECT_EQ(kConfigThreadStack, 8388608u);
  // At least, not exactly: the system may give a thread more than was asked for. If the attributes
  // cannot be read, `stack` stays 0 and this fails too.
  EXPECT_GE(stack, kConfigThreadStack);
}

TEST(ConfigThreadTest, AnImpossibleStackIsReportedNotRun) {
  bool ran = false;
  // Half of the largest size_t is more than any address space can hold, so the thread cannot be
  // created. The runner must then return a text and must not fall back to running the body
  // elsewhere.
  auto failure = posix_thread_runner()(std::numeric_limits<size_t>::max() / 2, [&] { ran = true; });
  EXPECT_TRUE(failure);
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace tessaline
