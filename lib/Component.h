// Objects, the ownership tree, properties and events.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TObject {
public:
  virtual ~TObject() = default;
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
  virtual void RemoveComponent(TComponent* component);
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
