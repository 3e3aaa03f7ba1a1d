/*
 * Keeps the ownership tree: a component is listed by one owner at a time, and freeing an owner
 * frees what it owns.
 */
#include "Component.h"

#include <algorithm>
#include <iterator>

#include "Registry.h"

TComponent::TComponent(TComponent* AOwner) {
  if (AOwner) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
  DestroyComponents();
  if (FOwner) FOwner->RemoveComponent(this);
}

void TComponent::InsertComponent(TComponent* component) {
  if (component->FOwner) component->FOwner->RemoveComponent(component);
  component->FOwner = this;
  FComponents.push_back(component);
}

void TComponent::RemoveComponent(TComponent* component) {
  // Components are freed last first, so searching from the end keeps freeing
  // many of them linear rather than quadratic.
  auto it = std::find(FComponents.rbegin(), FComponents.rend(), component);
  if (it == FComponents.rend()) return;
  // The base of a reverse iterator lies one place further on: for B in A, B, C it is C, so
  // stepping once more gives B.
  FComponents.erase(std::next(it).base());
  component->FOwner = nullptr;
}

// Each deleted component takes itself out of this list in its destructor, which is what ends the
// loop.
void TComponent::DestroyComponents() {
  while (!FComponents.empty()) delete FComponents.back();
}

void TComponent::Loaded() { FLoading = false; }

static const TRegisterClass<TComponent, TComponent> ComponentClass("TComponent", {
    {"Left", PropertyInfo<&TComponent::SetDesignLeft>()},
    {"Top", PropertyInfo<&TComponent::SetDesignTop>()},
});
