// The native half of a file command's trip: reading the argument record of a 2 MB
// write_binary_file (packed, as the channel reads it, and for comparison as arrays and with
// nlohmann), taking the bytes out of it, saving them with write_atomic, reading them back, and
// a 250 KB write_text_file. Medians of several rounds, printed. The page's half, through the
// whole channel of the real window, is bench/fileCommands.ts.
//   cmake --build build --target file_commands_bench && build/bench/file_commands_bench [ROUNDS]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "call_args.h"
#include "file_commands.h"
#include "json_text.h"

namespace {

using Clock = std::chrono::steady_clock;

double median_ms(int rounds, const std::function<void()>& work) {
  std::vector<double> times;
  for (int i = 0; i < rounds; ++i) {
    auto start = Clock::now();
    work();
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tessaline;
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  char folder[] = "/tmp/tessaline-bench-XXXXXX";
  if (!::mkdtemp(folder)) return 1;
  const std::string pdf = std::string(folder) + "/Pilot.pdf";
  const std::string script = std::string(folder) + "/Pilot.fountain";

  // A PDF-like byte mix: mostly small values, some large, as a compressed stream has.
  const std::size_t size = 2 * 1024 * 1024;
  std::string record = "{\"path\":\"" + pdf + "\",\"bytes\":[";
  uint32_t x = 1542;
  for (std::size_t i = 0; i < size; ++i) {
    x = x * 1103515245u + 12345u;
    if (i) record += ',';
    record += std::to_string((x >> 16) & 255);
  }
  record += "]}";
  std::string text;
  while (text.size() < 250 * 1024) text += "INT. KITCHEN - NIGHT\n\nAnn pours two cups.\n\nANN\nYou're late.\n\n";

  std::vector<uint8_t> bytes;
  // Each figure includes freeing the value again, which for a 2M-element array is no small part.
  const double packed = median_ms(rounds, [&] { (void)parse_json_text(record, ByteArrays::as_binary); });
  const double fast = median_ms(rounds, [&] { (void)parse_json_text(record); });
  const double slow = median_ms(rounds, [&] { auto value = nlohmann::json::parse(record); });
  const auto parsed = *parse_json_text(record, ByteArrays::as_binary);
  const double take = median_ms(rounds, [&] {
    CallArgs args("write_binary_file", parsed);
    bytes = *args.bytes("bytes");
  });
  const double save = median_ms(rounds, [&] { (void)write_atomic(Env::posix(), pdf, bytes); });
  const double read = median_ms(rounds, [&] { (void)read_binary_file(Env::posix(), pdf); });
  const auto* data = reinterpret_cast<const uint8_t*>(text.data());
  const double save_text =
      median_ms(rounds, [&] { (void)write_atomic(Env::posix(), script, std::span<const uint8_t>(data, text.size())); });

  std::printf("2 MB write_binary_file record: %.1f MB of JSON text\n", record.size() / 1e6);
  std::printf("  read the record, bytes packed   %7.1f ms  (what the command channel does)\n", packed);
  std::printf("  read the record as arrays       %7.1f ms\n", fast);
  std::printf("  read the record (nlohmann)      %7.1f ms\n", slow);
  std::printf("  take the bytes                  %7.1f ms\n", take);
  std::printf("  write_atomic 2 MB (with syncs)  %7.1f ms\n", save);
  std::printf("  read_binary_file 2 MB           %7.1f ms\n", read);
  std::printf("  write_atomic 250 KB text        %7.1f ms\n", save_text);
  std::printf("medians of %d rounds\n", rounds);
  ::unlink(pdf.c_str());
  ::unlink(script.c_str());
  ::rmdir(folder);
  return 0;
}
