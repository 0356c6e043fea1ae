#include "crash_hook.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <optional>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

#include "crash_record.h"
#include "launch_mode.h"
#include "stack_trace.h"
#include "telemetry_paths.h"
#include "telemetry_store.h"
#include "thread_names.h"

namespace tessaline {

namespace {

using namespace telemetry;

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr size_t kSignalCount = sizeof kFatalSignals / sizeof kFatalSignals[0];

// How long a hook may take in a signal handler before the failure goes on without it (the
// allocator may be what failed, and demangling needs it).
constexpr unsigned kWatchdogSeconds = 10;
// How long a finished hook waits for hooks still running on other threads before it hands
// the failure on (the previous handling usually ends the whole process).
constexpr int kWaitForOthersMs = 2000;

// Built once at installation and never released: the hook may run until the process ends.
struct CrashHookState {
  std::string crash_dir;
  std::terminate_handler previous_terminate;
  struct sigaction previous_action[kSignalCount];
};

std::atomic<const CrashHookState*> g_state{nullptr};
std::atomic<uint64_t> g_sequence{0};  // numbers the records of this run, from 0
std::atomic<int> g_hooks_running{0};
std::atomic<int> g_watched_signal{0};
struct sigaction g_previous_alarm;

// 0 until this thread fails; 1 while its hook runs; 2 once the failure was handed on. A failure
// on a thread that is not at 0 goes straight to the previous handling: no second record.
__attribute__((tls_model("initial-exec"))) thread_local int tl_phase = 0;

void sleep_ms(long ms) {
  timespec t{0, ms * 1000000L};
  while (::nanosleep(&t, &t) != 0 && errno == EINTR) {
  }
}

// Writes one crash record. Allocation free apart from the stack's demangled names.
void crash_hook(const CrashHookState& state, std::optional<std::string_view> message) {
  g_hooks_running.fetch_add(1);
  char path[PATH_MAX + 64];
  const size_t dir_size = state.crash_dir.size();
  const bool fits = dir_size > 0 && dir_size + 64 < sizeof path;
  if (fits) {
    std::memcpy(path, state.crash_dir.data(), dir_size);
    path[dir_size] = '\0';
    make_folders_in_place(path, dir_size);  // a failure shows when the file cannot be made
  }
  char place_file[PATH_MAX];
  const SourcePlace place = find_failure_place(place_file, sizeof place_file);
  const std::string_view thread = thread_label(current_thread_name(), is_start_thread());
  char cwd[PATH_MAX];
  if (::getcwd(cwd, sizeof cwd) == nullptr) cwd[0] = '\0';
  const uint64_t sequence = g_sequence.fetch_add(1);
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  if (fits) {
    size_t n = dir_size;
    if (path[n - 1] != '/') path[n++] = '/';
    write_record_name(path + n, unix_ms_of(now.tv_sec, now.tv_nsec), sequence);
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
      FdSink sink(fd);
      write_record_head(sink, message, place, thread);
      if (write_current_stack(sink, cwd) == 0) sink.append(kUnsupportedBacktrace);
      sink.flush();
      ::close(fd);
    }
  }
  g_hooks_running.fetch_sub(1);
  for (int waited = 0; waited < kWaitForOthersMs && g_hooks_running.load() > 0; ++waited) sleep_ms(1);
}

// The message of the exception being handled, when it carries text.
std::optional<std::string> current_exception_text() {
  const std::exception_ptr current = std::current_exception();
  if (!current) return std::nullopt;
  try {
    std::rethrow_exception(current);
  } catch (const std::exception& e) {
    return std::string(e.what());
  } catch (const std::string& s) {
    return s;
  } catch (const char* s) {
    return std::string(s ? s : "");
  } catch (...) {
  }
  return std::nullopt;
}

[[noreturn]] void on_terminate() {
  const CrashHookState* state = g_state.load();
  if (tl_phase != 0 || state == nullptr) std::abort();  // a failure inside the hook itself
  tl_phase = 1;
  {
    const std::optional<std::string> text = current_exception_text();
    crash_hook(*state, text ? std::optional<std::string_view>(*text) : std::nullopt);
  }
  tl_phase = 2;
  state->previous_terminate();
  std::abort();  // a terminate handler never returns
}

std::string_view signal_message(int sig) {
  switch (sig) {
    case SIGSEGV: return "fatal signal SIGSEGV";
    case SIGBUS: return "fatal signal SIGBUS";
    case SIGFPE: return "fatal signal SIGFPE";
    case SIGILL: return "fatal signal SIGILL";
    default: return "fatal signal SIGABRT";
  }
}

size_t signal_index(int sig) {
  for (size_t i = 0; i < kSignalCount; ++i)
    if (kFatalSignals[i] == sig) return i;
  return 0;
}

// The default action of `sig`, taken now on this thread.
void die_by_default(int sig) {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  ::sigaction(sig, &dfl, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  ::raise(sig);
  ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);  // delivers it at once when it was blocked
}

void on_watchdog(int) { die_by_default(g_watched_signal.load()); }

void arm_watchdog(int sig) {
  g_watched_signal.store(sig);
  struct sigaction watchdog {};
  watchdog.sa_handler = on_watchdog;
  watchdog.sa_flags = SA_ONSTACK;
  sigemptyset(&watchdog.sa_mask);
  ::sigaction(SIGALRM, &watchdog, &g_previous_alarm);
  ::alarm(kWatchdogSeconds);
}

void disarm_watchdog() {
  ::alarm(0);
  ::sigaction(SIGALRM, &g_previous_alarm, nullptr);
}

// The disposition's handler is SIG_DFL or SIG_IGN (with or without SA_SIGINFO: one union).
bool is_default_or_ignored(const struct sigaction& action) {
  return action.sa_handler == SIG_DFL || action.sa_handler == SIG_IGN;
}

// Hands the signal to the disposition that was in place before the hook.
void hand_on(const CrashHookState& state, int sig, siginfo_t* info, void* context) {
  const struct sigaction& previous = state.previous_action[signal_index(sig)];
  if (is_default_or_ignored(previous))
    die_by_default(sig);
  else if (previous.sa_flags & SA_SIGINFO)
    previous.sa_sigaction(sig, info, context);
  else
    previous.sa_handler(sig);
}

void on_fatal_signal(int sig, siginfo_t* info, void* context) {
  const int saved_errno = errno;
  const CrashHookState* state = g_state.load();
  if (tl_phase == 0) {
    tl_phase = 1;
    arm_watchdog(sig);
    crash_hook(*state, signal_message(sig));
    disarm_watchdog();
    tl_phase = 2;
  }
  hand_on(*state, sig, info, context);
  errno = saved_errno;
}

}  // namespace

void install_crash_hook() {
  install_crash_hook(TelemetryStore::process());
  // The end-to-end suite's failing start: needs both the variable and --automation, and reads
  // the command line only when the variable is there.
  if (std::getenv(kTestFailureVariable) != nullptr) start_requested_test_failure(started_for_automation());
}

void install_crash_hook(TelemetryStore& store) {
  const auto root = store.root();
  if (!root.ok()) return;  // no telemetry folder: the default handling stays, silently
  install_crash_hook_at(join_path(root.value(), "crashes"));
}

void install_crash_hook_at(const std::string& crash_dir) {
  static std::atomic<bool> installed{false};
  if (installed.exchange(true)) return;
  prepare_stack_capture();
  ensure_signal_stack();
  auto* state = new CrashHookState{crash_dir, std::get_terminate(), {}};
  for (size_t i = 0; i < kSignalCount; ++i) ::sigaction(kFatalSignals[i], nullptr, &state->previous_action[i]);
  g_state.store(state);
  std::set_terminate(on_terminate);
  for (size_t i = 0; i < kSignalCount; ++i) {
    const struct sigaction& previous = state->previous_action[i];
    if (previous.sa_handler == SIG_IGN) continue;  // an ignored signal stays ignored
    struct sigaction ours {};
    ours.sa_sigaction = on_fatal_signal;
    ours.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&ours.sa_mask);
    ::sigaction(kFatalSignals[i], &ours, nullptr);
  }
}

}  // namespace tessaline
