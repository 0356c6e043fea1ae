// A test helper for the end-to-end suites: types key combinations into an X display through
// the XTest extension, as real key presses that reach GTK (menu accelerators, F10 for the menu
// bar). Usage: x_keys DISPLAY COMBO...  where COMBO is keysym names joined by "+"
// ("Control_L+n", "F10", "Up", "Return"); or x_keys DISPLAY --close NAME, which asks the
// top-level window named NAME to close as a window manager's close button does
// (WM_DELETE_WINDOW). Exit code 2 when the display, a key or the window is not found.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The window's UTF-8 name (_NET_WM_NAME), else its plain WM_NAME.
std::string window_name(Display* display, Window window) {
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, left = 0;
  unsigned char* data = nullptr;
  std::string name;
  if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 4096, False,
                         XInternAtom(display, "UTF8_STRING", False), &type, &format, &items, &left, &data) == Success &&
      data) {
    name.assign(reinterpret_cast<char*>(data), items);
    XFree(data);
    return name;
  }
  char* title = nullptr;
  if (XFetchName(display, window, &title) && title) {
    name = title;
    XFree(title);
  }
  return name;
}

int ask_to_close(Display* display, const char* name) {
  Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, root, &root, &parent, &children, &count)) return 2;
  Window found = 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    if (window_name(display, children[i]) == name) found = children[i];
  }
  if (children) XFree(children);
  if (!found) {
    std::fprintf(stderr, "x_keys: no window named %s\n", name);
    return 2;
  }
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = found;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, found, False, NoEventMask, &event);
  XSync(display, False);
  return 0;
}

}  // namespace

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
  if (argc == 4 && std::strcmp(argv[2], "--close") == 0) {
    int status = ask_to_close(display, argv[3]);
    XCloseDisplay(display);
    return status;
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
