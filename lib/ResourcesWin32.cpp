// The program's data are resources of its exe, put there by the resource
// compiler; files embedded as generated code are found as well.
#include <windows.h>

#include <map>
#include <string>

#include "Resources.h"

namespace resources {
namespace {

std::map<std::string, std::string_view, std::less<>>& Table() {
  static std::map<std::string, std::string_view, std::less<>> table;
  return table;
}

std::optional<std::string_view> FindInExe(const std::string& name) {
  HMODULE exe = GetModuleHandleW(nullptr);
  HRSRC info = FindResourceA(exe, name.c_str(), MAKEINTRESOURCEA(10));  // RT_RCDATA
  HGLOBAL loaded = info ? LoadResource(exe, info) : nullptr;
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data) return std::nullopt;
  return std::string_view(static_cast<const char*>(data), SizeofResource(exe, info));
}

}  // namespace

Embedded::Embedded(std::string_view name, std::string_view data) { Table().insert_or_assign(std::string(name), data); }

std::optional<std::string_view> Find(std::string_view name) {
  if (auto it = Table().find(name); it != Table().end()) return it->second;
  return FindInExe(std::string(name));
}

}  // namespace resources
