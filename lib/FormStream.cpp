/*
 * Turns a binary form description into live components. The reader walks the bytes once, front to
 * back: ReadRoot checks the signature and class, then ReadBody sets an object's properties and
 * calls ReadChild for each nested object, which calls ReadBody again. Classes, properties, fields
 * and handlers are looked up by name in the registry. All bytes are consumed through Take, and the
 * current object and property are remembered so that an error can name them.
 */
#include "FormStream.h"

#include <cstring>

#include "Control.h"
#include "Errors.h"
#include "Registry.h"

namespace formstream {
namespace {

class Reader {
public:
  Reader(TComponent& root, std::string_view stream) : FRoot(root), FRest(stream) {
    const TClassInfo* info = ClassOf(root);
    FContext = info ? info->Name : "form";
  }

  void ReadRoot() {
    if (Take(Signature.size()) != Signature) Fail("not a form description (bad signature)");
    const TClassInfo* rootClass = ClassOf(FRoot);
    std::string_view className = Name();
    // The class must match exactly; a description of an ancestor class is refused too.
    if (!rootClass || className != rootClass->Name)
      Fail("the description is of class " + std::string(className) + ", not " + FContext);
    FRoot.Name = std::string(Name());
    FContext = FRoot.GetName();
    ReadBody(FRoot, *rootClass);
    if (!FRest.empty()) Fail("data after the end of the form");
  }

private:
  void ReadBody(TComponent& component, const TClassInfo& info) {
    component.BeginLoading();
    for (std::string_view property = NameOrEnd(); !property.empty(); property = NameOrEnd())
      ReadProperty(component, info, property);
    // Cleared so that an error among the children is not blamed on the last property read.
    FProperty = {};
    for (std::string_view className = NameOrEnd(); !className.empty(); className = NameOrEnd())
      ReadChild(component, className);
    // Called after the children are read, so an override of Loaded finds them in place.
    component.Loaded();
  }

  void ReadChild(TComponent& enclosing, std::string_view className) {
    std::string name(Name());
    FContext = name;
    // The depth is 0 for a direct child of the form, so level 64 is still read and level 65 is
    // refused.
    if (FDepth == MaxDepth) Fail("objects are nested too deeply");
    const TClassInfo* info = FindClass(className);
    if (!info || !info->Create) Fail("class " + std::string(className) + " not found");
    TComponent* child = info->Create();
    // The form owns the child from here on, so a failure further down leaves it to be freed with
    // the form.
    FRoot.InsertComponent(child);
    child->Name = name;
    // The field is optional: a component whose name matches no field of the form is still created
    // and owned.
    if (TFieldSetter field = ClassOf(FRoot)->FindField(name); field && !field(FRoot, child))
      Fail("the form's field " + name + " cannot hold a " + info->Name);
    auto* control = dynamic_cast<TControl*>(child);
    // The parent is set before the body is read, so this control can have its handle by the time
    // its own children ask for one. An enclosing object that is not a TWinControl gives a null
    // parent.
    if (control) control->Parent = dynamic_cast<TWinControl*>(&enclosing);
    ++FDepth;
    ReadBody(*child, *info);
    --FDepth;
    FContext = enclosing.GetName();
  }

  void ReadProperty(TComponent& component, const TClassInfo& info, std::string_view name) {
    FProperty = name;
    const TPropertyInfo* property = info.FindProperty(name);
    if (!property) Fail("property not found");
    TValue value = Value();
    // The setter reads just the member of TValue that fits its kind, so another kind would hand it
    // a default value.
    if (value.Type != property->Type)
      Fail(std::string("expected ") + KindName(property->Type) + ", found " + KindName(value.Type));
    property->Set(component, value);
  }

  TValue Value() {
    TValue value;
    switch (static_cast<Tag>(Byte())) {
      case Tag::Int: value.Type = TValue::Kind::Int; value.Int = static_cast<std::int32_t>(U32()); break;
      case Tag::String: value.Type = TValue::Kind::String; value.String = Take(U32()); break;
      case Tag::False: value.Type = TValue::Kind::Bool; value.Bool = false; break;
      case Tag::True: value.Type = TValue::Kind::Bool; value.Bool = true; break;
      case Tag::Ident: value.Type = TValue::Kind::Event; value.Event = Handler(Name()); break;
      default: Fail("unknown value type");
    }
    return value;
  }

  TNotifyEvent Handler(std::string_view name) {
    // Handlers are sought in the form's class, whichever component the event belongs to.
    TMethodBinder bind = ClassOf(FRoot)->FindMethod(name);
    if (!bind) Fail("handler " + std::string(name) + " not found");
    return bind(FRoot);
  }

  // Reads a length byte and that many characters: 4 and then "Left" gives "Left", while 0 gives
  // the empty view that ends a list.
  std::string_view NameOrEnd() { return Take(Byte()); }

  std::string_view Name() {
    std::string_view name = NameOrEnd();
    if (name.empty()) Fail("a name is empty");
    return name;
  }

  std::uint8_t Byte() { return static_cast<std::uint8_t>(Take(1)[0]); }

  std::uint32_t U32() {
    std::string_view bytes = Take(4);
    std::uint32_t value = 0;
    // Starts from the last byte, the highest one: 2C 01 00 00 gives 0, 0, 1, then 1 * 256 + 44 =
    // 300.
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<std::uint8_t>(bytes[i]);
    return value;
  }

  // The result points into the stream and is not a copy. The length is checked before anything is
  // cut off, so an oversized count from the data ends in an error.
  std::string_view Take(std::size_t count) {
    if (count > FRest.size()) Fail("the description ends too early");
    std::string_view taken = FRest.substr(0, count);
    FRest.remove_prefix(count);
    return taken;
  }

  [[noreturn]] void Fail(const std::string& what) const {
    std::string where = FContext;
    if (!FProperty.empty()) where += "." + std::string(FProperty);
    throw EReadError("Error reading " + where + ": " + what);
  }

  TComponent& FRoot;
  std::string_view FRest;
  int FDepth = 0;
  std::string FContext;
  std::string_view FProperty;
};

}  // namespace

void Read(TComponent& root, std::string_view stream) { Reader(root, stream).ReadRoot(); }

}  // namespace formstream
