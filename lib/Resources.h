// Data embedded in the program as generated code, where the platform keeps
// no resources of its own: the form descriptions and the icon.
#pragma once

#include <optional>
#include <string_view>

namespace resources {

// The embedded resource `name`, or nothing when the program has none.
std::optional<std::string_view> FindEmbedded(std::string_view name);

// Generated code registers each embedded file at start-up with one of these.
struct Embedded {
  Embedded(std::string_view name, std::string_view data);
};

// Defined by the generated code beside its registrations; a program that
// links them refers to it (resources/EmbeddedAnchor.cpp).
extern const bool EmbeddedLinked;

}  // namespace resources
