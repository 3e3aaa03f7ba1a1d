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
