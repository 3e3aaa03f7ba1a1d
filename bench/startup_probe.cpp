// Start-up time to a mapped window: watches the X server for a top-level
// window whose title starts with TITLE, starts COMMAND, and prints the
// microseconds from just before fork until the server reports the window
// mapped. The program is then killed.
//
//   startup_probe TITLE COMMAND [ARGS...]
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

std::string Title(Display* display, Window window) {
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  for (Atom name : {XInternAtom(display, "_NET_WM_NAME", False), XA_WM_NAME}) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, name, 0, 1024, False, AnyPropertyType, &type, &format, &count, &after,
                           &data) == Success && data) {
      std::string title(reinterpret_cast<char*>(data), count);
      XFree(data);
      if (type == utf8 || type == XA_STRING) return title;
    }
  }
  return {};
}

pid_t Start(char** argv) {
  const pid_t child = fork();
  if (child == 0) {
    execvp(argv[0], argv);
    _exit(127);
  }
  return child;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: startup_probe TITLE COMMAND [ARGS...]\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "startup_probe: cannot open the display\n");
    return 2;
  }
  const std::string wanted = argv[1];
  // Selected and synced before the fork, so no map can be missed.
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = Start(argv + 2);
  for (XEvent event;;) {
    XNextEvent(display, &event);
    if (event.type != MapNotify || Title(display, event.xmap.window).rfind(wanted, 0) != 0) continue;
    const auto mapped = std::chrono::steady_clock::now();
    std::printf("%lld\n", static_cast<long long>(
                              std::chrono::duration_cast<std::chrono::microseconds>(mapped - start).count()));
    break;
  }
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  return 0;
}
