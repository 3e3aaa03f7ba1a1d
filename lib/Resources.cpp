/*
 * Keeps a table of named data blocks that is filled at run time and searched by exact name.
 */
#include <map>
#include <string>

#include "Resources.h"

namespace resources {
namespace {

std::map<std::string, std::string_view, std::less<>>& Table() {
  static std::map<std::string, std::string_view, std::less<>> table;
  return table;
}

}  // namespace

// The name is copied but the data is not, so its bytes must outlive their use. A repeated name
// replaces the earlier data.
void EmbedForTheProcess(std::string_view name, std::string_view data) { Table().insert_or_assign(std::string(name), data); }

std::optional<std::string_view> FindEmbedded(std::string_view name) {
  auto it = Table().find(name);
  if (it == Table().end()) return std::nullopt;
  return it->second;
}

}  // namespace resources
