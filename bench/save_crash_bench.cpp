// Saves killed midway: a child process saves 1 MB scripts through write_atomic, one after
// another, and is killed with SIGKILL at a random moment; after each kill the target must hold
// one whole version (never a mix, a cut or nothing), and the next save must clear what the
// killed one left beside it. Prints the kills and the damaged, missing and left-over counts.
//
//   cmake --build build --target save_crash_bench && build/bench/save_crash_bench [KILLS] [FOLDER]
//
// FOLDER defaults to a new folder under the working folder, so that the disk is a real one
// rather than a memory file system.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "file_commands.h"

namespace {

constexpr std::size_t kScriptBytes = 1 << 20;
const char* const kName = "Pilot.fountain";

// Version `n` of the script: a heading naming n, then 1 MB of lines that depend on n, so that
// a file mixing two versions or cut short is told apart from every whole one.
std::string version(unsigned n) {
  std::string text = "Title: Pilot\nDraft: " + std::to_string(n) + "\n\n";
  char line[80];
  for (unsigned i = 0; text.size() < kScriptBytes; ++i) {
    std::snprintf(line, sizeof line, "Line %u of draft %u: the rain goes on.\n", i, n);
    text += line;
  }
  text.resize(kScriptBytes - 4);
  return text + "END\n";
}

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The version a file holds when it is exactly one whole version, else 0.
unsigned whole_version(const std::string& text) {
  const auto at = text.find("Draft: ");
  if (at == std::string::npos) return 0;
  const unsigned n = static_cast<unsigned>(std::strtoul(text.c_str() + at + 7, nullptr, 10));
  return n != 0 && text == version(n) ? n : 0;
}

// Saves versions first, first + 1, ... until killed.
[[noreturn]] void keep_saving(const std::string& target, unsigned first) {
  for (unsigned n = first;; ++n) {
    const std::string text = version(n);
    const auto* data = reinterpret_cast<const uint8_t*>(text.data());
    if (auto error = tessaline::write_atomic(tessaline::Env::posix(), target, {data, text.size()})) {
      std::fprintf(stderr, "save failed: %s\n", error->c_str());
      std::_Exit(2);
    }
  }
}

int left_overs(const std::string& folder) {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    count += tessaline::is_temporary_sibling_of(kName, entry.path().filename().string());
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  const int kills = argc > 1 ? std::atoi(argv[1]) : 300;
  std::string folder = argc > 2 ? argv[2] : "";
  if (folder.empty()) {
    char name[] = "save-crash-XXXXXX";
    if (!::mkdtemp(name)) return std::perror("mkdtemp"), 1;
    folder = std::filesystem::absolute(name).string();
  }
  const std::string target = folder + "/" + kName;
  {
    const std::string first = version(1);
    const auto* data = reinterpret_cast<const uint8_t*>(first.data());
    if (tessaline::write_atomic(tessaline::Env::posix(), target, {data, first.size()})) return 1;
  }

  // Kills land anywhere in the first two or three saves of each child: its delay is drawn up
  // to 2.5 times what one save takes on this disk now.
  const auto save_started = std::chrono::steady_clock::now();
  for (unsigned n = 2; n <= 4; ++n) {
    const std::string text = version(n);
    const auto* data = reinterpret_cast<const uint8_t*>(text.data());
    if (tessaline::write_atomic(tessaline::Env::posix(), target, {data, text.size()})) return 1;
  }
  const auto one_save_us = std::chrono::duration_cast<std::chrono::microseconds>(
                               std::chrono::steady_clock::now() - save_started).count() / 3;
  std::mt19937 random(1542);
  std::uniform_int_distribution<long> delay_us(0, one_save_us * 5 / 2);
  int damaged = 0, missing = 0, left_behind = 0, cleared_late = 0;
  unsigned last = 4;
  const auto start = std::chrono::steady_clock::now();
  for (int kill = 0; kill < kills; ++kill) {
    pid_t child = ::fork();
    if (child < 0) return std::perror("fork"), 1;
    if (child == 0) keep_saving(target, last + 1);
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);

    if (!std::filesystem::exists(target)) {
      ++missing;
    } else if (unsigned n = whole_version(read_all(target))) {
      last = std::max(last, n);
    } else {
      ++damaged;
    }
    // A sibling left by this kill is expected; one that the save before it should have cleared is not.
    const int here = left_overs(folder);
    left_behind += here > 0;
    cleared_late += here > 1;
  }
  // One more save, as the next save the writer makes would be.
  {
    const std::string text = version(last + 1);
    const auto* data = reinterpret_cast<const uint8_t*>(text.data());
    if (tessaline::write_atomic(tessaline::Env::posix(), target, {data, text.size()})) return 1;
  }
  const int at_end = left_overs(folder);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  std::printf("kills during 1 MB saves: %d (%.1f s, one save %.1f ms, %u versions saved)\n", kills, seconds,
              static_cast<double>(one_save_us) / 1000, last);
  std::printf("damaged: %d\nmissing: %d\n", damaged, missing);
  std::printf("left-over siblings: %d kills left one; %d found more than one; %d after the next save\n", left_behind,
              cleared_late, at_end);
  if (argc <= 2) std::filesystem::remove_all(folder);
  return damaged || missing || at_end ? 1 : 0;
}
