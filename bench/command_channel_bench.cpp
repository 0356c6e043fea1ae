// The native half of the command channel on a 2 MB write_binary_file call, as the page script
// sends it (the bytes as base64 ahead of the JSON of the rest): the whole call through the
// bridge up to the command's body holding its bytes, and its parts, the base64 decoding (ours,
// and a strict check in front of GLib's g_base64_decode for comparison) and the reading of the
// JSON record. For comparison, the same bytes as a JSON array of numbers, which the page no
// longer sends for a byte array but which any record may still hold. Medians, printed.
//   cmake --build build --target command_channel_bench && build/bench/command_channel_bench [ROUNDS]
#include <glib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bridge.h"
#include "call_args.h"
#include "json_text.h"
#include "native_bench.h"

namespace {

using namespace tessaline;
using namespace tessaline::host;

// Everything runs on the calling thread: the call is answered before handle() returns.
class InlineRunner : public TaskRunner {
 public:
  void post_to_main(std::function<void()> task) override { task(); }
  void run_on_worker(std::function<void()> task) override { task(); }
};

// The alternative to our decoder: the alphabet, length and padding checked first, since
// g_base64_decode itself skips what it does not know, then GLib's decoding into the vector.
std::optional<std::vector<uint8_t>> strict_glib_base64(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::size_t padding = text.ends_with("==") ? 2 : text.ends_with("=") ? 1 : 0;
  for (std::size_t i = 0; i < text.size() - padding; ++i) {
    const char c = text[i];
    if (!g_ascii_isalnum(c) && c != '+' && c != '/') return std::nullopt;
  }
  // The bits the padding stands for must be zero, so each text has one meaning.
  if (padding) {
    static constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const std::size_t last = kAlphabet.find(text[text.size() - padding - 1]);
    if ((last & (padding == 2 ? 15 : 3)) != 0) return std::nullopt;
  }
  std::vector<uint8_t> out(text.size() / 4 * 3);
  gint state = 0;
  guint save = 0;
  out.resize(g_base64_decode_step(text.data(), text.size(), out.data(), &state, &save));
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;

  const std::size_t size = 2 * 1024 * 1024;
  const std::vector<uint8_t> bytes = pdf_like_bytes(size);
  const std::string path = "/home/ann/Scripts/Pilot.pdf";
  const std::string rest = "{\"path\":\"" + path + "\"}";
  const std::string encoded = base64_encode(bytes);
  const std::string ahead = "\x01[\"bytes\"]\n" + encoded + "\n" + rest;
  std::string as_array = "{\"path\":\"" + path + "\",\"bytes\":[";
  for (std::size_t i = 0; i < size; ++i) {
    if (i) as_array += ',';
    as_array += std::to_string(bytes[i]);
  }
  as_array += "]}";

  CommandTable table;
  std::size_t taken = 0;
  table.add(
      "write_binary_file",
      [&taken](const nlohmann::json& record) {
        CallArgs args("write_binary_file", record);
        auto got = args.bytes("bytes");
        taken = got ? got->size() : 0;
        return CommandReply::ok();
      },
      CommandThread::main, ByteArgs::packed);
  InlineRunner runner;
  Bridge bridge(table, [](std::string_view, std::string_view) { return std::nullopt; }, "key", "tessaline://localhost",
                runner);
  auto call_with = [&](const std::string& args) {
    BridgeCall call{"key", "write_binary_file", args, "tessaline://localhost"};
    bool ok = false;
    bridge.handle(call, [&ok](CommandReply reply) { ok = !reply.failed(); });
    if (!ok || taken != size) {
      std::fprintf(stderr, "the call failed\n");
      std::exit(1);
    }
  };

  const double channel = median_ms(rounds, [&] { call_with(ahead); });
  const double ours = median_ms(rounds, [&] { (void)base64_decode(encoded); });
  const double glib = median_ms(rounds, [&] {
    if (strict_glib_base64(encoded) != bytes) std::exit(1);
  });
  const double record = median_ms(rounds, [&] { (void)parse_json_text(rest); });
  const double channel_array = median_ms(rounds, [&] { call_with(as_array); });
  const double array_packed = median_ms(rounds, [&] { (void)parse_json_text(as_array, ByteArrays::as_binary); });
  const double array_nlohmann = median_ms(rounds, [&] { auto value = nlohmann::json::parse(as_array); });

  std::printf("2 MB write_binary_file call, as the page sends it: %.1f MB of base64 ahead of %zu bytes of JSON\n",
              ahead.size() / 1e6, rest.size());
  std::printf("  the call through the bridge to the body     %7.2f ms\n", channel);
  std::printf("  base64 decoding, ours                        %7.2f ms\n", ours);
  std::printf("  base64, strict check + g_base64_decode       %7.2f ms\n", glib);
  std::printf("  the JSON record                              %7.4f ms\n", record);
  std::printf("the same bytes as a JSON array of numbers: %.1f MB of JSON\n", as_array.size() / 1e6);
  std::printf("  the call through the bridge to the body     %7.2f ms\n", channel_array);
  std::printf("  parse_json_text, bytes packed                %7.2f ms\n", array_packed);
  std::printf("  nlohmann::json::parse                        %7.2f ms\n", array_nlohmann);
  std::printf("medians of %d rounds\n", rounds);
  return 0;
}
