// Start-up time to a mapped window: watches the X server for a top-level
// window whose title starts with TITLE, starts COMMAND, and prints the
// microseconds from just before fork until the server reports the window
// mapped. The program is then killed.
//
//   startup_probe TITLE COMMAND [ARGS...]
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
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

long long Now() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The steady-clock microseconds at which the window was reported mapped, or
// -1 if the child ended first. Waits on the connection, not in XNextEvent,
// so that a child that dies is noticed.
long long WaitForMap(Display* display, const std::string& wanted, pid_t child) {
  pollfd connection{ConnectionNumber(display), POLLIN, 0};
  for (;;) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MapNotify && Title(display, event.xmap.window).rfind(wanted, 0) == 0) return Now();
    }
    if (waitpid(child, nullptr, WNOHANG) == child) return -1;
    poll(&connection, 1, 100);
  }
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
  const long long start = Now();
  const pid_t child = Start(argv + 2);
  const long long mapped = WaitForMap(display, wanted, child);
  if (mapped < 0) {
    std::fprintf(stderr, "startup_probe: %s ended without mapping its window\n", argv[2]);
    return 1;
  }
  std::printf("%lld\n", mapped - start);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  return 0;
}
