// What tests read back from real windows, and where they run.
#pragma once

#include <windows.h>

#include <string>

inline bool UnderWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

inline std::wstring Text(HWND window) {
  std::wstring text(GetWindowTextLengthW(window), L'\0');
  GetWindowTextW(window, text.data(), static_cast<int>(text.size()) + 1);
  return text;
}

inline std::wstring ClassName(HWND window) {
  wchar_t name[64];
  return std::wstring(name, GetClassNameW(window, name, 64));
}

struct ClassSearch {
  const wchar_t* Class;
  HWND Found;
};

// A named function, not a lambda: the 32-bit compiler makes no stdcall
// pointer of a lambda.
inline BOOL CALLBACK StopAtClass(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<ClassSearch*>(param);
  if (ClassName(window) != search->Class) return TRUE;
  search->Found = window;
  return FALSE;
}

// The top-level window of this thread whose class is `className`: the test's
// own, never another test's that runs beside it.
inline HWND ThreadWindow(const wchar_t* className) {
  ClassSearch search{className, nullptr};
  EnumThreadWindows(GetCurrentThreadId(), StopAtClass, reinterpret_cast<LPARAM>(&search));
  return search.Found;
}
