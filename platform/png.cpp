// Screenshots as 16-colour paletted PNG files, so a pixel's colour index can
// be read back.
#include <png.h>

#include <cstdio>
#include <cstring>

#include "platform/hooks.h"
#include "platform/platform.h"

namespace plat {

namespace {

// Writes a buffer of colour indices as a 4-bit palette PNG and reads a palette PNG back as one
// index per byte. WritePng passes the caller's buffer, or the live screen, to WriteRows; ReadPng
// takes only pictures of exactly the screen's size. Both report failure by returning false.
bool WriteRows(const std::string& path, const uint8_t* pixels) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng errors further down jump back to this setjmp, which then returns nonzero, so one branch
  // does the cleanup; the null tests must come first.
  if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, ScreenWidth, ScreenHeight, 4, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[16];
  for (int i = 0; i < 16; ++i) {
    // The casts keep the low byte: 0xAA5500 gives red 0xAA, green 0x55, blue 0.
    palette[i].red = static_cast<png_byte>(VgaPalette[i] >> 16);
    palette[i].green = static_cast<png_byte>(VgaPalette[i] >> 8);
    palette[i].blue = static_cast<png_byte>(VgaPalette[i]);
  }
  png_set_PLTE(png, info, palette, 16);
  png_write_info(png, info);
  // Rows hold one index per byte; libpng packs two into each byte, 640 pixels into 320.
  png_set_packing(png);
  for (int y = 0; y < ScreenHeight; ++y) {
    png_write_row(png, const_cast<png_bytep>(pixels + y * ScreenWidth));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Closing flushes buffered data, so a full disk may show only here.
  const bool ok = std::fclose(f) == 0;
  return ok;
}

}  // namespace

bool WritePng(const std::string& path, const uint8_t* pixels) {
  return WriteRows(path, pixels != nullptr ? pixels : ScreenPixels());
}

bool ReadPng(const std::string& path, std::vector<uint8_t>& pixels) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_read_info(png, info);
  const bool fits = png_get_image_width(png, info) == ScreenWidth && png_get_image_height(png, info) == ScreenHeight &&
                    png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE;
  if (!fits) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return false;
  }
  // Unpacks smaller depths to a byte per pixel without scaling, so index 5 stays 5.
  if (png_get_bit_depth(png, info) < 8) png_set_packing(png);
  png_read_update_info(png, info);
  // Sized only after the header check; a later read error leaves it partly filled.
  pixels.assign(ScreenWidth * ScreenHeight, 0);
  for (int y = 0; y < ScreenHeight; ++y) png_read_row(png, pixels.data() + y * ScreenWidth, nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return true;
}

}  // namespace plat
