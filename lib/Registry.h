// The registry that binds by name what a form description names: component
// classes to factories, property names to setters, and a form's field and
// handler names to its members.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <typeindex>

#include "Component.h"

// A value read from a form description.
struct TValue {
  enum class Kind : std::uint8_t { Int, String, Bool, Event };
  Kind Type = Kind::Int;
  std::int32_t Int = 0;
  bool Bool = false;
  std::string String;
  TNotifyEvent Event;
};
const char* KindName(TValue::Kind kind);

using TFieldSetter = bool (*)(TComponent& root, TComponent* component);
using TMethodBinder = TNotifyEvent (*)(TComponent& root);
using TFieldMap = std::map<std::string, TFieldSetter, std::less<>>;
using TMethodMap = std::map<std::string, TMethodBinder, std::less<>>;

struct TPropertyInfo {
  TValue::Kind Type;
  void (*Set)(TComponent& component, const TValue& value);
};

struct TClassInfo {
  std::string Name;
  std::type_index Parent;  // the type itself for the root of a chain
  TComponent* (*Create)();
  std::map<std::string, TPropertyInfo, std::less<>> Properties;
  // Published component fields of a form class; a setter fails on a type mismatch.
  TFieldMap Fields;
  // Published handlers of a form class, each bound to a form on request.
  TMethodMap Methods;

  const TClassInfo* ParentInfo() const;
  // These look in the class and then up its ancestors; null when absent.
  const TPropertyInfo* FindProperty(std::string_view name) const;
  TFieldSetter FindField(std::string_view name) const;
  TMethodBinder FindMethod(std::string_view name) const;
};

void RegisterClassInfo(std::type_index type, TClassInfo info);
const TClassInfo* FindClass(std::string_view name);
const TClassInfo* ClassOf(std::type_index type);
inline const TClassInfo* ClassOf(const TObject& object) { return ClassOf(typeid(object)); }

// Property setters by kind, made from the class's own setter.
template <class C, void (C::*Set)(const std::int32_t&)>
TPropertyInfo IntProperty() {
  return {TValue::Kind::Int, [](TComponent& c, const TValue& v) { (static_cast<C&>(c).*Set)(v.Int); }};
}
template <class C, void (C::*Set)(const bool&)>
TPropertyInfo BoolProperty() {
  return {TValue::Kind::Bool, [](TComponent& c, const TValue& v) { (static_cast<C&>(c).*Set)(v.Bool); }};
}
template <class C, void (C::*Set)(const std::string&)>
TPropertyInfo StringProperty() {
  return {TValue::Kind::String, [](TComponent& c, const TValue& v) { (static_cast<C&>(c).*Set)(v.String); }};
}
template <class C, void (C::*Set)(const TNotifyEvent&)>
TPropertyInfo EventProperty() {
  return {TValue::Kind::Event, [](TComponent& c, const TValue& v) { (static_cast<C&>(c).*Set)(v.Event); }};
}

// Registers class C, derived from Parent, under `name` at start-up.
template <class C, class Parent>
struct TRegisterClass {
  TRegisterClass(const char* name, std::map<std::string, TPropertyInfo, std::less<>> properties) {
    TClassInfo info{name, typeid(Parent), [] { return static_cast<TComponent*>(new C); }, std::move(properties), {}, {}};
    RegisterClassInfo(typeid(C), std::move(info));
  }
};

template <class>
struct MemberTraits;
template <class C, class T>
struct MemberTraits<T C::*> {
  using Class = C;
  using Type = T;
};

template <auto Member>
TFieldMap::value_type Field(const char* name) {
  using Traits = MemberTraits<decltype(Member)>;
  return {name, [](TComponent& root, TComponent* component) {
            auto* typed = dynamic_cast<typename Traits::Type>(component);
            static_cast<typename Traits::Class&>(root).*Member = typed;
            return typed != nullptr;
          }};
}

template <auto Handler>
TMethodMap::value_type Method(const char* name) {
  using Form = typename MemberTraits<decltype(Handler)>::Class;
  return {name, [](TComponent& root) {
            auto* form = &static_cast<Form&>(root);
            return TNotifyEvent([form](TObject* Sender) { (form->*Handler)(Sender); });
          }};
}

// Declares a form class's published fields and handlers, in one place.
template <class Form, class Parent>
struct TPublished {
  TPublished(const char* name, TFieldMap fields, TMethodMap methods) {
    TClassInfo info{name, typeid(Parent), [] { return static_cast<TComponent*>(new Form); }, {}, std::move(fields),
                    std::move(methods)};
    RegisterClassInfo(typeid(Form), std::move(info));
  }
};
