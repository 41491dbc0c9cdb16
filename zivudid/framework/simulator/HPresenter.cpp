#include "zivudid/framework/simulator/HPresenter.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

void HPresenter::Present(const uint32_t* pixels, int32_t pitch, const HRect& source) {
  {
    std::lock_guard<std::mutex> g(m_mutex);
    m_width = source.Width();
    m_height = source.Height();
    m_frame.resize(static_cast<size_t>(m_width) * static_cast<size_t>(m_height));
    for (int32_t y = 0; y < m_height; ++y)
      std::memcpy(m_frame.data() + static_cast<size_t>(y) * static_cast<size_t>(m_width),
                  pixels + source.left + static_cast<intptr_t>(source.top + y) * pitch,
                  sizeof(uint32_t) * static_cast<size_t>(m_width));
    ++m_frames;
  }
  OnFramePresented();
}

bool HPresenter::CopyFrame(std::vector<uint32_t>& out, int32_t& width, int32_t& height) const {
  std::lock_guard<std::mutex> g(m_mutex);
  if (m_frames == 0) return false;
  out = m_frame;
  width = m_width;
  height = m_height;
  return true;
}

uint64_t HPresenter::FrameCount() const {
  std::lock_guard<std::mutex> g(m_mutex);
  return m_frames;
}

bool HPresenter::SaveFramePng(const std::string& hostPath) const {
  std::vector<uint32_t> frame;
  int32_t w = 0, h = 0;
  if (!CopyFrame(frame, w, h)) return false;
  return WritePngFile(hostPath, frame.data(), w, h, w);
}

// ------------------------------------------------------------------- PNG

namespace {
// libpng reports a failure by longjmp back to the setjmp here. Nothing that
// this function changes after the setjmp is read on that way back, and the
// row buffer belongs to the caller, so no local can be left stale.
bool WritePngRows(png_structp png, png_infop info, FILE* f, const uint32_t* pixels, int32_t width, int32_t height,
                  int32_t pitch, png_byte* row) {
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int32_t y = 0; y < height; ++y) {
    const uint32_t* src = pixels + static_cast<intptr_t>(y) * pitch;
    for (int32_t x = 0; x < width; ++x) {
      row[3 * static_cast<size_t>(x)] = static_cast<png_byte>(src[x] >> 16);
      row[3 * static_cast<size_t>(x) + 1] = static_cast<png_byte>(src[x] >> 8);
      row[3 * static_cast<size_t>(x) + 2] = static_cast<png_byte>(src[x]);
    }
    png_write_row(png, row);
  }
  png_write_end(png, nullptr);
  return true;
}
}  // namespace

bool WritePngFile(const std::string& hostPath, const uint32_t* pixels, int32_t width, int32_t height,
                  int32_t pitch) {
  if (!pixels || width < 1 || height < 1 || pitch < width) return false;
  std::string tmp = hostPath + ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  std::vector<png_byte> row(static_cast<size_t>(width) * 3);
  bool ok = png && info && WritePngRows(png, info, f, pixels, width, height, pitch, row.data());
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  ok = std::fclose(f) == 0 && ok;
  if (!ok || std::rename(tmp.c_str(), hostPath.c_str()) != 0) {
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

bool ReadPngFile(const std::string& hostPath, std::vector<uint32_t>& pixels, int32_t& width, int32_t& height) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, hostPath.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  if (image.width == 0 || image.height == 0 || image.width > 16384 || image.height > 16384) {
    png_image_free(&image);
    return false;
  }
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  width = static_cast<int32_t>(image.width);
  height = static_cast<int32_t>(image.height);
  pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = (uint32_t{rgb[3 * i]} << 16) | (uint32_t{rgb[3 * i + 1]} << 8) | rgb[3 * i + 2];
  return true;
}
