// gui_objects [NAME]: prints the GDI and USER object counts of the running
// process whose exe is NAME (zhmi.exe unless given), with its windows and
// kernel handles, on one line:
//
//   gdi=12 user=6 windows=3 handles=40
//
// A count the system cannot give is printed as "-": Wine's GetGuiResources
// is a stub, so there the windows (each a USER object) stand in for it.
#include <windows.h>
#include <tlhelp32.h>

#include <cstdio>
#include <string>

namespace {

DWORD FindProcess(const wchar_t* name) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  PROCESSENTRY32W entry{.dwSize = sizeof(PROCESSENTRY32W)};
  DWORD found = 0;
  for (BOOL more = Process32FirstW(snapshot, &entry); more && !found; more = Process32NextW(snapshot, &entry))
    if (lstrcmpiW(entry.szExeFile, name) == 0) found = entry.th32ProcessID;
  CloseHandle(snapshot);
  return found;
}

struct WindowCount {
  DWORD Process;
  int Count = 0;
};

BOOL CALLBACK CountWindow(HWND window, LPARAM lParam) {
  auto* count = reinterpret_cast<WindowCount*>(lParam);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process != count->Process) return TRUE;
  ++count->Count;
  EnumChildWindows(window, CountWindow, lParam);
  return TRUE;
}

// Top-level windows with their descendants, and message-only windows.
int CountWindows(DWORD process) {
  WindowCount count{process};
  EnumWindows(CountWindow, reinterpret_cast<LPARAM>(&count));
  for (HWND window = nullptr; (window = FindWindowExW(HWND_MESSAGE, window, nullptr, nullptr));)
    CountWindow(window, reinterpret_cast<LPARAM>(&count));
  return count.Count;
}

std::string GuiCount(HANDLE process, DWORD which) {
  SetLastError(0);
  const DWORD count = GetGuiResources(process, which);
  return count == 0 && GetLastError() != 0 ? "-" : std::to_string(count);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const wchar_t* name = argc > 1 ? argv[1] : L"zhmi.exe";
  const DWORD id = FindProcess(name);
  HANDLE process = id ? OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, id) : nullptr;
  if (!process) {
    std::fprintf(stderr, "gui_objects: no process %ls to open\n", name);
    return 1;
  }
  // A live process holds handles, so none means they were not counted, as in
  // Wine for another process.
  DWORD handles = 0;
  const std::string handleCount = GetProcessHandleCount(process, &handles) && handles ? std::to_string(handles) : "-";
  std::printf("gdi=%s user=%s windows=%d handles=%s\n", GuiCount(process, GR_GDIOBJECTS).c_str(),
              GuiCount(process, GR_USEROBJECTS).c_str(), CountWindows(id), handleCount.c_str());
  CloseHandle(process);
  return 0;
}
