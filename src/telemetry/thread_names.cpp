/*
 * Keeps each thread's name and alternate signal stack in thread-local storage. Naming a thread
 * also sets the system's name for it and makes sure it has a signal stack, which is unmapped when
 * the thread ends.
 */
#include "thread_names.h"

#include <algorithm>
#include <csignal>
#include <cstring>

#include <pthread.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tessaline {

namespace {

// Read from signal handlers: initial-exec TLS needs no allocation on first access.
__attribute__((tls_model("initial-exec"))) thread_local char tl_name[64];
__attribute__((tls_model("initial-exec"))) thread_local size_t tl_name_size;

// Room for the crash hook's stack walk, symbol lookup and demangling.
constexpr size_t kSignalStackSize = 256 * 1024;

class SignalStack {
 public:
  ~SignalStack() {
    if (base_ == nullptr) return;
    stack_t current{};
    // Disable the stack only if it is still the one in use, and before unmapping, or a signal
    // could run on unmapped memory.
    if (::sigaltstack(nullptr, &current) == 0 && current.ss_sp == usable()) {
      stack_t off{};
      off.ss_flags = SS_DISABLE;
      ::sigaltstack(&off, nullptr);
    }
    ::munmap(base_, kSignalStackSize + page());
  }

  void ensure() {
    stack_t current{};
    // A stack installed by someone else is kept; base_ then stays null and the destructor leaves
    // it alone.
    if (::sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE)) return;
    void* mem = ::mmap(nullptr, kSignalStackSize + page(), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK,
                       -1, 0);
    if (mem == MAP_FAILED) return;
    ::mprotect(mem, page(), PROT_NONE);  // a guard page below the stack
    base_ = mem;
    stack_t ss{};
    ss.ss_sp = usable();
    ss.ss_size = kSignalStackSize;
    if (::sigaltstack(&ss, nullptr) != 0) {
      ::munmap(base_, kSignalStackSize + page());
      base_ = nullptr;
    }
  }

 private:
  static size_t page() { return static_cast<size_t>(::sysconf(_SC_PAGESIZE)); }
  void* usable() const { return static_cast<char*>(base_) + page(); }
  void* base_ = nullptr;
};

thread_local SignalStack tl_signal_stack;

}  // namespace

void name_current_thread(std::string_view name) {
  tl_name_size = std::min(name.size(), sizeof tl_name - 1);
  std::memcpy(tl_name, name.data(), tl_name_size);
  tl_name[tl_name_size] = '\0';
  char system_name[16];
  // Linux allows 16 bytes including the terminator and rejects longer names, so the name is cut to
  // 15.
  const size_t n = std::min(tl_name_size, sizeof system_name - 1);
  std::memcpy(system_name, tl_name, n);
  system_name[n] = '\0';
  ::pthread_setname_np(::pthread_self(), system_name);
  ensure_signal_stack();
}

std::string_view current_thread_name() { return std::string_view(tl_name, tl_name_size); }

// On Linux the first thread's id equals the process id.
bool is_start_thread() { return ::syscall(SYS_gettid) == ::getpid(); }

void ensure_signal_stack() { tl_signal_stack.ensure(); }

}  // namespace tessaline
