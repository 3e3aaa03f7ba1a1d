// iconpixels INPUT.ico OUTPUT: writes the 32-bit bitmap images of an icon as
// raw pixels, in the layout of resourcenames::kIconPixels, so that a widget
// set can hand them to the window system with no image decoder. Images
// stored as PNG are left out: window systems want the small sizes, which an
// icon keeps as bitmaps.
#include <cstdint>
#include <stdexcept>
#include <string>

#include "FileTool.h"
#include "ResourceNames.h"

namespace {

std::uint32_t Read(const std::string& bytes, std::size_t at, int size) {
  if (at > bytes.size() || bytes.size() - at < static_cast<std::size_t>(size))
    throw std::runtime_error("the file ends inside an image");
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

void Write(std::string& out, std::uint32_t value) {
  for (std::size_t i = 0; i < resourcenames::kIconPixelsWord; ++i) out += static_cast<char>(value >> 8 * i & 0xFF);
}

// One bitmap image: a BITMAPINFOHEADER whose height counts the colour rows
// and the mask rows, then the colour rows from the bottom up. With 32 bits
// a pixel the alpha channel is the shape, and the mask adds nothing.
void ConvertBitmap(const std::string& icon, std::size_t at, std::string& out) {
  const std::uint32_t width = Read(icon, at + 4, 4);
  const std::uint32_t height = Read(icon, at + 8, 4) / 2;
  if (Read(icon, at + 14, 2) != 32 || Read(icon, at + 16, 4) != 0)
    throw std::runtime_error("an image is not an uncompressed 32-bit bitmap");
  if (width == 0 || height == 0 || width > resourcenames::kIconPixelsMaxSide || height > resourcenames::kIconPixelsMaxSide)
    throw std::runtime_error("an image has an unusable size");
  const std::size_t pixels = at + Read(icon, at, 4);
  Write(out, width);
  Write(out, height);
  for (std::uint32_t row = height; row-- > 0;)
    for (std::uint32_t column = 0; column < width; ++column)
      Write(out, Read(icon, pixels + (static_cast<std::size_t>(row) * width + column) * 4, 4));
}

std::string Convert(const std::string& icon) {
  if (Read(icon, 0, 2) != 0 || Read(icon, 2, 2) != 1) throw std::runtime_error("not an icon file");
  std::string out;
  const std::uint32_t count = Read(icon, 4, 2);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t at = Read(icon, 6 + 16 * i + 12, 4);
    if (Read(icon, at, 4) == 0x474E5089) continue;  // "\x89PNG"
    ConvertBitmap(icon, at, out);
  }
  if (out.empty()) throw std::runtime_error("the icon has no bitmap image");
  return out;
}

std::string Make(const std::vector<std::string>& arguments) {
  const std::string icon = filetool::Read(arguments[0]);
  try {
    return Convert(icon);
  } catch (const std::runtime_error& error) {
    throw filetool::InputError(arguments[0], "", error.what());
  }
}

}  // namespace

int main(int argc, char** argv) {
  return filetool::Main({.Usage = "iconpixels INPUT.ico OUTPUT", .Arguments = 2, .MoreAllowed = false, .Output = 1,
                         .Make = Make},
                        argc, argv);
}
