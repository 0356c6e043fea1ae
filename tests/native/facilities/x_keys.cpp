// A test helper for the end-to-end suites: types key combinations into an X display through
// the XTest extension, as real key presses that reach GTK (menu accelerators, F10 for the menu
// bar). Usage: x_keys DISPLAY COMBO...  where COMBO is keysym names joined by "+"
// ("Control_L+n", "F10", "Up", "Return"). Exit code 2 when the display or a name is unusable.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: x_keys DISPLAY COMBO...\n");
    return 2;
  }
  Display* display = XOpenDisplay(argv[1]);
  if (!display) {
    std::fprintf(stderr, "x_keys: cannot open display %s\n", argv[1]);
    return 2;
  }
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(display, &event_base, &error_base, &major, &minor)) {
    std::fprintf(stderr, "x_keys: no XTest on %s\n", argv[1]);
    return 2;
  }
  for (int i = 2; i < argc; ++i) {
    std::vector<KeyCode> codes;
    std::string combo = argv[i];
    size_t start = 0;
    while (start <= combo.size()) {
      size_t plus = combo.find('+', start);
      std::string name = combo.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
      KeySym sym = XStringToKeysym(name.c_str());
      KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
      if (!code) {
        std::fprintf(stderr, "x_keys: unknown key %s\n", name.c_str());
        return 2;
      }
      codes.push_back(code);
      if (plus == std::string::npos) break;
      start = plus + 1;
    }
    for (KeyCode code : codes) XTestFakeKeyEvent(display, code, True, 0);
    for (auto it = codes.rbegin(); it != codes.rend(); ++it) XTestFakeKeyEvent(display, *it, False, 0);
    XSync(display, False);
    usleep(150 * 1000);
  }
  XCloseDisplay(display);
  return 0;
}
