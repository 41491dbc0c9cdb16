#pragma once
// Part files of a save: one per (kind, image area), in the target folder.
// Each starts with a zeroed reserve, so that the largest part can become the
// merged file by a rename with its frames left in place; then its frames,
// its page table and (4-D) its volume table. A prospective part takes the
// frame numbers the acquisition threads queue and reads each frame from its
// cine partition when it writes it; a retrospective part keeps copies of
// frames read beforehand.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/component/ultrasys/src/algorithm/HSyncObject.h"

class HFileInterface;
class HRealCinePartition;
struct HRealCineFileHeader;

// The zeroed bytes every part file starts with; frame offsets in its page
// table count from there.
constexpr int32_t BACK_FILE_RESERVE = 8192;
// Folder and name of a part together stay below this.
constexpr size_t BACK_FILE_PATH_MAX = 260;

// The 2-D, M and spectrum frames start with the stamp of their moment
// (little-endian, 32 bits), which only goes forward within one live period:
// a review refuses a cine whose stamps go back. A new period starts its
// stamps again, and a frame of the period before can still reach a cine
// just after the restart (its writer was behind), so a save keeps only the
// frames that follow one another.
bool IsStampedCineKind(int32_t kind);
uint32_t CineFrameStamp(const uint8_t* frame);

// Heap copies of frames, oldest at the front.
class HImgSaveBuffer {
 public:
  explicit HImgSaveBuffer(int32_t frameSize) : m_frameSize(frameSize) {}
  virtual ~HImgSaveBuffer();
  // False when the copy could not be allocated (nothing is kept).
  bool Push(const void* data, int32_t length, bool atFront);
  bool PopFront();
  bool PopBack();
  // Null when empty.
  const std::vector<uint8_t>* Front() const { return m_frames.empty() ? nullptr : &m_frames.front(); }
  int32_t GetCount() const { return static_cast<int32_t>(m_frames.size()); }
  int32_t GetFrameSize() const { return m_frameSize; }

 private:
  int32_t m_frameSize;
  std::deque<std::vector<uint8_t>> m_frames;
};

class HBackFile {
 public:
  // header: the part's cine header in the saver's block table.
  HBackFile(const char* path, int32_t reserve, HRealCineFileHeader* header);
  virtual ~HBackFile();
  HBackFile(const HBackFile&) = delete;
  HBackFile& operator=(const HBackFile&) = delete;

  virtual bool WriteNext(int32_t& error) = 0;
  virtual bool PushFrame(const void* data, int32_t size, bool atFront, int32_t flag) { return true; }
  virtual bool QueueIndex(int32_t frameNumber, bool atFront, int32_t flag) { return true; }
  virtual int32_t GetPendingCount() { return 0; }
  virtual bool DropOldest(int32_t n) { return false; }
  // False when the part holds fewer than n frames (error 0) or when those
  // written could not be taken back (error: the file layer's).
  virtual bool DropNewest(int32_t n, int32_t& error) {
    error = 0;
    return false;
  }

  const char* GetPath() const { return m_path.c_str(); }
  // Frames written into the part so far.
  int32_t GetWrittenCount() const { return m_written; }
  int32_t GetFrameSize() const { return m_frameSize; }
  // The cine kind of the partition the frames come from (0 before one is
  // attached).
  int32_t GetKind() const { return m_kind; }
  int32_t GetIndex() const { return m_index; }
  // Remembers which partition the frames come from; the partition is looked
  // up again for every read, so one removed meanwhile is never touched.
  void SetPartition(HRealCinePartition* partition);
  void Lock() { m_lock.Lock(); }
  void Unlock() { m_lock.Unlock(); }
  bool SeekToEnd();
  void Close();
  void AddPageRecord(int32_t frameNumber, int32_t size, int64_t offset);
  void AddVolume(const HImgDef::VolumeInfo& volume) { m_volumes.push_back(volume); }
  int32_t GetVolumeCount() const { return static_cast<int32_t>(m_volumes.size()); }
  bool WritePageTable(int32_t& error);
  bool WriteVolumeTable(int32_t& error);
  // Removes the part file when it is still there.
  void DeleteFile();

 protected:
  // Appends one frame and accounts for it in the header and the page table;
  // false (nothing counted) unless every byte was written.
  bool AppendFrame(const uint8_t* data, int32_t size, int32_t& error);
  // Empties the part: the file starts again with its reserve alone and the
  // header no longer counts the frames written so far.
  bool Restart(int32_t& error);
  // Takes back the newest n frames written: the file ends after the frames
  // kept, and neither the header nor the page table counts the others.
  bool ForgetNewestWritten(int32_t n, int32_t& error);
  int32_t ReadFromPartition(uint8_t* destination, int32_t frameNumber);

  HSyncObject m_lock;
  std::deque<int32_t> m_queue;
  int32_t m_written = 0;

 private:
  void Create();
  bool WriteAll(const std::vector<uint8_t>& bytes, int32_t& error);
  int32_t FileError() const;

  std::string m_path;
  std::unique_ptr<HFileInterface> m_file;
  bool m_open = false;
  int32_t m_openError = 0;
  int32_t m_reserve;
  HRealCineFileHeader* m_header;
  int32_t m_kind = 0;
  int32_t m_index = 0;
  int32_t m_frameSize = 0;
  int64_t m_writtenBytes = 0;
  std::deque<HImgDef::PageInfo> m_pages;
  std::deque<HImgDef::VolumeInfo> m_volumes;
};

// Frames written as they are acquired: the acquisition threads queue frame
// numbers, the save thread writes each from the partition. A stamped frame
// older than the one written before it ends the frames of the period before:
// the part starts again from it.
class HBackFileFuture : public HBackFile {
 public:
  using HBackFile::HBackFile;
  bool WriteNext(int32_t& error) override;
  bool QueueIndex(int32_t frameNumber, bool atFront, int32_t flag) override;
  int32_t GetPendingCount() override;
  // The newest frames go first from the queue, then from those written.
  bool DropNewest(int32_t n, int32_t& error) override;

 private:
  std::vector<uint8_t> m_frame;
  // The stamp of the newest frame written, for a stamped kind.
  uint32_t m_lastStamp = 0;
};

// Frames copied out of the partition first (newest first, each put at the
// front), trimmed, then written.
class HBackFileLast : public HBackFile {
 public:
  using HBackFile::HBackFile;
  bool WriteNext(int32_t& error) override;
  bool PushFrame(const void* data, int32_t size, bool atFront, int32_t flag) override;
  int32_t GetPendingCount() override { return m_held; }
  bool DropOldest(int32_t n) override { return Drop(n, true); }
  bool DropNewest(int32_t n, int32_t& error) override {
    error = 0;
    return Drop(n, false);
  }

 private:
  bool Drop(int32_t n, bool oldest);
  std::unique_ptr<HImgSaveBuffer> m_buffer;
  int32_t m_held = 0;
};

// The 2-D part of a prospective cine. The read thread sets it when the saver
// hands it over (and clears it when the saver withdraws it); the writer of
// the 2-D display cine queues every frame it stores there. Once cleared, no
// thread touches the part any more.
void SetBcSaveTarget(HBackFile* back);
// Queues frame of partition (kind, index) when a part of that partition is
// being saved, and wakes the save thread.
void QueueBcSaveFrame(int32_t kind, int32_t index, int32_t frame);
