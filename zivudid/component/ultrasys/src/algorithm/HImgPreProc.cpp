/*
 * Implements two keyed stores: a registry that owns the memory behind each HTImgBuffer, and a
 * block cache that asks its loader for a frame only when the entry holds another. Both report
 * failure with false or null, so callers have to test what they get before using it.
 */
#include "zivudid/component/ultrasys/src/algorithm/HImgPreProc.h"

#include <new>

#include "zivudid/component/ultrasys/src/algorithm/definition/HAsserter.h"

namespace {
constexpr const char* kSource = "zivudid/component/ultrasys/src/algorithm/HImgPreProc";
// The wide view's cache never needs more than this.
constexpr int64_t kMaxCacheBytes = 1LL << 30;
}  // namespace

HImgUpLoadBuffer& HImgUpLoadBuffer::GetInstance() {
  static HImgUpLoadBuffer buffer;
  return buffer;
}

std::list<HImgUpLoadBuffer::UpLoadBufInfo>::iterator HImgUpLoadBuffer::Find(int32_t kind) {
  for (auto it = m_list.begin(); it != m_list.end(); ++it)
    if (it->kind == kind) return it;
  return m_list.end();
}

bool HImgUpLoadBuffer::Register(int32_t kind, int32_t blocks, int32_t blockBytes) {
  // A kind already present keeps its first dimensions, even when the new arguments differ.
  if (Find(kind) != m_list.end()) return true;
  if (blocks <= 0 || blockBytes <= 0) return false;
  UpLoadBufInfo info;
  info.kind = kind;
  try {
    info.memory.assign(static_cast<size_t>(blocks) * static_cast<size_t>(blockBytes), 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  info.buffer = std::make_unique<HTImgBuffer>();
  info.buffer->Attach(info.memory.data(), blocks * blockBytes, blockBytes);
  // Moving the vector hands over its heap storage, so the address given to Attach stays valid
  // inside the list.
  m_list.push_back(std::move(info));
  return true;
}

void HImgUpLoadBuffer::Unregister(int32_t kind) {
  auto it = Find(kind);
  // Erasing frees the HTImgBuffer and its memory together; pointers obtained from GetBuffer for
  // this kind dangle afterwards.
  if (it != m_list.end()) m_list.erase(it);
}

HTImgBuffer* HImgUpLoadBuffer::GetBuffer(int32_t kind) {
  auto it = Find(kind);
  return it == m_list.end() ? nullptr : it->buffer.get();
}

HMemoryBolck::HMemoryBolck(int32_t blockSize, int32_t blockCount, HBufferInterface* loader)
    : m_loader(loader), m_nBlockSize(blockSize), m_nBlockNum(blockCount) {
  if (!HIMG_ASSERT(blockCount > 0 && blockSize > 0, "block_num>0 && block_size>0", kSource)) return;
  // The product is taken in 64 bits. 1024 blocks of 1048576 bytes equal the limit and pass; 1025
  // leave m_entries empty, and GetBlock then returns null for every index.
  if (static_cast<int64_t>(blockSize) * blockCount > kMaxCacheBytes) return;
  m_entries.resize(static_cast<size_t>(blockCount));
  for (Entry& e : m_entries) e.block.assign(static_cast<size_t>(blockSize), 0);
}

void* HMemoryBolck::GetBlock(int32_t index, int32_t frameNumber) {
  if (!HIMG_ASSERT(index < m_nBlockNum, "block_no<m_nBlockNum", kSource)) return nullptr;
  if (index < 0 || m_entries.empty()) return nullptr;
  Entry& e = m_entries[static_cast<size_t>(index)];
  if (e.key == frameNumber) return e.block.data();
  if (e.block.empty() || !m_loader) return nullptr;
  void* r = m_loader->FillBuffer(e.block.data(), frameNumber, m_nBlockSize);
  if (r) e.key = frameNumber;
  return r;
}
