// The resources the program carries, named once for the library, the widget
// sets and the build tools; the build reads the names below for the resource
// script (resources/CMakeLists.txt), so each stays on a line of its own.
#pragma once

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace resourcenames {

// The icon as the system keeps it: Windows' icon group.
inline constexpr char kIcon[] = "MAINICON";
// The icon's bitmaps as raw pixels, for a system that keeps no icons. For
// each image: its width and its height, then its pixels, straight (not
// premultiplied) ARGB, row by row from the top; every number is a word.
inline constexpr char kIconPixels[] = "MAINICON_ARGB";
// The bytes of a word of kIconPixels, little-endian.
inline constexpr std::size_t kIconPixelsWord = 4;
// The longest side of an image kept in kIconPixels.
inline constexpr std::uint32_t kIconPixelsMaxSide = 1024;
// The type of a raw-data resource in a Windows program file (RT_RCDATA).
inline constexpr int kRawDataType = 10;

// The resource of a form class's description: its name in capitals, TFORM1 for TForm1.
inline std::string FormResource(std::string_view className) {
  std::string name(className);
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

}  // namespace resourcenames
