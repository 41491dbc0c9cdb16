/*
 * Loads and saves single pictures, codes BMP and JPEG, and picks a loader for a path. Loading runs
 * ReadFile and then Decode, saving runs Encode and then WriteFile, and an HPhotoBuffer carries the
 * bytes between the steps. The steps also share state in the object: m_dib describes the picture
 * and points into m_pixels, BMP keeps its info header in m_info, and JPEG keeps the coded length.
 * LoadImage turns an extension into a type code and lets the factory registered for it fill a
 * pixel buffer that outlives the file object.
 */
#include "zivudid/framework/commontool/pictures/HPhotoFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "zivudid/framework/Picture/others/src/Jpeg/HJpegCodec.h"
#include "zivudid/framework/commontool/HStringUtil.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HFileFind.h"

namespace {

// Stores the low 16 bits, low byte first and one byte at a time, so the result depends neither on
// the host's byte order nor on the alignment of p: 0x1234 becomes 34 12.
void PutLe16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void PutLe32(uint8_t* p, uint32_t v) {
  PutLe16(p, v & 0xFFFF);
  PutLe16(p + 2, v >> 16);
}
uint32_t GetLe16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t GetLe32(const uint8_t* p) { return GetLe16(p) | GetLe16(p + 2) << 16; }

// The text after the last dot, none without one.
const char* ExtensionOf(const char* path) {
  if (!path) return nullptr;
  // The last dot counts, so "scan.v2.jpg" gives "jpg". A path that ends in a dot gives an empty
  // string rather than null.
  const char* dot = std::strrchr(path, '.');
  return dot ? dot + 1 : nullptr;
}

// EqualsNoCase reports a match with 0, as strcmp does, hence the comparison. A null ext matches
// nothing.
bool ExtensionIs(const char* ext, const char* name) { return ext && EqualsNoCase(ext, name) == 0; }

int32_t g_jpegQualityLevel = 0;

// Largest picture the readers accept, so that a hostile header cannot ask for
// unbounded memory (a little above a 16k x 16k colour picture).
constexpr int64_t kMaxPictureBytes = int64_t(1) << 30;

}  // namespace

// --- base ---

HPhotoFile::HPhotoFile() : m_notify(&m_nullNotify) {}

HPhotoFile::~HPhotoFile() {
  FreeBuffer(m_pixels);
  // m_dib only borrows the block freed above, so its pointer is cleared with it.
  m_dib.SetBits(nullptr);
}

// The block only grows: a picture of 100 bytes after one of 300 reuses the larger block, and its
// old contents stay until overwritten. When it does grow, the old pixels are lost and the address
// changes, so callers must put m_pixels.data into m_dib again.
bool HPhotoFile::ReservePixels(int64_t size) {
  if (size <= 0 || size > kMaxPictureBytes) return false;
  if (m_pixels.data && m_pixelCapacity >= size) return true;
  FreeBuffer(m_pixels);
  m_pixelCapacity = 0;
  if (!AllocBuffer(m_pixels, static_cast<size_t>(size))) return false;
  m_pixels.inUse = 1;
  m_pixelCapacity = size;
  return true;
}

bool HPhotoFile::Load(const char* path) {
  if (!path) {
    m_errorCode = PHOTO_ERR_NO_LOAD_PATH;
    return false;
  }
  HPhotoBuffer buffer;
  // ReadFile must come first on the same object, because it can leave more than the bytes in
  // buffer: the BMP reader also sets m_dib and m_info, which its Decode relies on.
  if (!ReadFile(path, buffer)) return false;
  return Decode(buffer);
}

bool HPhotoFile::Save(const char* path) {
  if (!path) {
    m_errorCode = PHOTO_ERR_NO_SAVE_PATH;
    return false;
  }
  // Without a picture the result is false and m_errorCode stays as it was.
  if (!m_dib.GetBits()) return false;
  HPhotoBuffer buffer;
  if (!Encode(buffer)) return false;
  return WriteFile(path, buffer);
}

// Copies the description but not the pixels. The pointer in out is good only while this object
// lives and its buffer is not replaced or refilled.
void HPhotoFile::GetDib(HDIB& out) const {
  out.SetWidth(m_dib.GetWidth());
  out.SetHeight(m_dib.GetHeight());
  out.SetBitCount(m_dib.GetBitCount());
  out.SetBits(m_dib.GetBits());
}

bool HPhotoFile::SetPixels(int32_t width, int32_t height, int32_t bits, const uint8_t* data) {
  if (width <= 0 || height <= 0 || width > 65535 || height > 65535 || !data) return false;
  // Rows are held tightly packed, without the 4-byte padding of BMP files. The product is taken in
  // 64 bits, since 65535 x 65535 alone exceeds 32-bit signed range.
  int64_t size = int64_t(width) * height * bits / 8;
  // This may free the old block before the copy below, so data must not point into this object's
  // own pixels.
  if (!ReservePixels(size)) return false;
  m_dib = HDIB(height, width, bits, static_cast<uint8_t*>(m_pixels.data));
  std::memcpy(m_pixels.data, data, static_cast<size_t>(size));
  return true;
}

bool HPhotoFile::SetDib(const HDIB& picture) {
  return SetPixels(picture.GetWidth(), picture.GetHeight(), picture.GetBitCount(), picture.GetBits());
}

const char* HPhotoFile::GetErrorText() const {
  switch (m_errorCode) {
    case 1: return Translate("Invalid path or file name string.");
    case 2: return Translate("Disk file operation failed!");
    case 3: return Translate("Operation failed. No enough space. Please clean the disk and retry.");
    case 4: return Translate("Operation failed. This format is not supported.");
    case 5: return Translate("Failed");
    // Callers must be ready for null, which is the answer for code 0 as well.
    default: return nullptr;
  }
}

bool HPhotoFile::SaveToMemory(HPhotoBuffer& buffer) { return m_dib.GetBits() && Encode(buffer); }

bool HPhotoFile::DecodeFromMemory(const uint8_t* data, uint32_t length) {
  if (!data) return false;
  // No ReadFile runs on this way in, so the JPEG length it would have recorded is set here.
  if (HJpgFile* jpg = dynamic_cast<HJpgFile*>(this)) jpg->m_compressedLength = length;
  // Decode takes a modifiable vector, so the caller's constant data is copied.
  HPhotoBuffer buffer(data, data + length);
  return Decode(buffer);
}

bool HPhotoFile::CheckDiskSpace(const char* path, int64_t bytes) {
  HFsObj fs;
  uint32_t kib = 0;
  if (!fs.GetDiskFreeSpace(path, kib)) {
    m_errorCode = fs.GetError();
    return false;
  }
  // Free space is compared in KiB with a margin of 10: 1,000,000 bytes need 976 + 10 = 986 KiB
  // free.
  if (int64_t(kib) < bytes / 1024 + 10) {
    m_errorCode = PHOTO_ERR_NO_SPACE;
    return false;
  }
  return true;
}

bool HPhotoFile::ReadWhole(const char* path, HPhotoBuffer& buffer) {
  HFile file;
  if (!file.Open(path, HFile::MODE_READ)) {
    m_errorCode = file.GetError();
    return false;
  }
  int64_t size = file.GetSize();
  // The upper limit of 2^30 also keeps the size within the int32_t passed to Read below.
  if (size <= 0 || size > kMaxPictureBytes) {
    m_errorCode = size < 0 ? file.GetError() : FILE_ERR_GENERAL;
    file.Close();
    return false;
  }
  buffer.resize(static_cast<size_t>(size));
  int32_t n = file.Read(buffer.data(), static_cast<int32_t>(size));
  file.Close();
  // A short read counts as a failure even when the file layer reports no error; the general code
  // is used then, so that m_errorCode is not left at "none".
  if (n != size) {
    m_errorCode = file.GetError() != FILE_ERR_NONE ? file.GetError() : FILE_ERR_GENERAL;
    buffer.clear();
    return false;
  }
  return true;
}

bool HPhotoFile::WriteWhole(const char* path, const uint8_t* data, int64_t size, bool chunkProgress,
                            int32_t openFailCode) {
  // The temporary name is the path with "~" added, so it lies in the target's folder, and an
  // existing file of that name is overwritten.
  std::string temp = std::string(path) + "~";
  HFile file;
  HFsObj fs;
  if (!file.Open(temp.c_str(), HFile::MODE_CREATE_TRUNCATE)) {
    m_errorCode = openFailCode >= 0 ? openFailCode : file.GetError();
    return false;
  }
  bool ok = true;
  int64_t whole = size / HBmpFile::kChunk;
  if (chunkProgress) m_notify->Begin(static_cast<int32_t>(whole + 1));
  // 150,000 bytes go out as 61440, 61440 and 27120. The first short write ends the loop.
  for (int64_t at = 0; ok && at < size;) {
    int32_t n = static_cast<int32_t>(std::min<int64_t>(HBmpFile::kChunk, size - at));
    ok = file.Write(data + at, n) == n;
    at += n;
    if (ok && chunkProgress) m_notify->Step(1);
  }
  if (ok) ok = file.Flush();
  // The code is taken before Close, so that closing cannot hide the error of a failed write or
  // flush. Close supplies the code only when it is the first step to fail.
  int32_t error = file.GetError();
  if (!file.Close()) {
    if (ok) error = file.GetError();
    ok = false;
  }
  // The target is touched only here, after flush and close have succeeded; until then an older
  // file at path stays intact.
  if (ok && !fs.ReplaceFile(temp.c_str(), path)) {
    error = fs.GetError();
    ok = false;
  }
  if (chunkProgress) m_notify->End();
  if (!ok) {
    m_errorCode = error != FILE_ERR_NONE ? error : FILE_ERR_GENERAL;
    fs.DeleteFile(temp.c_str());
  }
  return ok;
}

// The caller owns the returned object. HPhotoImageFactory::Load, for one, holds it in a
// unique_ptr.
HPhotoFile* CreatePhotoFileByExtension(const char* path) {
  if (!path || !*path) return nullptr;
  const char* ext = ExtensionOf(path);
  if (!ext) return nullptr;
  if (ExtensionIs(ext, "BMP")) return new HBmpFile;
  if (ExtensionIs(ext, "JPG") || ExtensionIs(ext, "JPEG")) return new HJpgFile;
  if (ExtensionIs(ext, "TIF")) return new HTiffFile;
  if (ExtensionIs(ext, "PNG")) return new HPngFile;
  if (ExtensionIs(ext, "GIF")) return new HGifFile;
  return nullptr;
}

// --- BMP ---

bool HBmpFile::ReadFile(const char* path, HPhotoBuffer& buffer) {
  HFile file;
  if (!file.Open(path, HFile::MODE_READ)) {
    m_errorCode = file.GetError();
    return false;
  }
  const int64_t fileSize = file.GetSize();
  uint8_t head[14];
  if (file.Read(head, 14) != 14) {
    m_errorCode = file.GetError();
    return false;
  }
  // The two bytes "BM" read low byte first. A mismatch returns false without setting an error
  // code.
  if (GetLe16(head) != 0x4D42) return false;
  if (file.Read(m_info, 40) != 40) {
    m_errorCode = file.GetError();
    return false;
  }
  int32_t width = static_cast<int32_t>(GetLe32(m_info + 4));
  int32_t heightField = static_cast<int32_t>(GetLe32(m_info + 8));
  int32_t bits = static_cast<int32_t>(GetLe16(m_info + 14));
  uint32_t compression = GetLe32(m_info + 16);
  uint32_t offset = GetLe32(head + 10);
  if (compression != 0 || (bits != 1 && bits != 8 && bits != 24 && bits != 32)) return false;
  // Sizes and offsets must fit the file, so that a damaged header cannot
  // make the reader run past the data or take unbounded memory.
  if (width <= 0 || width > 65535 || heightField == 0 || heightField == INT32_MIN) return false;
  // A negative height marks rows stored top to bottom. m_dib gets the positive value, while the
  // sign stays in m_info for Decode.
  int64_t height = heightField < 0 ? -int64_t(heightField) : heightField;
  if (height > 65535) return false;
  // One-bit widths are rounded up to whole bytes, so that a packed row has no partial byte: 10
  // pixels become 16, which is 2 bytes.
  if (bits == 1) width = (width + 7) / 8 * 8;
  // File rows are padded to 4 bytes: 10 pixels of 24 bits take 30 bytes and a stride of (240 + 31)
  // / 32 * 4 = 32.
  const int64_t stride = (int64_t(width) * bits + 31) / 32 * 4;
  const int64_t dataSize = height * stride;
  if (offset < 54 || int64_t(offset) + dataSize > fileSize) return false;
  m_dib = HDIB(static_cast<int32_t>(height), width, bits, m_dib.GetBits());
  // The two palette entries are read from where the 54 header bytes ended, so this must come
  // before the Seek.
  if (bits == 1) {
    uint8_t palette[8];
    if (file.Read(palette, 8) != 8) {
      m_errorCode = file.GetError();
      return false;
    }
    m_firstBlack = GetLe32(palette) == 0;
  }
  // The pixels need not follow the headers directly; files made by WriteFile, for example, have
  // 1024 palette bytes in between.
  if (file.Seek(offset, 0) < 0) {
    m_errorCode = file.GetError();
    return false;
  }
  buffer.resize(static_cast<size_t>(dataSize));
  int64_t whole = dataSize / kChunk;
  // One step per full chunk and one for the rest, which is counted even when the rest is empty, so
  // the steps always add up to the total on success.
  m_notify->Begin(static_cast<int32_t>(whole + 1));
  for (int64_t i = 0; i < whole; ++i) {
    if (file.Read(buffer.data() + i * kChunk, kChunk) != kChunk) {
      m_errorCode = file.GetError();
      buffer.clear();
      m_notify->End();
      return false;
    }
    m_notify->Step(1);
  }
  int32_t rest = static_cast<int32_t>(dataSize - whole * kChunk);
  if (rest > 0 && file.Read(buffer.data() + whole * kChunk, rest) != rest) {
    m_errorCode = file.GetError();
    buffer.clear();
    m_notify->End();
    return false;
  }
  m_notify->Step(1);
  m_notify->End();
  return true;
}

bool HBmpFile::Decode(HPhotoBuffer& buffer) {
  const int32_t width = m_dib.GetWidth(), height = m_dib.GetHeight(), bits = m_dib.GetBitCount();
  const int64_t stride = (int64_t(width) * bits + 31) / 32 * 4;
  const int64_t row = int64_t(width) * bits / 8;
  if (width <= 0 || height <= 0 || int64_t(buffer.size()) < stride * height) return false;
  if (!ReservePixels(row * height)) return false;
  uint8_t* dst = static_cast<uint8_t*>(m_pixels.data);
  m_dib.SetBits(dst);
  // The direction comes from the raw header field, because the height in m_dib has lost its sign.
  bool bottomUp = static_cast<int32_t>(GetLe32(m_info + 8)) > 0;
  for (int32_t y = 0; y < height; ++y) {
    // With 3 bottom-up rows, picture row 0 comes from file row 2. Copying row bytes out of each
    // stride drops the padding.
    int32_t fileRow = bottomUp ? height - 1 - y : y;
    std::memcpy(dst + y * row, buffer.data() + fileRow * stride, static_cast<size_t>(row));
  }
  return true;
}

// Produces only the padded pixel rows, bottom row first; the headers and palette are added by
// WriteFile.
bool HBmpFile::Encode(HPhotoBuffer& buffer) {
  const int32_t width = m_dib.GetWidth(), height = m_dib.GetHeight(), bits = m_dib.GetBitCount();
  if (!m_dib.GetBits() || width <= 0 || height <= 0 || (bits != 1 && bits != 8 && bits != 16 && bits != 24 && bits != 32))
    return false;
  const int64_t stride = (int64_t(width) * bits + 31) / 32 * 4;
  const int64_t row = int64_t(width) * bits / 8;
  // Filling with zeros gives the padding at the row ends a defined value.
  buffer.assign(static_cast<size_t>(stride * height), 0);
  for (int32_t y = 0; y < height; ++y)
    std::memcpy(buffer.data() + (height - 1 - y) * stride, m_dib.GetBits() + y * row, static_cast<size_t>(row));
  return true;
}

bool HBmpFile::WriteFile(const char* path, HPhotoBuffer& buffer) {
  const int32_t width = m_dib.GetWidth(), height = m_dib.GetHeight(), bits = m_dib.GetBitCount();
  const int64_t imageSize = (int64_t(bits) * width + 31) / 32 * 4 * height;
  if (int64_t(buffer.size()) < imageSize) return false;
  if (!CheckDiskSpace(path, imageSize)) return false;
  // kHeaderSize is 14 + 40 + 256 * 4 = 1078 bytes: file header, info header and palette.
  HPhotoBuffer file(static_cast<size_t>(kHeaderSize + imageSize));
  uint8_t* h = file.data();
  h[0] = 'B';
  h[1] = 'M';
  PutLe32(h + 2, static_cast<uint32_t>(kHeaderSize + imageSize));
  PutLe32(h + 6, 0);
  PutLe32(h + 10, kHeaderSize);
  PutLe32(h + 14, 40);
  PutLe32(h + 18, static_cast<uint32_t>(width));
  // The positive height declares bottom-up rows and must agree with the order Encode wrote.
  PutLe32(h + 22, static_cast<uint32_t>(height));
  PutLe16(h + 26, 1);
  PutLe16(h + 28, static_cast<uint32_t>(bits));
  PutLe32(h + 30, 0);
  PutLe32(h + 34, static_cast<uint32_t>(imageSize));
  PutLe32(h + 38, 11813);
  PutLe32(h + 42, 11813);
  PutLe32(h + 46, 0);
  PutLe32(h + 50, 0);
  // A grey ramp is written for every depth, which keeps the pixel offset fixed at kHeaderSize.
  for (int i = 0; i < 256; ++i) {
    h[54 + 4 * i] = h[55 + 4 * i] = h[56 + 4 * i] = static_cast<uint8_t>(i);
    h[57 + 4 * i] = 0;
  }
  // m_info now describes the rows in buffer, so a Decode of that buffer picks the right direction.
  std::memcpy(m_info, h + 14, 40);
  std::memcpy(h + kHeaderSize, buffer.data(), static_cast<size_t>(imageSize));
  return WriteWhole(path, file.data(), static_cast<int64_t>(file.size()), true, PHOTO_ERR_NO_SPACE);
}

// --- JPEG ---

void SetJpegQualityLevel(int32_t level) { g_jpegQualityLevel = level; }
int32_t GetJpegQualityLevel() { return g_jpegQualityLevel; }

// The level is turned into a quality once, at construction. A later SetJpegQualityLevel leaves
// this object alone; SetQuality changes it.
HJpgFile::HJpgFile() : m_quality(g_jpegQualityLevel == 1 ? 100 : g_jpegQualityLevel == 2 ? 80 : 70) {}

bool HJpgFile::ReadFile(const char* path, HPhotoBuffer& buffer) {
  m_notify->Begin(100);
  m_notify->Step(30);
  HFile file;
  if (!file.Open(path, HFile::MODE_READ)) {
    m_errorCode = file.GetError();
    m_notify->End();
    return false;
  }
  file.Close();
  m_notify->Step(30);
  bool ok = ReadWhole(path, buffer);
  if (ok) {
    m_compressedLength = static_cast<uint32_t>(buffer.size());
    m_notify->Step(40);
  }
  m_notify->End();
  return ok;
}

bool HJpgFile::Decode(HPhotoBuffer& buffer) {
  uint16_t w = 0, h = 0;
  // The decoder hands back a new[] block, so each way out below must delete it.
  uint8_t* rgb = DecodeJpegPicture(w, h, buffer.data(), static_cast<uint32_t>(buffer.size()));
  if (!rgb) {
    std::fputs("ERROR:decoding jpg failed...\n", stdout);
    return false;
  }
  if (w < 1 || w > kMaxWidth || h < 1 || h > kMaxHeight) {
    delete[] rgb;
    return false;
  }
  // Pictures are held blue first, so the channels are swapped here after decoding and in Encode
  // before coding.
  SwapRedBlue(rgb, w, h);
  if (!ReservePixels(int64_t(w) * h * 3)) {
    std::fputs("decode dib allocated fail\n", stdout);
    delete[] rgb;
    return false;
  }
  m_dib = HDIB(h, w, 24, static_cast<uint8_t*>(m_pixels.data));
  std::memcpy(m_pixels.data, rgb, size_t(w) * h * 3);
  delete[] rgb;
  return true;
}

bool HJpgFile::Encode(HPhotoBuffer& buffer) {
  const int32_t bits = m_dib.GetBitCount(), w = m_dib.GetWidth(), h = m_dib.GetHeight();
  if (!m_dib.GetBits() || (bits != 16 && bits != 24 && bits != 32) || w <= 0 || h <= 0) return false;
  const size_t count = size_t(w) * h;
  // Coding works on a copy, so the swap below does not alter the held picture.
  std::vector<uint8_t> px(count * 3);
  const uint8_t* src = m_dib.GetBits();
  for (size_t i = 0; i < count; ++i) {
    if (bits == 16) {
      // 16-bit pixels are 5-5-5 (blue in the low bits); widen them to
      // three bytes before coding.
      uint32_t v = src[2 * i] | src[2 * i + 1] << 8;
      uint32_t b = v & 0x1F, g = (v >> 5) & 0x1F, r = (v >> 10) & 0x1F;
      // Repeating the top bits at the bottom spreads 0..31 over the full 0..255: 31 gives 248 | 7
      // = 255, and 16 gives 128 | 4 = 132.
      px[3 * i] = static_cast<uint8_t>(b << 3 | b >> 2);
      px[3 * i + 1] = static_cast<uint8_t>(g << 3 | g >> 2);
      px[3 * i + 2] = static_cast<uint8_t>(r << 3 | r >> 2);
    } else {
      // For 32-bit pixels the fourth byte is dropped.
      std::memcpy(&px[3 * i], src + i * (bits / 8), 3);
    }
  }
  SwapRedBlue(px.data(), w, h);
  uint8_t* out = nullptr;
  uint32_t len = 0;
  if (!EncodeJpegPicture(out, len, px.data(), static_cast<uint16_t>(w), static_cast<uint16_t>(h), true,
                         static_cast<uint8_t>(std::clamp(m_quality, 0, 100))))
    return false;
  m_compressedLength = len;
  buffer.assign(out, out + len);
  delete[] out;
  return true;
}

bool HJpgFile::WriteFile(const char* path, HPhotoBuffer& buffer) {
  // Encode or a read must have set the length first. It is cleared after a successful write, so a
  // second WriteFile needs a new Encode.
  if (m_compressedLength == 0 || buffer.size() < m_compressedLength) return false;
  if (!CheckDiskSpace(path, m_compressedLength)) return false;
  m_notify->Begin(100);
  m_notify->Step(30);
  bool ok = WriteWhole(path, buffer.data(), m_compressedLength, false);
  if (ok) {
    m_notify->Step(70);
    m_compressedLength = 0;
  }
  m_notify->End();
  return ok;
}

// --- factories ---

void HImageFactoryRegistry::Register(int32_t type, HAbstractImageFactory* factory) {
  // The registry takes ownership of factory. If the type already has one of the same name, the new
  // object is deleted at once, so callers must not use their pointer afterwards.
  if (!factory) return;
  for (auto it = m_maps.begin(); it != m_maps.end(); ++it) {
    if (it->type != type) continue;
    if (EqualsNoCase(it->factory->GetName(), factory->GetName()) == 0) {
      delete factory;
      return;
    }
    // A factory of another name replaces the old one, which is destroyed here; pointers got from
    // Find for this type become invalid. The loop must stop, as erase invalidates the iterator.
    m_maps.erase(it);
    break;
  }
  m_maps.push_back(ImageFuncMap{type, std::unique_ptr<HAbstractImageFactory>(factory)});
}

HAbstractImageFactory* HImageFactoryRegistry::Find(int32_t type) const {
  for (const ImageFuncMap& m : m_maps)
    if (m.type == type) return m.factory.get();
  return nullptr;
}

HImageFactoryRegistry& GetImageFactoryRegistry() {
  static HImageFactoryRegistry registry;
  return registry;
}

int32_t FileTypeOfPath(const char* path) {
  const char* ext = ExtensionOf(path);
  if (!ext) return -1;
  if (ExtensionIs(ext, "MFR")) return 2;
  if (ExtensionIs(ext, "DCM")) return 16;
  if (ExtensionIs(ext, "SFR")) return 1;
  if (ExtensionIs(ext, "AVI")) return 23;
  if (ExtensionIs(ext, "BMP")) return 0;
  if (ExtensionIs(ext, "JPG") || ExtensionIs(ext, "JPEG")) return 14;
  return -1;
}

bool LoadImage(const char* path, HDIB& picture, HLargeBuffer& pixels) {
  int32_t type = FileTypeOfPath(path);
  // Paths without a listed extension, PNG and TIF among them, go to whatever factory is registered
  // under 28.
  if (type == -1) type = 28;
  HAbstractImageFactory* factory = GetImageFactoryRegistry().Find(type);
  if (!factory) return false;
  if (!factory->Load(path, picture, pixels)) return false;
  return picture.GetBits() != nullptr;
}

bool HPhotoImageFactory::Load(const char* path, HDIB& picture, HLargeBuffer& pixels) {
  std::unique_ptr<HPhotoFile> file(CreatePhotoFileByExtension(path));
  if (!file || !file->Load(path)) return false;
  HDIB dib;
  file->GetDib(dib);
  int64_t size = dib.ImageSize();
  FreeBuffer(pixels);
  if (size <= 0 || !AllocBuffer(pixels, static_cast<size_t>(size))) return false;
  pixels.inUse = 1;
  // The pixels are copied because the file object frees its own buffer on return. Afterwards
  // picture borrows the block held by pixels, which must outlive it.
  std::memcpy(pixels.data, dib.GetBits(), static_cast<size_t>(size));
  picture.SetWidth(dib.GetWidth());
  picture.SetHeight(dib.GetHeight());
  picture.SetBitCount(dib.GetBitCount());
  picture.SetBits(static_cast<uint8_t*>(pixels.data));
  return true;
}
