// The binary form description: what a form holds, read when it is created.
//
// Layout (integers little-endian):
//   stream  = "TPF0" object                 -- and nothing after it
//   object  = name:class name:instance {name:property value} 0x00 {object} 0x00
//   name    = u8 length (1 to 255), then that many bytes
//   value   = 0x01 i32                      an integer
//           | 0x02 u32 length, UTF-8 bytes  a string
//           | 0x03                          False
//           | 0x04                          True
//           | 0x05 name                     the name of a handler of the form
// A zero where a name's length would stand ends a property list or a list of
// child objects. Child objects are owned by the form; a control among them is
// placed in the enclosing object.
#pragma once

#include <cstdint>
#include <string_view>

class TComponent;

namespace formstream {

inline constexpr std::string_view Signature = "TPF0";

// Child objects nest at most this many levels below the form. Each level
// takes stack, so a description must not nest without limit; real forms nest
// a few levels deep.
inline constexpr int MaxDepth = 64;

enum class Tag : std::uint8_t { Int = 1, String = 2, False = 3, True = 4, Ident = 5 };

// Reads `stream` into the form `root`, creating and naming its components,
// setting their properties and binding their events to the form's handlers.
// Throws EReadError naming the component and property at fault.
void Read(TComponent& root, std::string_view stream);

}  // namespace formstream
