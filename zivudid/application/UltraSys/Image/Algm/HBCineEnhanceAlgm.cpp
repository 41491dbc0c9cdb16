/*
 * Enhances B or region frames that already lie in a cine and writes them back to their own places.
 * Callers queue cine indices, and Process takes them oldest first, copies the frame out, runs the
 * processor on the copy and stores the result with a flag set. The mutex guards the index queue
 * alone and is not held during enhancement, so indices can be added meanwhile.
 */
#include "zivudid/application/UltraSys/Image/Algm/HBCineEnhanceAlgm.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"

namespace {
// The lines, their length, the cine and the header of a layout.
struct Layout {
  int32_t lines = 0, length = 0, kind = 0, index = 0, header = 0;
};

Layout LayoutOf(int32_t layout) {
  const HBcFePara& bc = HFeImgParam::GetInstance().m_Bc;
  Layout l;
  if (layout == 0) {
    l.lines = bc.BLineCount;
    l.length = bc.BDotInRect;
    l.kind = CINE_KIND_2D;
    l.index = 0;
    l.header = 32;
  } else {
    l.lines = bc.RoiLastLine - bc.RoiFirstLine + 1;
    l.length = bc.RoiLastSample - bc.RoiFirstSample + 1;
    l.kind = CINE_KIND_4D;
    l.index = -1;
    l.header = 32 + 4 * std::max(l.lines, 0);
  }
  return l;
}

bool Held(HRealCinePartition* cine, int32_t index) {
  return cine->GetFrameCount() > 0 && index >= cine->GetFirstIndex() && index <= cine->GetLastIndex();
}
}  // namespace

HBCineEnhanceAlgm& HBCineEnhanceAlgm::GetInstance() {
  static HBCineEnhanceAlgm instance;
  return instance;
}

void HBCineEnhanceAlgm::SetProcessor(std::unique_ptr<HBEnhanceProcessor> processor) {
  m_processor = std::move(processor);
}

void HBCineEnhanceAlgm::AddFrame(int32_t cineIndex) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_queue.push_back(cineIndex);
}

void HBCineEnhanceAlgm::Clear() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_queue.clear();
}

int32_t HBCineEnhanceAlgm::Pending() {
  std::lock_guard<std::mutex> guard(m_lock);
  return static_cast<int32_t>(m_queue.size());
}

void HBCineEnhanceAlgm::Reset() {
  m_processor.reset();
  Clear();
}

void HBCineEnhanceAlgm::Process(bool drain, int32_t layout) {
  if (!m_processor) return;
  std::array<uint8_t, ENH_BLOCK_BYTES> block{};
  {
    HBeImgParam* be = HBeImgParam::GetInstance();
    HBeImgParamLock lock(be);
    const HBeImgRecord* r = be->GetRecord(0);
    if (!r) return;
    block = r->enhanceBlock;
  }
  // Returning here or at the checks around it takes nothing from the queue, so the indices stay
  // pending for a later call.
  if (!block[ENH_BLOCK_ENABLED]) return;
  const Layout l = LayoutOf(layout);
  // Line doubling would write twice the lines into the frame: a cine frame
  // keeps its own size, so it is not taken here.
  if (l.lines <= 0 || l.length <= 0 || block[ENH_BLOCK_DOUBLING]) return;
  // Computed in 64 bits so that a large product cannot overflow before it is compared with the
  // cine's frame size.
  const int64_t bytes = l.header + static_cast<int64_t>(l.lines) * l.length;
  // The count is fixed at the start: indices added during a drain wait for the next call, and the
  // loop cannot be kept running by a steady supply.
  int32_t count = Pending();
  if (count == 0) return;
  if (!drain) count = 1;
  std::vector<uint8_t> frame, enhanced;
  for (int32_t i = 0; i < count; ++i) {
    int32_t index;
    {
      std::lock_guard<std::mutex> guard(m_lock);
      // The queue may have been cleared since it was counted.
      if (m_queue.empty()) break;
      index = m_queue.front();
      m_queue.pop_front();
    }
    {
      HCineMemoryAccess cine(l.kind, l.index);
      // A frame whose lines would run past the cine's frame is left.
      if (!cine || bytes > cine->GetFrameSize() || !Held(cine.Get(), index)) continue;
      frame.resize(static_cast<size_t>(bytes));
      if (!cine->ReadFrame(frame.data(), static_cast<int32_t>(bytes), index)) continue;
    }
    enhanced.assign(frame.size(), 0);
    m_processor->EnhanceFrame(enhanced.data() + l.header, frame.data() + l.header, l.lines, 0, l.length - 1,
                              l.length, block.data());
    // The processor is given only the lines, so the header has to be carried over separately.
    std::memcpy(enhanced.data(), frame.data(), static_cast<size_t>(l.header));
    enhanced[kEnhancedFlagAt] = 1;
    HCineMemoryAccess cine(l.kind, l.index);
    // Checked a second time because the cine was not held during enhancement and the frame may
    // have left it since.
    if (cine && Held(cine.Get(), index)) cine->WriteFrame(enhanced.data(), static_cast<int32_t>(bytes), index);
  }
}
