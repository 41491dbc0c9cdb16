/*
 * Checks and reshapes the records of modes 16 and 32, then hands them to the preprocessing
 * algorithm made by the image factory. The base class checks the package number and counts a
 * package lost when ProcessRecords refuses it. HPwPackProc carries records over from package to
 * package until a run is full, then fills the gap after it; HCwPackProc keeps nothing and only
 * widens its records.
 */
#include "zivudid/application/UltraSys/Image/PackageProc/HDPackProc.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgFactory.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgCmd.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {
// Without a factory the result is null, which is why m_algorithm is tested before each use.
std::unique_ptr<HTImgPreprocAlgm> Make(HTImgPreprocAlgm* (HImgFactory::*create)()) {
  HImgFactory* f = HImgFactory::GetInstance();
  return std::unique_ptr<HTImgPreprocAlgm>(f ? (f->*create)() : nullptr);
}
constexpr size_t kArrayBytes = static_cast<size_t>(HDPackProc::kMaxRecords) * HDPackProc::kRecordBytes;
}  // namespace

HDPackProc::HDPackProc(std::unique_ptr<HTImgPreprocAlgm> algorithm) : HPackProc(1), m_algorithm(std::move(algorithm)) {}
HDPackProc::~HDPackProc() = default;

void HDPackProc::Reset() {
  HPackProc::Reset();
  if (m_algorithm) m_algorithm->Reset();
}

// The sequence is checked first, so a jump in the numbers is noticed even when the records are
// then refused.
bool HDPackProc::ProcessPackage(const uint8_t* payload, int32_t payloadBytes, uint32_t number) {
  CheckSequence(number);
  if (!ProcessRecords(payload, payloadBytes, number)) {
    m_lost.CountBad(number);
    return false;
  }
  return true;
}

// Command 1050 answers 1 with or without an algorithm; 1063 reloads it and answers 0, as other
// commands do.
int32_t HDPackProc::OnCommand(uint32_t command, int32_t, intptr_t value) {
  if (command == 1050) {
    if (m_algorithm) m_algorithm->SetBackFile(value);
    return 1;
  }
  if (command == 1063 && m_algorithm) m_algorithm->Reload();
  return 0;
}

// Picks whichever of a and b is nearer to half the counter difference times scale. With a = 20, b
// = 40 and scale 4, a difference of 10 gives 20 and picks a, while 15 gives 30, a tie, which goes
// to b. A b of zero means there is no choice.
int32_t HDPackProc::ChooseGapLength(int32_t a, int32_t b, int32_t first, int32_t next, float scale) {
  if (b == 0) return a;
  const double e = std::nearbyint(static_cast<double>(static_cast<uint32_t>(next - first)) * 0.5 * scale);
  return std::fabs(e - a) < std::fabs(e - b) ? a : b;
}

HPwPackProc::HPwPackProc()
    : HDPackProc(Make(&HImgFactory::CreatePwPreproc)),
      m_output(AllocateZeroedBytes(kArrayBytes)),
      m_block(AllocateZeroedBytes(kArrayBytes)),
      m_pending(AllocateZeroedBytes(kArrayBytes)) {
  if (!m_output || !m_block || !m_pending) throw std::bad_alloc();
}

// Records left from before the reset must not start a run that later records complete.
void HPwPackProc::Reset() {
  HDPackProc::Reset();
  m_gapFill.Reset();
  m_pendingCount = 0;
}

bool HPwPackProc::ProcessRecords(const uint8_t* payload, int32_t payloadBytes, uint32_t) {
  const HZivudidFePara& pw = HFeImgParam::GetInstance().m_Pw;
  const int32_t r = pw.ReadDotCount;
  // The package holds its records, and they fit the arrays.
  if (r <= 0 || static_cast<int64_t>(r) * kRecordBytes > payloadBytes) return false;
  if (m_pendingCount < 0) m_pendingCount = 0;
  if (m_pendingCount + r > kMaxRecords) return false;
  uint8_t* pending = m_pending.get();
  for (int32_t i = 0; i < r; ++i) {
    uint8_t* rec = pending + static_cast<size_t>(m_pendingCount + i) * kRecordBytes;
    std::memcpy(rec, payload + static_cast<size_t>(i) * kRecordBytes, kRecordBytes);
    // The counter at bytes 2 to 5 of the record is stored back unwrapped, so the differences taken
    // below hold where the raw counter starts again.
    PutLE32(rec + 2, static_cast<uint32_t>(UnwrapRaw(GetLE32(rec + 2))));
  }
  m_pendingCount += r;
  const int32_t a = pw.BGapDotCount, b = pw.CGapDotCount;
  // With no gaps to fill, the records just appended go on at once and are taken off the pending
  // array again.
  if (a == 0 && b == 0) {
    if (m_algorithm) m_algorithm->Process(pending + static_cast<size_t>(m_pendingCount - r) * kRecordBytes, r);
    m_pendingCount -= r;
    return true;
  }
  const int32_t block = pw.ContinueDotCount;
  int32_t outCount = 0;
  while (block > 0 && m_pendingCount >= block) {
    auto frameOf = [&](int32_t i) { return static_cast<int32_t>(GetLE32(pending + static_cast<size_t>(i) * kRecordBytes + 2)); };
    int32_t m = ChooseGapLength(a, b, frameOf(block - 1), frameOf(block), pw.Prf);
    if (m < 0 || block + m > kMaxRecords) return false;
    // The run moves to m_block, which has room for the gap behind it, and the rest slides to the
    // front. With 200 pending and a run of 64, 136 records move down by 64; the ranges overlap,
    // hence memmove.
    std::memcpy(m_block.get(), pending, static_cast<size_t>(block) * kRecordBytes);
    m_pendingCount -= block;
    std::memmove(pending, pending + static_cast<size_t>(block) * kRecordBytes, static_cast<size_t>(m_pendingCount) * kRecordBytes);
    const uint8_t* lastFrame = m_block.get() + static_cast<size_t>(block - 1) * kRecordBytes + 2;
    // The gap's slots get the counter of the run's last record. For a run of 64 and a gap of 20
    // these are records 64 to 83.
    for (int32_t k = 1; k <= m; ++k)
      std::memcpy(m_block.get() + static_cast<size_t>(block - 1 + k) * kRecordBytes + 2, lastFrame, 4);
    int32_t filled = 0;
    if (m_gapFill.FillGap(m_block.get(), &filled, block, m)) {
      // Several runs can complete in one package; they are joined in m_output so that the
      // algorithm is called once for all of them.
      if (outCount + filled > kMaxRecords) return false;
      std::memcpy(m_output.get() + static_cast<size_t>(outCount) * kRecordBytes, m_block.get(),
                  static_cast<size_t>(filled) * kRecordBytes);
      outCount += filled;
    }
  }
  // No output is no error: the records wait in m_pending for later packages.
  if (outCount > 0) {
    HRealImgCmd::GetInstance().RunTimeLine();
    if (m_algorithm) m_algorithm->Process(m_output.get(), outCount);
  }
  return true;
}

HCwPackProc::HCwPackProc() : HDPackProc(Make(&HImgFactory::CreateCwPreproc)) {}

bool HCwPackProc::ProcessRecords(const uint8_t* payload, int32_t payloadBytes, uint32_t) {
  const int32_t c = HFeImgParam::GetInstance().m_Cw.ReadDotCount;
  if (c <= 0 || c > kMaxRecords || static_cast<int64_t>(c) * 8 > payloadBytes) return false;
  // The payload has 8 bytes per record, which go to offset 8 of a full-size record; the bytes
  // before them stay zero, the counter's place included. Payload bytes 8 to 15 thus land in record
  // 1.
  std::vector<uint8_t> records(static_cast<size_t>(c) * kRecordBytes, 0);
  for (int32_t i = 0; i < c; ++i)
    std::memcpy(records.data() + static_cast<size_t>(i) * kRecordBytes + 8, payload + static_cast<size_t>(i) * 8, 8);
  HRealImgCmd::GetInstance().RunTimeLine();
  if (m_algorithm) m_algorithm->Process(records.data(), c);
  return true;
}
