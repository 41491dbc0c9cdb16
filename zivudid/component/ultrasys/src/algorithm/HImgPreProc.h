#pragma once
// Between the read thread, the package processors and the per-mode
// algorithms: the read thread's pre-processor interface, the registry of the
// time-line rings in which the Zivudid and ECG algorithms leave their lines,
// and the small frame-keyed block cache of the wide view.
#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "pal/HPALBase.h"
#include "zivudid/component/ultrasys/src/algorithm/HTImgBuffer.h"

class HImgPreProc {
 public:
  virtual ~HImgPreProc() = default;
  // Every request that reaches the read thread; 1025 and 1026 start and stop
  // acquisition.
  virtual int32_t OnCommand(uint32_t request, int32_t kind, intptr_t argument) { return 1; }
  // One read of a package (event index 0-3), handed to the packet parser.
  virtual bool ReadAndParse(int32_t eventIndex) { return false; }
  // One poll for a time-line package (the raw worker, every 2 ms).
  virtual bool PollAndParse() { return false; }
  // The raw worker's wait before its next poll: pollMs, or longer while the
  // link the probe is on has no packages for the poll to wait for.
  virtual int32_t RawPollPauseMs(int32_t pollMs) { return pollMs; }
  // An object that ends a read's wait for the probe when it is signalled
  // (the read thread's mailbox); set by the read thread before its reads.
  virtual void SetReadWake(HOperationSystem::HWaitable* wake) {}
  void SetRunning(int32_t value) { m_running = value; }
  int32_t IsRunning() const { return m_running.load(); }

 private:
  std::atomic<int32_t> m_running{0};
};

class HImgUpLoadBuffer {
 public:
  struct UpLoadBufInfo {
    int32_t kind;
    std::unique_ptr<HTImgBuffer> buffer;
    std::vector<uint8_t> memory;
  };

  static HImgUpLoadBuffer& GetInstance();
  virtual ~HImgUpLoadBuffer() = default;
  // Nothing when the kind exists already. False when the memory could not
  // be had (nothing is registered then).
  bool Register(int32_t kind, int32_t blocks, int32_t blockBytes);
  void Unregister(int32_t kind);
  // Null when the kind is not registered.
  HTImgBuffer* GetBuffer(int32_t kind);

 private:
  HImgUpLoadBuffer() = default;
  std::list<UpLoadBufInfo>::iterator Find(int32_t kind);
  std::list<UpLoadBufInfo> m_list;
};

// What fills a block of the wide view's cache for a frame number.
class HBufferInterface {
 public:
  virtual ~HBufferInterface() = default;
  virtual void* FillBuffer(void* block, int32_t frameNumber, int32_t blockSize) = 0;
};

class HMemoryBolck {
 public:
  HMemoryBolck(int32_t blockSize, int32_t blockCount, HBufferInterface* loader);
  ~HMemoryBolck() = default;
  // The block of entry index holding the frame, loaded when it holds another.
  void* GetBlock(int32_t index, int32_t frameNumber);

 private:
  struct Entry {
    int32_t key = -10000;
    std::vector<uint8_t> block;
  };
  HBufferInterface* m_loader;
  int32_t m_nBlockSize;
  int32_t m_nBlockNum;
  std::vector<Entry> m_entries;
};
