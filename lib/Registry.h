// The registry that binds by name what a form description names: component
// classes to factories, property names to setters, and a form's field and
// handler names to its members.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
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

using TPropertyMap = std::map<std::string, TPropertyInfo, std::less<>>;

struct TClassInfo {
  std::string Name;
  std::type_index Parent;  // the type itself for the root of a chain
  TComponent* (*Create)();
  TPropertyMap Properties;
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

template <class>
struct MemberTraits;
template <class C, class T>
struct MemberTraits<T C::*> {
  using Class = C;
  using Type = T;
};
// A setter's class and the type of the value it takes.
template <class C, class T>
struct MemberTraits<void (C::*)(const T&)> {
  using Class = C;
  using Type = T;
};

// The members of TValue, in the order of TValue::Kind.
inline constexpr std::tuple kValueMembers{&TValue::Int, &TValue::String, &TValue::Bool, &TValue::Event};

// The kind of a value of type T: the place of its member in kValueMembers.
template <class T, std::size_t I = 0>
constexpr std::size_t KindIndex() {
  if constexpr (std::is_same_v<std::tuple_element_t<I, std::remove_const_t<decltype(kValueMembers)>>, T TValue::*>)
    return I;
  else
    return KindIndex<T, I + 1>();
}

// The property that the setter `Set` writes, of the kind its value's type says.
template <auto Set>
TPropertyInfo PropertyInfo() {
  using Setter = MemberTraits<decltype(Set)>;
  static constexpr std::size_t kind = KindIndex<typename Setter::Type>();
  return {static_cast<TValue::Kind>(kind), [](TComponent& c, const TValue& v) {
            (static_cast<typename Setter::Class&>(c).*Set)(v.*std::get<kind>(kValueMembers));
          }};
}

// Registers class C, derived from Parent, under `name`.
template <class C, class Parent>
void RegisterClassOf(const char* name, TPropertyMap properties, TFieldMap fields, TMethodMap methods) {
  RegisterClassInfo(typeid(C), {name, typeid(Parent), [] { return static_cast<TComponent*>(new C); },
                                std::move(properties), std::move(fields), std::move(methods)});
}

// Registers a component class and its properties at start-up.
template <class C, class Parent>
struct TRegisterClass {
  TRegisterClass(const char* name, TPropertyMap properties) {
    RegisterClassOf<C, Parent>(name, std::move(properties), {}, {});
  }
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
    RegisterClassOf<Form, Parent>(name, {}, std::move(fields), std::move(methods));
  }
};
