// The text and the file name of a crash record, the file the crash hook writes into the
// bucket "crashes" for every unrecoverable failure of a thread:
//
//   {message}\n{location}\nthread {name}\n{stack trace}
//
// with one stack entry per function ("{n:>4}: {name}\n", then, when known,
// "             at {file}:{line}[:{column}]\n"), or "unsupported backtrace" when not a single
// frame could be walked. Every piece is made valid UTF-8 as it is written, so a record can
// always be taken back by the store.
//
// Everything here is allocation free apart from format_crash_record and crash_record_name, so
// the crash path can use it from a signal handler.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaline::telemetry {

/// Where the bytes of a record go.
class RecordSink {
 public:
  virtual void append(const char* data, size_t size) = 0;
  void append(std::string_view s) { append(s.data(), s.size()); }

 protected:
  ~RecordSink() = default;
};

/// Appends to a string (tests and callers that keep the record in memory).
class StringSink final : public RecordSink {
 public:
  using RecordSink::append;
  void append(const char* data, size_t size) override { text.append(data, size); }
  std::string text;
};

/// Writes to a file descriptor through a fixed buffer; a short write continues with the rest,
/// an interrupted write is retried, and the first failure ends all writing silently.
class FdSink final : public RecordSink {
 public:
  using RecordSink::append;
  explicit FdSink(int fd) : fd_(fd) {}
  void append(const char* data, size_t size) override;
  /// Writes what is buffered; false when any write failed.
  bool flush();

 private:
  void write_out(const char* data, size_t size);
  int fd_;
  bool failed_ = false;
  size_t used_ = 0;
  char buffer_[4096];
};

/// Where the failure was raised. An empty file means unknown; a column of 0 means the column
/// is not known and is left out.
struct SourcePlace {
  std::string_view file;
  unsigned line = 0;
  unsigned column = 0;
};

/// One function of a stack trace. An empty function name reads "<unknown>"; an empty file
/// means there is no "at" line.
struct StackEntry {
  std::string_view function;
  std::string_view file;
  unsigned line = 0;
  unsigned column = 0;
};

/// Appends `text` with every byte that does not start well-formed UTF-8 replaced by U+FFFD.
void append_valid_utf8(RecordSink& sink, std::string_view text);

/// Appends `value` in decimal, filled with zeros on the left to `min_digits`.
void append_decimal(RecordSink& sink, uint64_t value, int min_digits = 1);

/// The first three parts with their line feeds: the message ("panic" when the failure carries
/// no text), the location "{file}:{line}[:{column}]" ("<unknown>" when the file is unknown)
/// and "thread {name}".
void write_record_head(RecordSink& sink, std::optional<std::string_view> message, const SourcePlace& location,
                       std::string_view thread_name);

/// Entry `index` of the stack trace. A file below `cwd` is written as "./" and the rest.
void write_stack_entry(RecordSink& sink, size_t index, const StackEntry& entry, std::string_view cwd);

/// The stack trace text when no frame could be walked.
inline constexpr std::string_view kUnsupportedBacktrace = "unsupported backtrace";

/// The thread part of a record: the name the thread was given, else "main" for the thread the
/// process started on, else "unnamed".
std::string_view thread_label(std::string_view given_name, bool is_start_thread);

/// The whole record text from its parts; entries given as data.
std::string format_crash_record(std::optional<std::string_view> message, const SourcePlace& location,
                                std::string_view thread_name, const std::vector<StackEntry>& stack,
                                std::string_view cwd);

/// Writes "{unix ms}-{sequence, six digits at least}-panic.json" into `out` (64 bytes are
/// always enough) and answers its length.
size_t write_record_name(char* out, uint64_t unix_ms, uint64_t sequence);
std::string crash_record_name(uint64_t unix_ms, uint64_t sequence);

/// Unix milliseconds of a realtime clock reading; 0 for an instant before 1970.
uint64_t unix_ms_of(int64_t seconds, int64_t nanoseconds);

}  // namespace tessaline::telemetry
