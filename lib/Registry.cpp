/*
 * Stores what is known of each component class, keyed by its C++ type, and answers lookups by type
 * or by name. Properties, fields and methods are sought in the class itself and then in its
 * ancestors, so the nearest entry wins.
 */
#include "Registry.h"

#include <unordered_map>

const char* KindName(TValue::Kind kind) {
  switch (kind) {
    case TValue::Kind::Int: return "an integer";
    case TValue::Kind::String: return "a string";
    case TValue::Kind::Bool: return "a boolean";
    case TValue::Kind::Event: return "a handler name";
  }
  return "an unknown value";
}

namespace {

std::unordered_map<std::type_index, TClassInfo>& Registry() {
  // Built on first use, because static objects in other source files register classes before main,
  // in no fixed order between files.
  static std::unordered_map<std::type_index, TClassInfo> registry;
  return registry;
}

template <class Map, class Result>
Result FindUp(const TClassInfo* info, std::string_view name, Map TClassInfo::*map, Result absent) {
  for (; info; info = info->ParentInfo()) {
    auto it = (info->*map).find(name);
    if (it != (info->*map).end()) return it->second;
  }
  return absent;
}

}  // namespace

// Registering a type again replaces its entry. Pointers handed out by ClassOf survive later
// insertions, since the map does not move its elements when it grows.
void RegisterClassInfo(std::type_index type, TClassInfo info) { Registry().insert_or_assign(type, std::move(info)); }

const TClassInfo* ClassOf(std::type_index type) {
  auto it = Registry().find(type);
  return it == Registry().end() ? nullptr : &it->second;
}

const TClassInfo* FindClass(std::string_view name) {
  // The map is keyed by type, so a name is found by going through the entries.
  for (const auto& [type, info] : Registry())
    if (info.Name == name) return &info;
  return nullptr;
}

const TClassInfo* TClassInfo::ParentInfo() const {
  const TClassInfo* parent = ClassOf(Parent);
  // A root class names itself as parent; without this test the climb would never end. A parent
  // that is not registered also ends it, as null.
  return parent == this ? nullptr : parent;
}

const TPropertyInfo* TClassInfo::FindProperty(std::string_view name) const {
  for (const TClassInfo* info = this; info; info = info->ParentInfo()) {
    auto it = info->Properties.find(name);
    // Points into the registry's own entry, so the caller must not free it.
    if (it != info->Properties.end()) return &it->second;
  }
  return nullptr;
}

TFieldSetter TClassInfo::FindField(std::string_view name) const {
  return FindUp(this, name, &TClassInfo::Fields, TFieldSetter{});
}

TMethodBinder TClassInfo::FindMethod(std::string_view name) const {
  return FindUp(this, name, &TClassInfo::Methods, TMethodBinder{});
}
