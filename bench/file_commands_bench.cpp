// The native half of a file command's trip: taking the bytes of a 2 MB write_binary_file out of
// its argument record, saving them with write_atomic, reading them back, and a 250 KB
// write_text_file. Medians of several rounds, printed. Reading the record itself is measured by
// bench/command_channel_bench.cpp; the page's half, through the whole channel of the real
// window, is bench/fileCommands.ts.
//   cmake --build build --target file_commands_bench && build/bench/file_commands_bench [ROUNDS]
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "call_args.h"
#include "file_commands.h"
#include "native_bench.h"

int main(int argc, char** argv) {
  using namespace tessaline;
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  char folder[] = "/tmp/tessaline-bench-XXXXXX";
  if (!::mkdtemp(folder)) return 1;
  const std::string pdf = std::string(folder) + "/Pilot.pdf";
  const std::string script = std::string(folder) + "/Pilot.fountain";

  const std::vector<uint8_t> pdf_bytes = pdf_like_bytes(2 * 1024 * 1024);
  // The record as the channel hands it to the command: the bytes packed.
  const nlohmann::json parsed = {{"path", pdf}, {"bytes", nlohmann::json::binary(pdf_bytes)}};
  std::string text;
  while (text.size() < 250 * 1024) text += "INT. KITCHEN - NIGHT\n\nAnn pours two cups.\n\nANN\nYou're late.\n\n";

  std::vector<uint8_t> bytes;
  const double take = median_ms(rounds, [&] {
    CallArgs args("write_binary_file", parsed);
    bytes = *args.bytes("bytes");
  });
  const double save = median_ms(rounds, [&] { (void)write_atomic(Env::posix(), pdf, bytes); });
  const double read = median_ms(rounds, [&] { (void)read_binary_file(Env::posix(), pdf); });
  const auto* data = reinterpret_cast<const uint8_t*>(text.data());
  const double save_text =
      median_ms(rounds, [&] { (void)write_atomic(Env::posix(), script, std::span<const uint8_t>(data, text.size())); });

  std::printf("2 MB write_binary_file\n");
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
