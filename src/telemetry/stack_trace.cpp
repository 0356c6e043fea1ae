#include "stack_trace.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <backtrace.h>
#include <cxxabi.h>

namespace tessaline::telemetry {

namespace {

std::atomic<backtrace_state*> g_state{nullptr};

void ignore_error(void*, const char*, int) {}

backtrace_state* capture_state() {
  if (backtrace_state* s = g_state.load(std::memory_order_acquire)) return s;
  // libbacktrace states cannot be freed; a lost race leaks one small mapping, once.
  backtrace_state* fresh = backtrace_create_state(nullptr, 1, ignore_error, nullptr);
  backtrace_state* expected = nullptr;
  if (!g_state.compare_exchange_strong(expected, fresh, std::memory_order_acq_rel)) return expected;
  return fresh;
}

void take_symbol_name(void* data, uintptr_t, const char* name, uintptr_t, uintptr_t) {
  *static_cast<const char**>(data) = name;
}

// The symbol-table name of `pc`, for frames without debug information.
const char* symbol_name(backtrace_state* state, uintptr_t pc) {
  const char* name = nullptr;
  backtrace_syminfo(state, pc, take_symbol_name, ignore_error, &name);
  return name;
}

struct StackWalk {
  backtrace_state* state;
  RecordSink* sink;
  std::string_view cwd;
  size_t entries = 0;
  uintptr_t pc = 0;
  // libbacktrace reports the functions inlined at a pc first and the frame's own function
  // last; the last one is held back so that it can be named from the symbol table, whose
  // names are fully qualified (debug information often holds only the short name).
  bool pending = false;
  int pending_line = 0;
  char pending_function[1024];
  char pending_file[PATH_MAX];
};

void copy_text(char* out, size_t size, const char* text) {
  const size_t n = text ? std::min(std::strlen(text), size - 1) : 0;
  std::memcpy(out, text ? text : "", n);
  out[n] = '\0';
}

void write_entry(StackWalk& walk, const char* function, const char* file, int line) {
  char* readable = nullptr;
  if (function != nullptr && function[0] == '_' && function[1] == 'Z') {
    int status = 0;
    readable = abi::__cxa_demangle(function, nullptr, nullptr, &status);
  }
  StackEntry entry;
  entry.function = readable ? readable : (function ? function : "");
  if (file != nullptr && file[0] != '\0' && line > 0) {
    entry.file = file;
    entry.line = static_cast<unsigned>(line);
  }
  write_stack_entry(*walk.sink, walk.entries++, entry, walk.cwd);
  std::free(readable);
}

int on_function(void* data, uintptr_t, const char* file, int line, const char* function) {
  auto& walk = *static_cast<StackWalk*>(data);
  if (walk.pending) write_entry(walk, walk.pending_function, walk.pending_file, walk.pending_line);
  walk.pending = true;
  walk.pending_line = line;
  copy_text(walk.pending_function, sizeof walk.pending_function, function);
  copy_text(walk.pending_file, sizeof walk.pending_file, file);
  return 0;
}

int on_frame(void* data, uintptr_t pc) {
  auto& walk = *static_cast<StackWalk*>(data);
  walk.pc = pc;
  walk.pending = false;
  backtrace_pcinfo(walk.state, pc, on_function, ignore_error, &walk);
  const char* own_name = symbol_name(walk.state, pc);
  if (!walk.pending) {
    write_entry(walk, own_name, nullptr, 0);
    return 0;
  }
  write_entry(walk, own_name ? own_name : (walk.pending_function[0] ? walk.pending_function : nullptr),
              walk.pending_file, walk.pending_line);
  walk.pending = false;
  return 0;
}

// The crash hook's own sources, whose functions are never the place a failure was raised.
constexpr std::string_view kOwnSources[] = {"/telemetry/crash_hook.cpp", "/telemetry/stack_trace.cpp",
                                            "/telemetry/crash_record.cpp"};

bool is_own_source(std::string_view file) {
  for (std::string_view own : kOwnSources)
    if (file.size() >= own.size() && file.substr(file.size() - own.size()) == own) return true;
  return false;
}

#ifndef TESSALINE_SOURCE_ROOT
#define TESSALINE_SOURCE_ROOT ""
#endif

// The folder the program was built from, with its trailing "/": frames of the program's own
// code carry paths below it, while the standard library's headers, inlined into that code,
// carry paths such as "/usr/include/c++/12/bits/stl_vector.h".
constexpr std::string_view kProgramSources = TESSALINE_SOURCE_ROOT;

bool is_program_source(std::string_view file) {
  return !kProgramSources.empty() && file.size() > kProgramSources.size() &&
         file.substr(0, kProgramSources.size()) == kProgramSources;
}

// How well a frame's place names where the failure was raised, best first: the program's own
// code; another absolute path (a library built with debug information); a relative path (the C
// library's "./nptl/...").
enum PlaceRank { kProgramPlace = 0, kAbsolutePlace = 1, kRelativePlace = 2, kPlaceRanks = 3 };

struct PlaceSearch {
  backtrace_state* state;
  bool seen[kPlaceRanks] = {};
  int line[kPlaceRanks] = {};
  char file[kPlaceRanks][PATH_MAX];
};

SourcePlace copy_place(char* out, size_t size, const char* file, int line) {
  copy_text(out, size, file);
  return SourcePlace{std::string_view(out), static_cast<unsigned>(line), 0};
}

PlaceRank rank_of(const char* file) {
  if (file[0] != '/') return kRelativePlace;
  return is_program_source(file) ? kProgramPlace : kAbsolutePlace;
}

int on_place_function(void* data, uintptr_t, const char* file, int line, const char*) {
  auto& search = *static_cast<PlaceSearch*>(data);
  if (file == nullptr || file[0] == '\0' || line <= 0 || is_own_source(file)) return 0;
  const PlaceRank rank = rank_of(file);
  if (!search.seen[rank]) {
    search.seen[rank] = true;
    search.line[rank] = line;
    copy_text(search.file[rank], sizeof search.file[rank], file);
  }
  return rank == kProgramPlace ? 1 : 0;
}

int on_place_frame(void* data, uintptr_t pc) {
  auto& search = *static_cast<PlaceSearch*>(data);
  backtrace_pcinfo(search.state, pc, on_place_function, ignore_error, &search);
  return search.seen[kProgramPlace] ? 1 : 0;
}

}  // namespace

void prepare_stack_capture() { capture_state(); }

size_t write_current_stack(RecordSink& sink, std::string_view cwd) {
  backtrace_state* state = capture_state();
  if (state == nullptr) return 0;
  StackWalk walk{};
  walk.state = state;
  walk.sink = &sink;
  walk.cwd = cwd;
  backtrace_simple(state, 0, on_frame, ignore_error, &walk);
  return walk.entries;
}

SourcePlace find_failure_place(char* file_buffer, size_t buffer_size) {
  backtrace_state* state = capture_state();
  if (state == nullptr || buffer_size == 0) return {};
  PlaceSearch search{};
  search.state = state;
  backtrace_simple(state, 0, on_place_frame, ignore_error, &search);
  for (int rank = kProgramPlace; rank < kPlaceRanks; ++rank)
    if (search.seen[rank]) return copy_place(file_buffer, buffer_size, search.file[rank], search.line[rank]);
  return {};
}

}  // namespace tessaline::telemetry
