// Calls the test program makes to the system, seen on their way: the widget
// set is linked into the test's exe, so its calls go through the exe's import
// table, where a slot can be pointed at a function that records the call and
// passes it on. Under Wine some of what the driver asks for (the delay a
// timer is armed for, the icons a class is given) can be read back nowhere
// else.
#pragma once

#include <windows.h>

#include <cstdint>

// Points every slot of the exe's import table that holds `original` at
// `replacement`; returns how many it found.
inline int RedirectImports(const void* original, const void* replacement) {
  auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  int found = 0;
  for (auto* dll = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); dll->Name; ++dll)
    for (auto* slot = reinterpret_cast<IMAGE_THUNK_DATA*>(base + dll->FirstThunk); slot->u1.Function; ++slot) {
      if (slot->u1.Function != reinterpret_cast<std::uintptr_t>(original)) continue;
      DWORD protection;
      VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, PAGE_READWRITE, &protection);
      slot->u1.Function = reinterpret_cast<std::uintptr_t>(replacement);
      VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, protection, &protection);
      ++found;
    }
  return found;
}

// The function `name` of user32 as the system gives it, before any redirect.
template <class Function>
Function* User32(const char* name) {
  return reinterpret_cast<Function*>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}
