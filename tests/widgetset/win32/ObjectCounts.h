// The GDI objects and kernel handles a process holds, counted where Wine's
// GetGuiResources and GetProcessHandleCount give no answer: the GDI objects
// from the process's own table of them, the handles from the system's list.
#pragma once

#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "WindowText.h"

namespace object_counts {

// Wine keeps a process's GDI handles in a table in that process, which its
// PEB points to where Windows has its shared table: 65536 entries of 24
// bytes, and the byte at 14 of an entry in use gives its type, while a free
// entry has none.
constexpr std::size_t kGdiEntries = 0x10000;
constexpr std::size_t kGdiEntrySize = 24;
constexpr std::size_t kGdiTypeAt = 14;
#ifdef _WIN64
constexpr std::size_t kPebGdiTableAt = 0xF8;
#else
constexpr std::size_t kPebGdiTableAt = 0x94;
#endif

// The process's own memory is read as it is: the 32-bit Wine that runs under
// qemu-i386 refuses ReadProcessMemory, also of the caller itself.
inline bool Read(HANDLE process, std::uintptr_t at, void* into, std::size_t size) {
  if (GetProcessId(process) == GetCurrentProcessId()) {
    std::memcpy(into, reinterpret_cast<const void*>(at), size);
    return true;
  }
  SIZE_T read = 0;
  return ReadProcessMemory(process, reinterpret_cast<const void*>(at), into, size, &read) && read == size;
}

}  // namespace object_counts

// The GDI objects of `process`, opened with PROCESS_QUERY_INFORMATION and
// PROCESS_VM_READ, as Wine's table holds them; nothing elsewhere, or if the
// table cannot be read.
inline std::optional<int> WineGdiObjects(HANDLE process) {
  using namespace object_counts;
  PROCESS_BASIC_INFORMATION basic{};
  if (!UnderWine() || NtQueryInformationProcess(process, ProcessBasicInformation, &basic, sizeof basic, nullptr) != 0)
    return std::nullopt;
  std::uintptr_t table = 0;
  if (!Read(process, reinterpret_cast<std::uintptr_t>(basic.PebBaseAddress) + kPebGdiTableAt, &table, sizeof table) ||
      !table)
    return std::nullopt;
  std::vector<BYTE> entries(kGdiEntries * kGdiEntrySize);
  if (!Read(process, table, entries.data(), entries.size())) return std::nullopt;
  int count = 0;
  for (std::size_t entry = 0; entry < kGdiEntries; ++entry) count += entries[entry * kGdiEntrySize + kGdiTypeAt] != 0;
  return count;
}

// The kernel handles of the process `id` in the system's list of every
// process's handles; nothing if the system gives no list.
inline std::optional<int> ListedHandles(DWORD id) {
  std::vector<BYTE> list(1 << 20);
  NTSTATUS status;
  ULONG needed = 0;
  while ((status = NtQuerySystemInformation(SystemHandleInformation, list.data(), static_cast<ULONG>(list.size()),
                                            &needed)) == static_cast<NTSTATUS>(0xC0000004L))  // STATUS_INFO_LENGTH_MISMATCH
    list.resize(std::max<std::size_t>(list.size() * 2, needed));
  if (status != 0) return std::nullopt;
  const auto* handles = reinterpret_cast<const SYSTEM_HANDLE_INFORMATION*>(list.data());
  int count = 0;
  for (ULONG i = 0; i < handles->Count; ++i) count += handles->Handle[i].OwnerPid == id;
  return count;
}

// The GDI objects of `process` as the system counts them, or as Wine's table
// holds them where it gives no count; a live process holds some, so none
// means they were not counted.
inline std::optional<int> GdiObjects(HANDLE process) {
  if (const DWORD count = GetGuiResources(process, GR_GDIOBJECTS)) return static_cast<int>(count);
  return WineGdiObjects(process);
}

// Whether this system lets a process read another's memory at all, as asked
// of the caller's own through ReadProcessMemory.
inline bool ReadsProcessMemory() {
  int probe = 1, copy = 0;
  SIZE_T read = 0;
  return ReadProcessMemory(GetCurrentProcess(), &probe, &copy, sizeof copy, &read) && copy == probe;
}
