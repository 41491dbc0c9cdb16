/*
 * Writes the frames of a cine save into part files and keeps the page table, volume table and cine
 * header in step with what reached the disk. A prospective part receives frame numbers, from
 * QueueBcSaveFrame among others, and its WriteNext reads the frame from the partition; a
 * retrospective part writes copies pushed earlier. Both end in AppendFrame, which does the
 * counting. The page and volume tables are appended behind the frames, so they have to wait until
 * the last frame is written.
 */
#include "zivudid/component/ultrasys/src/algorithm/HBackFile.h"

#include <cstdio>
#include <mutex>
#include <new>

#include "zivudid/component/ultrasys/src/algorithm/HFileInterface.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgFactory.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgCmd.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgTool.h"
#include "zivudid/component/ultrasys/src/algorithm/thread/HImgThreads.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {
// File-layer code for "not open" when a part has no file to report on.
constexpr int32_t kNotOpen = 3;

// Held for the whole use of g_bcTarget, not just while it is read: once SetBcSaveTarget returns,
// no thread is still queueing into the part it replaced.
std::mutex g_bcTargetLock;
HBackFile* g_bcTarget = nullptr;
}  // namespace

bool IsStampedCineKind(int32_t kind) {
  return kind == CINE_KIND_2D || kind == CINE_KIND_M || kind == CINE_KIND_PW || kind == CINE_KIND_CW;
}

// The frame must hold at least 4 bytes; WriteNext checks this before it asks.
uint32_t CineFrameStamp(const uint8_t* frame) { return GetLE32(frame); }

void SetBcSaveTarget(HBackFile* back) {
  std::lock_guard<std::mutex> guard(g_bcTargetLock);
  // A part of another kind clears the target just as null does.
  g_bcTarget = back && back->GetKind() == CINE_KIND_2D ? back : nullptr;
}

void QueueBcSaveFrame(int32_t kind, int32_t index, int32_t frame) {
  {
    std::lock_guard<std::mutex> guard(g_bcTargetLock);
    if (!g_bcTarget || g_bcTarget->GetKind() != kind || g_bcTarget->GetIndex() != index) return;
    // The part's own lock is taken inside g_bcTargetLock, so code that holds a part's lock must
    // not call in here.
    g_bcTarget->QueueIndex(frame, false, 0);
  }
  // Signalled after the lock is released and only when a number was queued; a frame of another
  // partition returns above without waking the save thread.
  ReleaseImgSaveSem();
}

// ------------------------------------------------------------ save buffer

HImgSaveBuffer::~HImgSaveBuffer() {
  while (PopFront()) {
  }
}

// Keeps its own copy, so the caller may reuse the data at once. Null data or a negative length is
// refused.
bool HImgSaveBuffer::Push(const void* data, int32_t length, bool atFront) {
  if (!data || length < 0) return false;
  std::vector<uint8_t> copy;
  try {
    copy.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + length);
  } catch (const std::bad_alloc&) {
    std::printf("new buf error nLen:%d!!!!!!\n", length);
    return false;
  }
  if (atFront)
    m_frames.push_front(std::move(copy));
  else
    m_frames.push_back(std::move(copy));
  return true;
}

bool HImgSaveBuffer::PopFront() {
  if (m_frames.empty()) return false;
  m_frames.pop_front();
  return true;
}

bool HImgSaveBuffer::PopBack() {
  if (m_frames.empty()) return false;
  m_frames.pop_back();
  return true;
}

// -------------------------------------------------------------- back file

HBackFile::HBackFile(const char* path, int32_t reserve, HRealCineFileHeader* header)
    : m_path(path ? path : ""), m_reserve(reserve > 0 ? reserve : 0), m_header(header) {
  // Without a factory m_file stays null: Create then leaves the part closed, and FileError answers
  // kNotOpen.
  if (HImgFactory* f = HImgFactory::GetInstance()) m_file.reset(f->CreateFileInterface(0, 0));
  Create();
}

void HBackFile::Create() {
  m_open = false;
  m_openError = 0;
  if (!m_file || m_path.empty() || m_path.size() >= BACK_FILE_PATH_MAX) return;
  // A file left under the same name is removed first, since its old bytes would otherwise mix with
  // the new part. If it cannot be removed, the part stays closed and keeps the error for later
  // calls.
  if (m_file->IsFileExist(m_path.c_str()) && !m_file->DeleteFile(m_path.c_str())) {
    m_openError = m_file->GetError();
    return;
  }
  if (!m_file->Open(m_path.c_str(), IMG_FILE_READ_WRITE_CREATE)) {
    m_openError = m_file->GetError();
    return;
  }
  m_open = true;
  // A reserve that did not reach the disk whole leaves the part unusable:
  // its frames would not lie where the page table says.
  // The file layer answers "no error" (60) for a write that worked, which
  // must not stand in for the error of a later failure.
  if (m_reserve > 0) {
    int32_t error = 0;
    // WriteAll refuses a closed part, which is why m_open is already true here; the outcome of the
    // write then decides whether it stays so.
    m_open = WriteAll(std::vector<uint8_t>(static_cast<size_t>(m_reserve), 0), error);
    m_openError = m_open ? 0 : error;
  }
}

HBackFile::~HBackFile() { Close(); }

void HBackFile::SetPartition(HRealCinePartition* partition) {
  // Null leaves the kind, index and frame size of the earlier partition in place.
  if (!partition) return;
  m_kind = partition->GetKind();
  m_index = partition->GetIndex();
  m_frameSize = partition->GetFrameSize();
}

bool HBackFile::SeekToEnd() {
  if (m_open) m_file->SeekToEnd();
  return true;
}

void HBackFile::Close() {
  if (m_file && m_file->GetOpenPath()) m_file->Close();
}

void HBackFile::DeleteFile() {
  Close();
  if (m_file && !m_path.empty() && m_file->IsFileExist(m_path.c_str())) m_file->DeleteFile(m_path.c_str());
}

int32_t HBackFile::FileError() const { return m_file ? m_file->GetError() : kNotOpen; }

// Sets error on a successful write too, so callers must judge by the return value. An error kept
// from opening goes before the file layer's current one.
bool HBackFile::WriteAll(const std::vector<uint8_t>& bytes, int32_t& error) {
  if (!m_open) {
    error = m_openError ? m_openError : FileError();
    return false;
  }
  if (bytes.empty()) return true;
  const int32_t n = m_file->Write(bytes.data(), static_cast<int32_t>(bytes.size()));
  error = FileError();
  return n == static_cast<int32_t>(bytes.size());
}

void HBackFile::AddPageRecord(int32_t frameNumber, int32_t size, int64_t offset) {
  HImgDef::PageInfo page;
  page.frameNo = frameNumber;
  page.size = size;
  page.offset = offset;
  m_pages.push_back(page);
}

bool HBackFile::AppendFrame(const uint8_t* data, int32_t size, int32_t& error) {
  if (!m_open) {
    error = m_openError ? m_openError : FileError();
    return false;
  }
  // The position before the write is where the frame starts, which the page record needs. A failed
  // seek makes n -1, so it fails the size test like a short write does.
  const int64_t position = m_file->SeekToEnd();
  const int32_t n = position >= 0 ? m_file->Write(data, size) : -1;
  error = FileError();
  if (n != size) return false;
  if (m_header) {
    m_header->frameCount += 1;
    m_header->totalBytes += size;
  }
  // The frame number is the count within this part, not the cine's own. Offsets leave out the
  // reserve: with 8192 reserved, a first frame of 1000 bytes gets offset 0 and the second, at file
  // position 9192, gets 1000.
  AddPageRecord(m_written, size, position - m_reserve);
  ++m_written;
  m_writtenBytes += size;
  return true;
}

// Create deletes the old file and lays down a new reserve. The header loses exactly this part's
// share, which has to happen before m_written and m_writtenBytes are zeroed, and it happens even
// when the file could not be opened again.
bool HBackFile::Restart(int32_t& error) {
  Close();
  Create();
  if (m_header) {
    m_header->frameCount -= m_written;
    m_header->totalBytes -= m_writtenBytes;
  }
  m_pages.clear();
  m_written = 0;
  m_writtenBytes = 0;
  if (m_open) return true;
  error = m_openError ? m_openError : FileError();
  return false;
}

bool HBackFile::ForgetNewestWritten(int32_t n, int32_t& error) {
  // The page records must still be there to tell the sizes, so frames cannot be taken back once
  // WritePageTable has emptied the list.
  if (n < 0 || n > m_written || static_cast<size_t>(n) > m_pages.size()) return false;
  int64_t bytes = 0;
  for (auto it = m_pages.end() - n; it != m_pages.end(); ++it) bytes += it->size;
  // The file is cut before any count changes, so a failure leaves the accounts as they were. With
  // 8192 reserved and three frames of 1000 bytes, taking back one sets the length to 10192.
  if (!m_open || !m_file->SetLength(m_reserve + m_writtenBytes - bytes)) {
    error = m_openError ? m_openError : FileError();
    return false;
  }
  m_pages.erase(m_pages.end() - n, m_pages.end());
  if (m_header) {
    m_header->frameCount -= n;
    m_header->totalBytes -= bytes;
  }
  m_written -= n;
  m_writtenBytes -= bytes;
  return true;
}

int32_t HBackFile::ReadFromPartition(uint8_t* destination, int32_t frameNumber) {
  HCineMemoryAccess cine(m_kind, m_index);
  // Answers 0 when the partition is gone, empty or no longer holds the frame; callers compare the
  // result with the frame size.
  if (!cine || cine->GetFrameCount() < 1 || frameNumber < cine->GetFirstIndex() || frameNumber > cine->GetLastIndex())
    return 0;
  return cine->ReadFrame(destination, m_frameSize, frameNumber) ? m_frameSize : 0;
}

bool HBackFile::WritePageTable(int32_t& error) {
  SeekToEnd();
  if (m_pages.empty()) return true;
  std::vector<uint8_t> bytes(m_pages.size() * HImgDef::RECORD_BYTES);
  for (size_t i = 0; i < m_pages.size(); ++i) m_pages[i].Encode(&bytes[i * HImgDef::RECORD_BYTES]);
  // Emptied once encoded, so a second call adds no second table.
  m_pages.clear();
  return WriteAll(bytes, error);
}

bool HBackFile::WriteVolumeTable(int32_t& error) {
  SeekToEnd();
  if (m_header) m_header->volumeCount = static_cast<int32_t>(m_volumes.size());
  if (m_volumes.empty()) return true;
  // The volumes' first frame numbers count from the part's first frame.
  const int32_t base = m_volumes.front().firstFrame;
  std::vector<uint8_t> bytes(m_volumes.size() * HImgDef::RECORD_BYTES);
  for (size_t i = 0; i < m_volumes.size(); ++i) {
    HImgDef::VolumeInfo v = m_volumes[i];
    // Done on a copy of the entry: volumes that start at frames 120, 150 and 180 are stored as 0,
    // 30 and 60.
    v.firstFrame -= base;
    v.Encode(&bytes[i * HImgDef::RECORD_BYTES]);
  }
  m_volumes.clear();
  return WriteAll(bytes, error);
}

// ---------------------------------------------------------- prospective

bool HBackFileFuture::QueueIndex(int32_t frameNumber, bool atFront, int32_t) {
  // The lock is held just for the push, so an acquisition thread does not wait for the disk work
  // in WriteNext.
  HSyncGuard guard(m_lock);
  if (atFront)
    m_queue.push_front(frameNumber);
  else
    m_queue.push_back(frameNumber);
  return true;
}

int32_t HBackFileFuture::GetPendingCount() {
  HSyncGuard guard(m_lock);
  return static_cast<int32_t>(m_queue.size());
}

bool HBackFileFuture::DropNewest(int32_t n, int32_t& error) {
  error = 0;
  if (n < 0) return false;
  {
    HSyncGuard guard(m_lock);
    for (; n > 0 && !m_queue.empty(); --n) m_queue.pop_back();
  }
  // With 5 numbers queued and n 7, the queue is emptied and the remaining 2 are cut from the file.
  return n == 0 || ForgetNewestWritten(n, error);
}

// An empty queue also answers false, with error left untouched, so the caller has to set error
// beforehand to tell the cases apart.
bool HBackFileFuture::WriteNext(int32_t& error) {
  int32_t n;
  {
    HSyncGuard guard(m_lock);
    if (m_queue.empty()) return false;
    // The number leaves the queue before its frame is read, so a frame that fails is not tried
    // again. Reading and writing then run without the lock.
    n = m_queue.front();
    m_queue.pop_front();
  }
  if (GetFrameSize() <= 0) return false;
  m_frame.resize(static_cast<size_t>(GetFrameSize()));
  // A frame the partition no longer holds fails the save rather than
  // leaving a gap in the cine.
  if (ReadFromPartition(m_frame.data(), n) != GetFrameSize()) return false;
  const bool stamped = IsStampedCineKind(GetKind()) && GetFrameSize() >= 4;
  const uint32_t stamp = stamped ? CineFrameStamp(m_frame.data()) : 0;
  // The frames written so far came before the live period of this one.
  if (stamped && m_written > 0 && stamp < m_lastStamp && !Restart(error)) return false;
  if (!AppendFrame(m_frame.data(), GetFrameSize(), error)) return false;
  m_lastStamp = stamp;
  return true;
}

// -------------------------------------------------------- retrospective

bool HBackFileLast::PushFrame(const void* data, int32_t size, bool atFront, int32_t) {
  if (!m_buffer) m_buffer = std::make_unique<HImgSaveBuffer>(size);
  bool ok;
  {
    HSyncGuard guard(m_lock);
    ok = m_buffer->Push(data, size, atFront);
    // A copy that could not be kept is not counted: the count stays the
    // number of frames there are to write.
    if (ok) {
      if (atFront)
        m_queue.push_front(m_held);
      else
        m_queue.push_back(m_held);
      ++m_held;
    }
  }
  // Reached with the lock already released. Refused data cancels the save just as a failed copy
  // does.
  if (!ok)
    HRealImgCmd::GetInstance().CancelSave();
  return ok;
}

bool HBackFileLast::WriteNext(int32_t& error) {
  // Held during the disk write as well, because frame points into the buffer and a drop or push
  // meanwhile could change what lies there.
  HSyncGuard guard(m_lock);
  const std::vector<uint8_t>* frame = m_buffer ? m_buffer->Front() : nullptr;
  if (!frame) return false;
  const bool ok = AppendFrame(frame->data(), static_cast<int32_t>(frame->size()), error);
  // Only after the write, since this frees the bytes that frame points to. A frame that failed is
  // removed too, which keeps the buffer, the queue and m_held at the same length.
  m_buffer->PopFront();
  if (!m_queue.empty()) m_queue.pop_front();
  --m_held;
  return ok;
}

bool HBackFileLast::Drop(int32_t n, bool oldest) {
  // All or nothing: with 4 frames held, asking for 5 removes none. The test also covers a missing
  // buffer, because m_held stays 0 until the first push has created it.
  if (n < 0 || m_held < n) return false;
  bool ok = true;
  for (int32_t i = 0; i < n; ++i) {
    if (oldest) {
      if (!m_queue.empty()) m_queue.pop_front();
      ok = m_buffer->PopFront() && ok;
    } else {
      if (!m_queue.empty()) m_queue.pop_back();
      ok = m_buffer->PopBack() && ok;
    }
    --m_held;
  }
  return ok;
}
