#pragma once
// Image state that outlives single frames: what each displayed image shows
// now (its screen image), the image tool's work buffers, and the
// image-parameter blocks saved into cine files.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "zivudid/component/ultrasys/src/algorithm/HSyncObject.h"

class HRealCinePartition;

// The picture one image shows now: copies of the last displayed 2-D frames,
// or the cine frame numbers of a time-line strip. Every operation but
// Lock/Unlock runs between them.
class HScreenImg {
 public:
  HScreenImg() = default;
  virtual ~HScreenImg() = default;
  HScreenImg(const HScreenImg&) = delete;
  HScreenImg& operator=(const HScreenImg&) = delete;

  void Lock() { m_sync.Lock(); }
  void Unlock() { m_sync.Unlock(); }
  // slot -1: the next in turn; else that slot of slots (the others kept).
  void StoreImage(HRealCinePartition* partition, const void* data, int32_t imageSize, int32_t slots,
                  int32_t slot = -1);
  void AddFrameNumber(HRealCinePartition* partition, int32_t frameNumber, int32_t limit);
  bool CopyImage(void* destination, int32_t imageSize, int32_t slot);
  // As CopyImage, for a redraw: the capture flag stays as it is.
  bool ReadImage(void* destination, int32_t imageSize, int32_t slot) const;
  int32_t GetSlots() const { return m_slots; }
  // The bytes of one slot (0 while nothing is held).
  int32_t GetImageSize() const {
    return m_slots > 0 ? static_cast<int32_t>(m_buffer.size() / static_cast<size_t>(m_slots)) : 0;
  }
  int32_t GetFrameNumberCount() const { return static_cast<int32_t>(m_frameNumbers.size()); }
  int32_t GetFrameNumber(int32_t position) const { return m_frameNumbers[static_cast<size_t>(position)]; }
  HRealCinePartition* GetPartition() const { return m_partition; }
  void Clear();

 private:
  std::vector<uint8_t> m_buffer;
  int32_t m_slots = 0;
  int32_t m_writeSlot = 0;
  uint32_t m_filled = 0;  // the slots written since the buffer was made
  std::deque<int32_t> m_frameNumbers;
  HRealCinePartition* m_partition = nullptr;
  HSyncObject m_sync;
};

// While the capture flag is off, StoreImage keeps the frames it holds.
void EnableScreenCapture();
void DisableScreenCapture();
bool IsScreenCaptureEnabled();

// The image tool's work buffers and exchange records.
struct HRealImgGlobal {
  static constexpr int32_t kRedrawTableBytes = 3072;
  static constexpr int32_t kRedrawBufferBytes = 0x402000;
  static constexpr int32_t kScreenWidth = 1368;
  static constexpr int32_t kScreenHeight = 768;
  static constexpr int32_t kRecordBytes = 76;

  HRealImgGlobal();
  virtual ~HRealImgGlobal();
  // The redraw table (first entry: the redraw buffer) exists between the
  // tool's allocate and free calls.
  std::vector<uintptr_t> redrawTable;
  std::vector<uint8_t> redrawBuffer;
  // Frame-sized and zero until someone writes it: taken from the system as
  // untouched pages, it costs a start nothing while nothing draws into it.
  struct FreeBlock {
    void operator()(uint32_t* p) const { std::free(p); }
  };
  std::unique_ptr<uint32_t[], FreeBlock> screenBuffer;
  std::vector<uint32_t> rowTable;
  uint8_t exchange[32] = {};
  int32_t exchangeLength = 0;
  int32_t word1 = 0;
  int32_t word2 = 0;
  uint8_t sweepA[kRecordBytes] = {};
  uint8_t sweepB[kRecordBytes] = {};
};

// Image-parameter blocks of the cine file, by cine group (rows: 2-D, ECG,
// M, PW, CW, AM, 4-D) and image area (columns 0-3). The application sets
// them while the save thread's merge reads them: every access is locked.
class HImgFilePara {
 public:
  static constexpr int32_t kRows = 7;
  static constexpr int32_t kColumns = 4;
  static HImgFilePara& GetInstance();
  virtual ~HImgFilePara() = default;
  void SetBlock(const void* data, int32_t size, int32_t column, int32_t row);
  int32_t GetBlockSize(int32_t row, int32_t column) const;
  // Size and bytes taken at once: a block set in between cannot make a copy
  // overrun its destination.
  std::vector<uint8_t> Block(int32_t row, int32_t column) const;

 private:
  HImgFilePara() = default;
  mutable std::mutex m_lock;
  std::vector<uint8_t> m_blocks[kRows][kColumns];
};
