// Data embedded in the program as generated code, where the platform keeps
// no resources of its own: the form descriptions and the icon.
#pragma once

#include <optional>
#include <string_view>

namespace resources {

// The embedded resource `name`, or nothing when the program has none.
std::optional<std::string_view> FindEmbedded(std::string_view name);

// Registers `data` as the embedded resource `name` for the rest of the
// process, in place of any before it; `data` must last as long. Generated
// code calls it for each embedded file at start-up.
void EmbedForTheProcess(std::string_view name, std::string_view data);

// Defined by the generated code beside its registrations; a program that
// links them refers to it (resources/EmbeddedAnchor.cpp).
extern const bool EmbeddedLinked;

}  // namespace resources
