/*
 * Builds the text and file name of a crash record out of small appends to a RecordSink, so one set
 * of formatting code serves a file descriptor, a string and a fixed buffer. The head comes first,
 * then the stack entries in index order, and names, paths and the message pass through
 * append_valid_utf8 on the way. FdSink holds bytes back until its buffer is full, so whoever
 * writes through it must end with flush() or lose the tail.
 */
#include "crash_record.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

#include "utf8_text.h"

namespace tessaline::telemetry {

void FdSink::append(const char* data, size_t size) {
  if (failed_) return;
  // With 4000 bytes held and 200 arriving, the 4000 go out first and the 200 start the buffer
  // afresh. A piece larger than the whole buffer goes straight out, still in order because the
  // buffer was emptied just before.
  if (used_ + size > sizeof buffer_) {
    write_out(buffer_, used_);
    used_ = 0;
    if (size > sizeof buffer_) {
      write_out(data, size);
      return;
    }
  }
  std::memcpy(buffer_ + used_, data, size);
  used_ += size;
}

bool FdSink::flush() {
  write_out(buffer_, used_);
  used_ = 0;
  // failed_ is never cleared, so this also reports a failure from an earlier append.
  return !failed_;
}

void FdSink::write_out(const char* data, size_t size) {
  while (!failed_ && size > 0) {
    const ssize_t n = ::write(fd_, data, size);
    if (n < 0 && errno == EINTR) continue;
    // A write of 0 bytes counts as failed, since retrying it could loop forever.
    if (n <= 0) {
      failed_ = true;  // nothing is retried after a failed or empty write
      return;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
}

void append_valid_utf8(RecordSink& sink, std::string_view text) {
  for_each_valid_utf8_run(text, Replacement::per_byte, [&](const char* p, size_t n) { sink.append(p, n); });
}

namespace {

// `value` in decimal, filled with `fill` on the left to `width` characters.
void append_number(RecordSink& sink, uint64_t value, int width, char fill) {
  // Digits are produced lowest first and so fill the array from its end: 42 with width 4 and a
  // space fill gives "  42". The do-while makes 0 print as "0", and a value longer than `width`
  // keeps all its digits.
  char out[48];
  int n = 0;
  do {
    out[sizeof out - 1 - n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (n < width && n < static_cast<int>(sizeof out)) out[sizeof out - 1 - n++] = fill;
  sink.append(out + sizeof out - n, static_cast<size_t>(n));
}

}  // namespace

void append_decimal(RecordSink& sink, uint64_t value, int min_digits) { append_number(sink, value, min_digits, '0'); }

namespace {

void append_place(RecordSink& sink, std::string_view file, unsigned line, unsigned column) {
  append_valid_utf8(sink, file);
  sink.append(":");
  append_decimal(sink, line);
  if (column != 0) {
    sink.append(":");
    append_decimal(sink, column);
  }
}

}  // namespace

void write_record_head(RecordSink& sink, std::optional<std::string_view> message, const SourcePlace& location,
                       std::string_view thread_name) {
  append_valid_utf8(sink, message ? *message : std::string_view("panic"));
  sink.append("\n");
  if (location.file.empty())
    sink.append("<unknown>");
  else
    append_place(sink, location.file, location.line, location.column);
  sink.append("\nthread ");
  append_valid_utf8(sink, thread_name);
  sink.append("\n");
}

void write_stack_entry(RecordSink& sink, size_t index, const StackEntry& entry, std::string_view cwd) {
  append_number(sink, index, 4, ' ');
  sink.append(": ");
  append_valid_utf8(sink, entry.function.empty() ? std::string_view("<unknown>") : entry.function);
  sink.append("\n");
  if (entry.file.empty()) return;
  sink.append("             at ");
  std::string_view file = entry.file;
  // The prefix must end at a folder boundary: with cwd "/work/app", "/work/app/src/a.cpp" becomes
  // "./src/a.cpp" while "/work/apple/a.cpp" stays whole. The size test also keeps file[cwd.size()]
  // in range.
  if (!cwd.empty() && file.size() > cwd.size() && file.substr(0, cwd.size()) == cwd) {
    if (cwd.back() == '/') {
      sink.append("./");
      file.remove_prefix(cwd.size());
    } else if (file[cwd.size()] == '/') {
      sink.append(".");
      file.remove_prefix(cwd.size());
    }
  }
  append_place(sink, file, entry.line, entry.column);
  sink.append("\n");
}

std::string_view thread_label(std::string_view given_name, bool is_start_thread) {
  if (!given_name.empty()) return given_name;
  return is_start_thread ? "main" : "unnamed";
}

std::string format_crash_record(std::optional<std::string_view> message, const SourcePlace& location,
                                std::string_view thread_name, const std::vector<StackEntry>& stack,
                                std::string_view cwd) {
  StringSink sink;
  write_record_head(sink, message, location, thread_name);
  for (size_t i = 0; i < stack.size(); ++i) write_stack_entry(sink, i, stack[i], cwd);
  if (stack.empty()) sink.append(kUnsupportedBacktrace);
  return sink.text;
}

namespace {

// A sink over a fixed buffer, for the file name.
class BufferSink final : public RecordSink {
 public:
  using RecordSink::append;
  explicit BufferSink(char* out) : out_(out) {}
  void append(const char* data, size_t size) override {
    std::memcpy(out_ + used, data, size);
    used += size;
  }
  size_t used = 0;

 private:
  char* out_;
};

}  // namespace

// The longest name is 20 + 1 + 20 + 11 characters and the NUL, 53 bytes, and BufferSink relies on
// `out` having that room. For 1700000000123 and 7 it writes "1700000000123-000007-panic.json".
size_t write_record_name(char* out, uint64_t unix_ms, uint64_t sequence) {
  BufferSink sink(out);
  append_decimal(sink, unix_ms);
  sink.append("-");
  append_decimal(sink, sequence, 6);
  sink.append("-panic.json");
  out[sink.used] = '\0';
  return sink.used;
}

std::string crash_record_name(uint64_t unix_ms, uint64_t sequence) {
  char name[64];
  return std::string(name, write_record_name(name, unix_ms, sequence));
}

uint64_t unix_ms_of(int64_t seconds, int64_t nanoseconds) {
  // Tested before the cast, which would turn a negative count into a huge one. Below a millisecond
  // the time is cut off: 12 s and 345678901 ns give 12345.
  if (seconds < 0) return 0;
  return static_cast<uint64_t>(seconds) * 1000 + static_cast<uint64_t>(nanoseconds) / 1000000;
}

}  // namespace tessaline::telemetry
