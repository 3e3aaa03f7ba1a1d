// Compiled into each program that links the embedded resources: a reference
// to the generated code that registers them, kept though nothing reads it, so
// that a linker takes that code from whatever library holds it.
#include "Resources.h"

namespace {
[[gnu::used]] const bool* const kEmbeddedResources = &resources::EmbeddedLinked;
}  // namespace
