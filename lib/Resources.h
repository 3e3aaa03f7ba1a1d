// Data carried inside the program: the form descriptions and the icon.
#pragma once

#include <optional>
#include <string_view>

namespace resources {

// The raw-data resource `name`, or nothing when the program has none.
std::optional<std::string_view> Find(std::string_view name);

// Where the platform has no resources of its own, generated code registers
// each embedded file at start-up.
struct Embedded {
  Embedded(std::string_view name, std::string_view data);
};

}  // namespace resources
