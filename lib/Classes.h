// Base classes of the component library: objects, the ownership tree,
// exceptions, properties, events and the registry that binds classes,
// properties, fields and handlers by name.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

class TObject {
public:
  virtual ~TObject() = default;
};

class Exception : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};
class EResNotFound : public Exception {
public:
  using Exception::Exception;
};
class EOutOfResources : public Exception {
public:
  using Exception::Exception;
};
class EReadError : public Exception {
public:
  using Exception::Exception;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

// A property reads through Get and writes through Set, so that
// `Button1->Width = Button1->Width + 5` reads and writes the live value.
template <class Owner, class T, T (Owner::*Get)() const, void (Owner::*Set)(const T&)>
class Property {
public:
  explicit Property(Owner* owner) : FOwner(owner) {}
  Property(const Property&) = delete;
  operator T() const { return (FOwner->*Get)(); }
  Property& operator=(const T& value) {
    (FOwner->*Set)(value);
    return *this;
  }
  Property& operator=(const Property& other) { return *this = T(other); }

private:
  Owner* FOwner;
};

class TComponent : public TObject {
public:
  explicit TComponent(TComponent* AOwner = nullptr);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  TComponent* Owner() const { return FOwner; }
  const std::vector<TComponent*>& Components() const { return FComponents; }
  void InsertComponent(TComponent* component);
  void RemoveComponent(TComponent* component);
  // Frees the owned components, the last one first.
  void DestroyComponents();

  std::string GetName() const { return FName; }
  void SetName(const std::string& value) { FName = value; }
  Property<TComponent, std::string, &TComponent::GetName, &TComponent::SetName> Name{this};

  // Where the form designer shows a non-visual component; nothing else.
  std::int32_t DesignLeft = 0, DesignTop = 0;
  void SetDesignLeft(const std::int32_t& value) { DesignLeft = value; }
  void SetDesignTop(const std::int32_t& value) { DesignTop = value; }

  bool Loading() const { return FLoading; }
  // Called once the form description has set every property.
  virtual void Loaded();
  void BeginLoading() { FLoading = true; }

private:
  TComponent* FOwner = nullptr;
  std::vector<TComponent*> FComponents;
  std::string FName;
  bool FLoading = false;
};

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
