// The raw pixels the build makes of the icon, against the same icon read by
// Qt's own ICO decoder: every bitmap image, pixel for pixel.
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QtEndian>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace {

using Images = std::map<int, QImage>;

// Images are keyed by width, and emplace keeps the first of two that share one. An unreadable file
// gives an empty map, which the test checks for.
Images Decoded(const char* icoPath) {
  Images images;
  QImageReader reader(icoPath, "ico");
  for (int i = 0; i < reader.imageCount() && reader.jumpToImage(i); ++i) {
    QImage image = reader.read().convertToFormat(QImage::Format_ARGB32);
    images.emplace(image.width(), image);
  }
  return images;
}

// The raw file is a run of images, each a width and a height as 32-bit little-endian numbers, then
// its pixels row by row from the top, four bytes each. A 16 by 16 image thus takes 8 + 1024 = 1032
// bytes.
Images Raw(const char* rawPath) {
  std::ifstream in(rawPath, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Images images;
  for (std::size_t at = 0; at + 8 <= bytes.size();) {
    const int width = static_cast<int>(qFromLittleEndian<quint32>(bytes.data() + at));
    const int height = static_cast<int>(qFromLittleEndian<quint32>(bytes.data() + at + 4));
    at += 8;
    EXPECT_LE(at + std::size_t{4} * width * height, bytes.size()) << width << "x" << height;
    // The expectation above only records the failure; this break keeps the copy from reading past
    // the end of the bytes.
    if (at + std::size_t{4} * width * height > bytes.size()) break;
    QImage image(width, height, QImage::Format_ARGB32);
    // Moving `at` on with each row leaves it at the next image's header.
    for (int row = 0; row < height; ++row, at += std::size_t{4} * width)
      qFromLittleEndian<quint32>(bytes.data() + at, width, image.scanLine(row));
    images.emplace(width, image);
  }
  return images;
}

// Qt's decoder passes translucent pixels through premultiplied alpha, which
// may round a colour channel by one; opaque pixels come out exact.
bool Near(QRgb mine, QRgb qts) {
  // Where the alphas differ this returns false, so the loop below needs to compare only blue,
  // green and red: 0x80402010 matches 0x80412010 but not 0x80422010.
  if (qAlpha(mine) == 255 || qAlpha(mine) != qAlpha(qts)) return mine == qts;
  for (int shift : {0, 8, 16})
    if (std::abs(int(mine >> shift & 0xFF) - int(qts >> shift & 0xFF)) > 1) return false;
  return true;
}

TEST(IconPixels, EveryBitmapOfTheIconAsQtDecodesIt) {
  int argc = 1;
  char name[] = "icon_pixels_test";
  char* argv[] = {name, nullptr};
  // The application keeps references to argc and argv, so both are locals that outlive it.
  QGuiApplication app(argc, argv);
  const Images decoded = Decoded(ZHMI_ICON_FILE);
  const Images raw = Raw(ZHMI_ICON_PIXELS);
  ASSERT_FALSE(decoded.empty()) << "Qt's ICO reader read nothing from " << ZHMI_ICON_FILE;
  for (int size : {16, 32, 48, 64, 128}) {
    // A missing size must stop the test here, since at() would throw.
    ASSERT_TRUE(raw.count(size)) << "no " << size << " px image in the raw pixels";
    ASSERT_TRUE(decoded.count(size)) << "no " << size << " px image in the icon";
    const QImage& mine = raw.at(size);
    const QImage& qts = decoded.at(size);
    // The maps know only widths, so the heights are compared before pixels are read by position.
    ASSERT_EQ(mine.size(), qts.size());
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x)
        ASSERT_TRUE(Near(mine.pixel(x, y), qts.pixel(x, y)))
            << size << " px image, pixel " << x << "," << y << ": " << std::hex << mine.pixel(x, y) << " against "
            << qts.pixel(x, y);
  }
  EXPECT_FALSE(raw.count(256)) << "the 256 px image is a PNG, which the window systems need not be given";
}

}  // namespace
