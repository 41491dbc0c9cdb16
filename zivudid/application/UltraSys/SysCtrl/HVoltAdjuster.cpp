#include "zivudid/application/UltraSys/SysCtrl/HVoltAdjuster.h"

#include <algorithm>
#include <locale>
#include <sstream>
#include <utility>

#include "src/kernel/HResManager.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/application/UltraSys/probedata/HPodAccess.h"
#include "zivudid/application/periapp/BatMonitor/HKT30MonitorCtr.h"

namespace {

constexpr float kLimitVolts = 90.0f;
constexpr int32_t kNoName = 7;
constexpr int32_t kCwScanMode = 4;
constexpr int32_t kCwPairRow = 4;
constexpr int32_t kTopLevel = 15;
constexpr float kBoardLeastSideVolts = 5.0f;
const char* const kNames[] = {"B", "M", "C", "CM", "PW", "CW", "", "NULL"};

HVoltAdjuster::Board& BoardSink() {
  static HVoltAdjuster::Board board;
  return board;
}

// The board takes millivolts; what it is given is whole.
int32_t Millivolts(float volts) { return static_cast<int32_t>(volts * 1000.0f); }

const char* NameOf(int32_t index) { return index >= 0 && index < 8 ? kNames[index] : ""; }

}  // namespace

HVoltDisplay& HVoltDisplay::GetInstance() {
  static HVoltDisplay display;
  return display;
}

std::string HVoltDisplay::Text(const HVoltRecord& r) {
  std::ostringstream s;
  s.imbue(std::locale::classic());
  for (int32_t i = 0; i < 4; ++i) s << "v" << i + 1 << "=" << NameOf(r.names[i]) << r.volts[i] << ",";
  s << "prf:B" << r.bPrf * 1000 << ",C" << r.cPrf * 1000 << ",D" << r.dPrf * 1000;
  return s.str();
}

void HVoltDisplay::Refresh(const HVoltRecord& record) {
  if (!displayOn) {
    // Only what was shown here is let go: the bar keeps other owners' texts.
    if (m_shown.empty()) return;
    m_shown.clear();
    m_sender.SendMail(HELP_BAR_MANAGER_ID, RES_MAIL_RELEASE, 0, 0);
    return;
  }
  // The bar may keep the pointer: the text lives here until the next one.
  m_shown = Text(record);
  m_sender.SendMail(HELP_BAR_MANAGER_ID, RES_MAIL_APPLY, 1, reinterpret_cast<intptr_t>(m_shown.c_str()));
}

HVoltAdjuster& HVoltAdjuster::GetInstance() {
  static HVoltAdjuster adjuster;
  return adjuster;
}

void HVoltAdjuster::SetBoard(Board board) { BoardSink() = std::move(board); }

bool HVoltAdjuster::Send(const HPhvCommand& c) {
  if (BoardSink()) return BoardSink()(c);
  return HKT30MonitorCtr::Exists() && HKT30MonitorCtr::Instance().SetPhvVolt(c.volts, c.limits, c.flags);
}

HVoltAdjuster::Pairs HVoltAdjuster::PairsOf(const FeParaInfo& p) {
  Pairs pairs;
  const int32_t dRow = p.CurScanMode == kCwScanMode ? kCwPairRow : p.PW_Freq + 2;
  std::copy_n(PodGetBTxVoltage(p.SysDepth_Level, p.B_Freq, 0), 2, pairs.b);
  std::copy_n(PodGetCDTxVoltage(p.C_Freq, p.CFocusNo), 2, pairs.c);
  std::copy_n(PodGetCDTxVoltage(dRow, p.PW_FocusNo), 2, pairs.d);
  return pairs;
}

void HVoltAdjuster::Compute(int32_t scanMode, int32_t powerLevel, const Pairs& q) {
  HVoltRecord& r = m_record;
  r = HVoltRecord{};
  std::fill_n(r.limits, 4, kLimitVolts);
  std::fill_n(r.names, 4, kNoName);
  float raw1 = 0, raw2 = 0;
  switch (scanMode) {
    case 0: case 1: case 9: case 14: case 15: case 17:
      raw1 = q.b[1], raw2 = q.b[0];
      break;
    case 4: case 5:
      raw1 = q.d[1], raw2 = q.d[0];
      break;
    case 7:
      raw1 = std::min(q.b[1], q.d[1]), raw2 = q.b[0];
      break;
    case 8: case 18: case 19: case 20:
      raw1 = q.b[1], raw2 = std::min(q.b[0], q.c[0]);
      break;
    case 10:
      raw1 = std::min(q.b[1], q.d[1]), raw2 = std::min(q.b[0], q.c[0]);
      break;
    default:
      break;
  }
  r.raw[0] = raw1;
  r.raw[1] = raw2;
  const auto level = static_cast<float>(powerLevel);
  for (int32_t i = 0; i < 2; ++i) {
    // The pair is what the probe may be driven with: the ramp from 20 V
    // would put a low limit's rail above it at low power.
    const float v = (r.raw[i] - 20.0f) * level / static_cast<float>(kTopLevel) + 20.0f;
    r.volts[i] = std::clamp(v, 0.0f, r.raw[i]);
  }
}

void HVoltAdjuster::Compute(const FeParaInfo& info) { Compute(info.CurScanMode, info.ApowerLevel, PairsOf(info)); }

bool HVoltAdjuster::Apply() {
  HVoltDisplay& display = HVoltDisplay::GetInstance();
  if (!display.sendOn) return false;
  HPhvCommand c;
  for (int32_t i = 0; i < 2; ++i) {
    c.volts[i] = Millivolts(m_record.volts[i]);
    // The board takes no limit above its top.
    c.limits[i] = Millivolts(std::min(m_record.limits[i], kBoardTopVolts));
  }
  // Rails 3 and 4 carry nothing; their limits stand at the board's top,
  // as a group whose first limit is set is refused with any limit of 0.
  c.limits[2] = c.limits[3] = Millivolts(kBoardTopVolts);
  // A rail 1 that is driven switches the set group on, and the board then
  // refuses the whole command unless rails 3 and 4 stand at its least; they
  // carry nothing else.
  if (c.volts[0] != 0) c.volts[2] = c.volts[3] = Millivolts(kBoardLeastSideVolts);
  c.flags[0] = c.flags[1] = c.flags[2] = 1;
  const bool sent = Send(c);
  display.Refresh(m_record);
  return sent;
}

void HVoltAdjuster::SetVolts(const float in[4], bool cw, float out[4]) {
  HVoltRecord copy = m_record;
  HPhvCommand c;
  for (int32_t i = 0; i < 4; ++i) {
    const float low = cw ? 2.0f : (i < 2 ? 13.0f : 5.0f), high = cw ? 5.0f : kBoardTopVolts;
    float limit = i < 2 ? copy.raw[i] : 0.0f;
    if (in[i] >= low && in[i] <= high) {
      copy.volts[i] = in[i];
      limit = high;
    }
    c.volts[i] = Millivolts(copy.volts[i]);
    c.limits[i] = Millivolts(limit);
    out[i] = copy.volts[i];
  }
  c.flags[0] = cw ? 0 : 1;
  Send(c);
  HVoltDisplay::GetInstance().Refresh(copy);
}

void HVoltAdjuster::SetDebugDisplay(bool on) {
  HVoltDisplay::GetInstance().displayOn = on;
  HVoltDisplay::GetInstance().Refresh(m_record);
}
