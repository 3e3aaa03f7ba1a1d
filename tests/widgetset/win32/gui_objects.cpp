// gui_objects [NAME]: prints the GDI and USER object counts of the running
// process whose exe is NAME (zhmi.exe unless given), with its windows and
// kernel handles, on one line:
//
//   gdi=12 user=6 windows=3 handles=40
//
// A count the system cannot give is printed as "-". Wine's GetGuiResources
// and GetProcessHandleCount give no count for another process: there the GDI
// objects are counted in the process's table of them and the handles in the
// system's list (ObjectCounts.h), and the windows, each a USER object, stand
// in for the USER objects. The table is read with ReadProcessMemory: where
// the system refuses that to every process the GDI count is "-", and where
// it refuses it for this process alone the helper fails.
#include <windows.h>
#include <tlhelp32.h>

#include <cstdio>
#include <optional>
#include <string>

#include "ObjectCounts.h"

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

std::string Shown(std::optional<int> count) { return count ? std::to_string(*count) : "-"; }

// A live process holds USER objects, so none means they were not counted.
std::optional<int> UserObjects(HANDLE process) {
  if (const DWORD count = GetGuiResources(process, GR_USEROBJECTS)) return static_cast<int>(count);
  return std::nullopt;
}

std::optional<int> HandleCount(HANDLE process, DWORD id) {
  DWORD handles = 0;
  if (GetProcessHandleCount(process, &handles) && handles) return static_cast<int>(handles);
  return ListedHandles(id);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const wchar_t* name = argc > 1 ? argv[1] : L"zhmi.exe";
  const DWORD id = FindProcess(name);
  HANDLE process = id ? OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, id) : nullptr;
  if (!process) {
    std::fprintf(stderr, "gui_objects: no process %ls to open\n", name);
    return 1;
  }
  const std::optional<int> gdi = GdiObjects(process);
  if (!gdi && ReadsProcessMemory()) {
    std::fprintf(stderr, "gui_objects: the GDI objects of %ls cannot be counted\n", name);
    return 1;
  }
  std::printf("gdi=%s user=%s windows=%d handles=%s\n", Shown(gdi).c_str(),
              Shown(UserObjects(process)).c_str(), CountWindows(id), Shown(HandleCount(process, id)).c_str());
  CloseHandle(process);
  return 0;
}
