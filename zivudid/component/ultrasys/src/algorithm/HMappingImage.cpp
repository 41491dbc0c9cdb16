/*
 * Publishes pictures and geometry values as little-endian fields in a POSIX shared-memory block,
 * with byte 0 as the handshake. Writers get the block from Ready(), which maps it on demand and
 * returns null when there is none; the setters then do nothing. A picture goes in only while byte
 * 0 is 0, and the flag is raised after the pixels and their byte count. SetPictureSize lowers the
 * flag itself, so the next picture is accepted even if the last one was not taken.
 */
#include "zivudid/component/ultrasys/src/algorithm/HMappingImage.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {

constexpr size_t kSizeAt = 4, kWidthAt = 8, kHeightAt = 12;
// The geometry block is five 4-byte fields starting with the kind. The last starts at 16777232 +
// 16 = 16777248 and ends at 16777252, exactly MAPPING_IMAGE_BYTES.
constexpr size_t kDepthAt = MAPPING_GEOMETRY_AT + 4, kScaleAt = MAPPING_GEOMETRY_AT + 8;
constexpr size_t kAngleAt = MAPPING_GEOMETRY_AT + 12, kWidthValueAt = MAPPING_GEOMETRY_AT + 16;

// A name another process could not be tricked into: letters, digits, '_',
// '-' and '.', not starting with '.'.
bool PlainName(const std::string& name) {
  if (name.empty() || name.size() > 200 || name[0] == '.') return false;
  for (const char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
          c == '.'))
      return false;
  return true;
}

}  // namespace

HMappingImage& HMappingImage::GetInstance() {
  static HMappingImage instance;
  return instance;
}

HMappingImage::~HMappingImage() {
  // Only unmaps: unlike Close, it leaves the shared name in place.
  if (m_view) munmap(m_view, MAPPING_IMAGE_BYTES);
}

void HMappingImage::Close() {
  HOperationSystem::HLockGuard hold(m_lock);
  if (m_view) {
    // Pointers handed out by Ready() end here, so no write may be in progress.
    munmap(m_view, MAPPING_IMAGE_BYTES);
    shm_unlink(("/" + m_name).c_str());
  }
  m_view = nullptr;
  m_name.clear();
  m_tried.clear();
}

// The block, mapped the first time a name is configured.
uint8_t* HMappingImage::Ready() {
  // Released on return, so SetPictureSize can keep the pointer and still call PutInt, which enters
  // here again.
  HOperationSystem::HLockGuard hold(m_lock);
  if (m_view) return m_view;
  const char* configured = HEnvironmentConfig::Instance().GetValue("MappingImage");
  const std::string name = configured ? configured : "";
  // m_tried starts empty, so an unset name stops here too. A name that failed is not tried again
  // until the configured value changes or Close clears m_tried.
  if (name == m_tried) return nullptr;
  m_tried = name;
  if (!PlainName(name)) return nullptr;
  // PlainName admits no '/', so this leading one is the only slash in the name.
  const std::string path = "/" + name;
  const int fd = shm_open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW, S_IRUSR | S_IWUSR);
  if (fd < 0) return nullptr;
  struct stat st {};
  // A block someone else owns, or one open to others, is not ours to write.
  const bool ours = fstat(fd, &st) == 0 && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
  // A new block grows from length 0 and reads as zeros, so its ready flag starts at 0.
  if (!ours || ftruncate(fd, static_cast<off_t>(MAPPING_IMAGE_BYTES)) != 0) {
    close(fd);
    return nullptr;
  }
  void* view = mmap(nullptr, MAPPING_IMAGE_BYTES, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  // The mapping stays valid without the descriptor.
  close(fd);
  if (view == MAP_FAILED) return nullptr;
  m_view = static_cast<uint8_t*>(view);
  m_name = name;
  return m_view;
}

const uint8_t* HMappingImage::View() { return Ready(); }

void HMappingImage::PutInt(size_t at, int32_t v) {
  if (uint8_t* b = Ready()) PutLE32(b + at, static_cast<uint32_t>(v));
}

void HMappingImage::PutFloat(size_t at, float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  if (uint8_t* b = Ready()) PutLE32(b + at, bits);
}

void HMappingImage::SetPictureSize(int32_t width, int32_t height) {
  uint8_t* b = Ready();
  if (!b) return;
  b[0] = 0;
  PutInt(kWidthAt, width);
  PutInt(kHeightAt, height);
  // The byte count assumes 4 bytes a pixel: 640 by 480 gives 1228800.
  PutInt(kSizeAt, width * height * 4);
}

void HMappingImage::KeepPictureSize(int32_t width, int32_t height) {
  const uint8_t* b = Ready();
  if (!b) return;
  const auto stored = [b](size_t at) { return static_cast<int32_t>(GetLE32(b + at)); };
  // Rewriting an unchanged size would lower the ready flag and let a picture still waiting for the
  // reader be overwritten.
  if (stored(kWidthAt) != width || stored(kHeightAt) != height) SetPictureSize(width, height);
}

bool HMappingImage::WritePicture(const uint32_t* pixels, int32_t count) {
  uint8_t* b = Ready();
  // At most 16777216 / 4 = 4194304 pixels fit. The acquire load pairs with the reader's clearing
  // of the flag, so the pixels are not overwritten before it has finished.
  if (!b || !pixels || count < 0 || static_cast<size_t>(count) * 4 > MAPPING_PICTURE_BYTES ||
      __atomic_load_n(b, __ATOMIC_ACQUIRE) != 0)
    return false;
  uint8_t* out = b + MAPPING_PICTURE_AT;
  for (int32_t i = 0; i < count; ++i) PutLE32(out + static_cast<size_t>(i) * 4, pixels[i]);
  PutInt(kSizeAt, count * 4);
  // The release store must stay last: a reader that sees 1 with an acquire load then also sees the
  // pixels and the count.
  __atomic_store_n(b, static_cast<uint8_t>(1), __ATOMIC_RELEASE);
  return true;
}

bool HMappingImage::WritePicture(const uint8_t* picture, const uint32_t* palette, int32_t count) {
  uint8_t* b = Ready();
  if (!b || !picture || !palette || count < 0 || static_cast<size_t>(count) * 4 > MAPPING_PICTURE_BYTES ||
      __atomic_load_n(b, __ATOMIC_ACQUIRE) != 0)
    return false;
  uint8_t* out = b + MAPPING_PICTURE_AT;
  // The index is a full byte, so the palette needs an entry for every value that occurs, up to
  // 256.
  for (int32_t i = 0; i < count; ++i) PutLE32(out + static_cast<size_t>(i) * 4, palette[picture[i]]);
  PutInt(kSizeAt, count * 4);
  __atomic_store_n(b, static_cast<uint8_t>(1), __ATOMIC_RELEASE);
  return true;
}

// The geometry setters neither test nor change the ready flag; their values reach the block at
// once, whether or not a picture is waiting.
void HMappingImage::SetGeometryKind(int32_t kind) { PutInt(MAPPING_GEOMETRY_AT, kind); }
void HMappingImage::SetDepthValue(float depth) { PutFloat(kDepthAt, depth); }
void HMappingImage::SetScale(float scale) { PutFloat(kScaleAt, scale); }
void HMappingImage::SetAngle(float angle) { PutFloat(kAngleAt, angle); }
void HMappingImage::SetWidth(float width) { PutFloat(kWidthValueAt, width); }
