/*
 * Keeps copies of displayed images in a ring of equal slots, the frame numbers of strips, and a
 * locked table of parameter blocks. StoreImage fills slots and marks them in a bit mask, which
 * ReadImage consults before it hands a slot back. One capture flag, shared by all HScreenImg
 * objects, freezes the stored images until it is set again, which CopyImage does itself.
 */
#include "zivudid/component/ultrasys/src/algorithm/HScreenImg.h"

#include <cstdlib>
#include <cstring>

namespace {
// Atomic because the free functions below switch it without holding the lock of an image.
std::atomic<bool> g_captureEnabled{true};

bool ValidCell(int32_t row, int32_t column) {
  return row >= 0 && row < HImgFilePara::kRows && column >= 0 && column < HImgFilePara::kColumns;
}
}  // namespace

void EnableScreenCapture() { g_captureEnabled = true; }
void DisableScreenCapture() { g_captureEnabled = false; }
bool IsScreenCaptureEnabled() { return g_captureEnabled; }

void HScreenImg::StoreImage(HRealCinePartition* partition, const void* data, int32_t imageSize, int32_t slots,
                            int32_t slot) {
  m_partition = partition;
  if (!g_captureEnabled || imageSize <= 0 || slots <= 0 || !data || slot >= slots) return;
  size_t bytes = static_cast<size_t>(imageSize) * static_cast<size_t>(slots);
  // A new total size drops the old images, so their marks must go too, or ReadImage would hand out
  // zeroed slots as pictures.
  if (m_buffer.size() != bytes) {
    m_buffer.assign(bytes, 0);
    m_filled = 0;
  }
  if (m_writeSlot >= slots || slots == 1) m_writeSlot = 0;
  // Only storing in turn moves m_writeSlot; an explicit slot leaves it alone. With 3 slots, turns
  // go to 0, 1, 2 and then 0 again.
  const int32_t at = slot >= 0 ? slot : m_writeSlot++;
  // The mask has 32 bits; slots from 32 on are not tracked, and ReadImage skips the mark check for
  // them.
  if (at < 32) m_filled |= 1u << at;
  std::memcpy(m_buffer.data() + static_cast<size_t>(at) * static_cast<size_t>(imageSize), data,
              static_cast<size_t>(imageSize));
  m_slots = slots;
}

void HScreenImg::AddFrameNumber(HRealCinePartition* partition, int32_t frameNumber, int32_t limit) {
  m_partition = partition;
  m_frameNumbers.push_back(frameNumber);
  while (static_cast<int32_t>(m_frameNumbers.size()) > limit && !m_frameNumbers.empty()) m_frameNumbers.pop_front();
}

bool HScreenImg::CopyImage(void* destination, int32_t imageSize, int32_t slot) {
  g_captureEnabled = true;
  return ReadImage(destination, imageSize, slot);
}

bool HScreenImg::ReadImage(void* destination, int32_t imageSize, int32_t slot) const {
  if (m_buffer.empty() || imageSize <= 0 || slot < 0 || slot >= m_slots) return false;
  // Slot 2 of 100-byte images covers bytes 200 to 299, so end is 300 and must lie within the
  // buffer.
  size_t end = static_cast<size_t>(slot + 1) * static_cast<size_t>(imageSize);
  // A slot nothing was shown in is no picture.
  if (end > m_buffer.size() || (slot < 32 && (m_filled >> slot & 1u) == 0)) return false;
  std::memcpy(destination, m_buffer.data() + static_cast<size_t>(slot) * static_cast<size_t>(imageSize),
              static_cast<size_t>(imageSize));
  return true;
}

void HScreenImg::Clear() {
  m_buffer.clear();
  m_buffer.shrink_to_fit();
  m_slots = 0;
  m_writeSlot = 0;
  m_filled = 0;
  m_partition = nullptr;
  m_frameNumbers.clear();
}

// The pixels come from calloc, so the owning pointer must release them with free, not delete;
// FreeBlock does that.
HRealImgGlobal::HRealImgGlobal()
    : screenBuffer(static_cast<uint32_t*>(std::calloc(static_cast<size_t>(kScreenWidth) * kScreenHeight, sizeof(uint32_t)))),
      rowTable(kScreenHeight, 0) {}
HRealImgGlobal::~HRealImgGlobal() = default;

HImgFilePara& HImgFilePara::GetInstance() {
  static HImgFilePara table;
  return table;
}

// Column comes before row here, the reverse of GetBlockSize and Block. Size 0 empties the cell,
// and then data may be null.
void HImgFilePara::SetBlock(const void* data, int32_t size, int32_t column, int32_t row) {
  if (!ValidCell(row, column) || size < 0 || (!data && size > 0)) return;
  const std::lock_guard<std::mutex> guard(m_lock);
  std::vector<uint8_t>& block = m_blocks[row][column];
  block.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
}

int32_t HImgFilePara::GetBlockSize(int32_t row, int32_t column) const {
  if (!ValidCell(row, column)) return 0;
  const std::lock_guard<std::mutex> guard(m_lock);
  return static_cast<int32_t>(m_blocks[row][column].size());
}

std::vector<uint8_t> HImgFilePara::Block(int32_t row, int32_t column) const {
  if (!ValidCell(row, column)) return {};
  const std::lock_guard<std::mutex> guard(m_lock);
  return m_blocks[row][column];
}
