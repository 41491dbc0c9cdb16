#include "zivudid/framework/simulator/HPresenter.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "zivudid/peripheral/file/HWinFile.h"

namespace {
void CopyRect(std::vector<uint32_t>& out, const uint32_t* first, int32_t pitch, int32_t width, int32_t height) {
  out.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int32_t y = 0; y < height; ++y)
    std::memcpy(out.data() + static_cast<size_t>(y) * static_cast<size_t>(width),
                first + static_cast<intptr_t>(y) * pitch, sizeof(uint32_t) * static_cast<size_t>(width));
}
}  // namespace

bool HPresenter::NoteChanged(const uint32_t* first, int32_t pitch, const HRect& source, const HRect* changed) {
  // Another buffer, pitch or source rectangle: nothing shown before says
  // anything about this frame.
  const bool same = first == m_lastFirst && pitch == m_lastPitch && source == m_lastSource;
  m_lastFirst = first;
  m_lastPitch = pitch;
  m_lastSource = source;
  HRect part = source;
  if (changed && same) {
    part = *changed;
    part.IntersectWith(source);
  }
  if (part.left >= part.right || part.top >= part.bottom) return false;
  part.Offset(-source.left, -source.top);
  m_changed.UnionWith(part);
  return true;
}

HRect HPresenter::TakeChanged() {
  HRect r = m_changed;
  m_changed.Clear();
  return r;
}

void HPresenter::Present(const uint32_t* pixels, int32_t pitch, const HRect& source) {
  {
    std::lock_guard<std::mutex> g(m_mutex);
    m_width = source.Width();
    m_height = source.Height();
    m_inPlace = nullptr;
    m_kept.reset();
    CopyRect(m_frame, pixels + source.left + static_cast<intptr_t>(source.top) * pitch, pitch, m_width, m_height);
    ++m_frames;
    // A copy may hold anything: all of it is new.
    NoteChanged(nullptr, pitch, source, nullptr);
  }
  OnFramePresented();
}

void HPresenter::PresentInPlace(std::unique_lock<std::mutex>& guard, const uint32_t* pixels, int32_t pitch,
                                const HRect& source, const HRect* changed) {
  if (guard.mutex() != &m_mutex || !guard.owns_lock()) guard = LockFrame();
  m_width = source.Width();
  m_height = source.Height();
  m_inPlace = pixels + source.left + static_cast<intptr_t>(source.top) * pitch;
  m_inPlacePitch = pitch;
  m_kept.reset();
  ++m_frames;
  const bool any = NoteChanged(pixels, pitch, source, changed);
  guard.unlock();
  if (any) OnFramePresented();
}

void HPresenter::Withdraw(HZeroedPixels buffer, size_t pixelCount) {
  std::lock_guard<std::mutex> g(m_mutex);
  const auto at = reinterpret_cast<uintptr_t>(m_inPlace), start = reinterpret_cast<uintptr_t>(buffer.get());
  // Kept only when the frame lies in it; any other buffer is simply freed.
  if (m_inPlace && buffer && at >= start && at < start + pixelCount * sizeof(uint32_t)) m_kept = std::move(buffer);
}

const uint32_t* HPresenter::FramePixels(int32_t& pitch) const {
  if (m_frames == 0) return nullptr;
  if (m_inPlace) {
    pitch = m_inPlacePitch;
    return m_inPlace;
  }
  pitch = m_width;
  return m_frame.data();
}

bool HPresenter::CopyFrame(std::vector<uint32_t>& out, int32_t& width, int32_t& height) const {
  std::lock_guard<std::mutex> g(m_mutex);
  int32_t pitch = 0;
  const uint32_t* first = FramePixels(pitch);
  if (!first) return false;
  CopyRect(out, first, pitch, m_width, m_height);
  width = m_width;
  height = m_height;
  return true;
}

uint64_t HPresenter::FrameCount() const {
  std::lock_guard<std::mutex> g(m_mutex);
  return m_frames;
}

bool HPresenter::PostRemoteInput(const HRemoteInputRecord& record) {
  if (!m_remoteInput.Post(record)) return false;
  OnRemoteInput();
  return true;
}

bool HPresenter::SaveFramePng(const std::string& hostPath) const {
  std::vector<uint32_t> frame;
  int32_t w = 0, h = 0;
  if (!CopyFrame(frame, w, h)) return false;
  return WritePngFile(hostPath, frame.data(), w, h, w);
}

// ------------------------------------------------------------------- PNG

bool WritePngFile(const std::string& hostPath, const uint32_t* pixels, int32_t width, int32_t height,
                  int32_t pitch) {
  if (!pixels || width < 1 || height < 1 || pitch < width) return false;
  std::string tmp = hostPath + ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  std::vector<png_byte> row(static_cast<size_t>(width) * 3);
  // Set after the last library call, so a jump back from an error finds it
  // still false; volatile, as it lives across setjmp.
  volatile bool ok = false;
  if (png && info && setjmp(png_jmpbuf(png)) == 0) {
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
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  ok = ok && FlushHostFile(f) == FILE_ERR_NONE;
  ok = std::fclose(f) == 0 && ok;
  if (!ok || ReplaceHostFile(tmp, hostPath) != FILE_ERR_NONE) {
    std::remove(tmp.c_str());
    return false;
  }
  std::string folder = hostPath.find('/') == std::string::npos ? "." : hostPath.substr(0, hostPath.rfind('/') + 1);
  return FlushHostFolder(folder) == FILE_ERR_NONE;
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
