// Start-up time to a mapped window and to its icon: watches the X server for
// a top-level window whose title starts with TITLE, starts COMMAND, and
// prints two numbers, the microseconds from just before fork until the
// server reports the window mapped and, with --icon, until the window
// carries an icon (_NET_WM_ICON); the second is -1 without --icon or when no
// icon comes within two seconds of the map. The program is then killed.
//
//   startup_probe [--icon] TITLE COMMAND [ARGS...]
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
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

bool HasIcon(Display* display, Window window) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  const Atom icon = XInternAtom(display, "_NET_WM_ICON", False);
  if (XGetWindowProperty(display, window, icon, 0, 2, False, XA_CARDINAL, &type, &format, &count, &after, &data) !=
      Success)
    return false;
  if (data) XFree(data);
  return type == XA_CARDINAL && count == 2;
}

// What the probe saw of the window it waits for, in steady-clock microseconds.
struct Seen {
  long long Mapped = -1;
  long long Icon = -1;
};

// Waits on the connection, not in XNextEvent, so that a child that dies is
// noticed. Every new top-level window is watched for property changes from
// its creation; a property set before the watch began is found by reading it
// at the map.
Seen Watch(Display* display, const std::string& wanted, bool withIcon, pid_t child) {
  const Atom icon = XInternAtom(display, "_NET_WM_ICON", False);
  pollfd connection{ConnectionNumber(display), POLLIN, 0};
  Seen seen;
  Window target = None;
  for (;;) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == CreateNotify) XSelectInput(display, event.xcreatewindow.window, PropertyChangeMask);
      if (target == None && event.type == MapNotify && Title(display, event.xmap.window).rfind(wanted, 0) == 0) {
        seen.Mapped = Now();
        target = event.xmap.window;
        if (!withIcon) return seen;
        if (HasIcon(display, target)) return {seen.Mapped, seen.Mapped};
      }
      if (target != None && event.type == PropertyNotify && event.xproperty.window == target &&
          event.xproperty.atom == icon && event.xproperty.state == PropertyNewValue)
        return {seen.Mapped, Now()};
    }
    if (waitpid(child, nullptr, WNOHANG) == child) return seen;
    if (target != None && Now() - seen.Mapped > 2'000'000) return seen;
    poll(&connection, 1, 100);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const bool withIcon = argc > 1 && std::strcmp(argv[1], "--icon") == 0;
  argv += withIcon;
  argc -= withIcon;
  if (argc < 3) {
    std::fprintf(stderr, "usage: startup_probe [--icon] TITLE COMMAND [ARGS...]\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "startup_probe: cannot open the display\n");
    return 2;
  }
  // A window may be gone by the time the probe looks at it; Xlib's default
  // handler would end the probe on that error.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  const std::string wanted = argv[1];
  // Selected and synced before the fork, so no map can be missed.
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);
  const long long start = Now();
  const pid_t child = Start(argv + 2);
  const Seen seen = Watch(display, wanted, withIcon, child);
  if (seen.Mapped < 0) {
    std::fprintf(stderr, "startup_probe: %s ended without mapping its window\n", argv[2]);
    return 1;
  }
  std::printf("%lld %lld\n", seen.Mapped - start, seen.Icon < 0 ? -1 : seen.Icon - start);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  return 0;
}
