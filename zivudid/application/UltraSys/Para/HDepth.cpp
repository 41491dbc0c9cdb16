/*
 * Turns a depth level into its front-end setting, its depth from the probe's table and a
 * percentage for the soft-key bar. UpdateRange loads table and limits first, then picks and
 * applies a level, so it has to run before depths are asked for. Knob steps arrive as broadcasts
 * and go on to the panel, and each one restarts the idle time after which the encoder is given
 * back.
 */
#include "zivudid/application/UltraSys/Para/HDepth.h"

#include <cstring>

#include "pal/HMonotonicClock.h"
#include "src/kernel/HResManager.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/application/UltraSys/SysCtrl/HDscCoefTable.h"
#include "src/kernel/HInputMails.h"
#include "zivudid/framework/arch/HLogicalPanel.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "src/kernel/HUiObjectIds.h"

namespace {
constexpr uint16_t kEncoderQuery = 0xFFFF;
constexpr int32_t kAnyTickSender = -20;
}  // namespace

HDepth::HDepth(HObject* parent, int32_t id)
    : HDataParameter(parent, id), m_encoder(std::make_unique<HMultiEncoderResApplicant>(this, 11)) {
  Configure(kMailId, kTargetMailId, 29, 0, 1, false, 0);
}

HDepth::~HDepth() = default;

uint32_t HDepth::Now() { return static_cast<uint32_t>(HOperationSystem::GetMonotonicClock().NowMs()); }

float HDepth::CurrentDepth() const { return m_value >= 0 && m_value < kLevels ? m_depths[static_cast<size_t>(m_value)] : 0.0f; }

void HDepth::OnMail(HMessage& record) {
  const uint8_t op = ParaOpOf(record);
  // The float goes out twice: through the pointer in data if there is one, and as its raw bits in
  // the result, so a caller must not read the result as a number.
  if (record.mailId == GetMailId() && op == ParaOp::kQueryAlt) {
    const float depth = CurrentDepth();
    if (auto* out = reinterpret_cast<float*>(record.data)) *out = depth;
    int32_t bits = 0;
    std::memcpy(&bits, &depth, sizeof bits);
    record.result = bits;
    return;
  }
  if (record.mailId == DepthMail::kDepthTable && op == ParaOp::kQuery) {
    record.result = reinterpret_cast<intptr_t>(m_depths.data());
    return;
  }
  if (record.mailId == RES_MAIL_APPLY) {
    TakeOrGiveEncoder();
    return;
  }
  if (record.mailId == LOOP_MAIL_IDLE_TICKS) {
    // Unsigned difference: right across the wrap of the tick count.
    if (m_claimed && Now() - m_lastActivity > kEncoderIdleMs) GiveEncoderBack();
    return;
  }
  HDataParameter::OnMail(record);
  // The value may have moved in the base class, so the limit state is brought up to date after
  // every mail that gets here.
  UpdateLimitState();
}

void HDepth::OnBroadcast(HMessage& record) {
  if (record.mailId != INPUT_MAIL_KNOB_STEP) {
    HDataParameter::OnBroadcast(record);
    return;
  }
  m_lastActivity = Now();
  const uint8_t op = ParaOpOf(record);
  if (op == ParaOp::kStepUpBy || op == ParaOp::kStepDownBy)
    SendMail(PANEL_OBJECT_ID, op == ParaOp::kStepUpBy ? PANEL_MAIL_DEPTH_UP : PANEL_MAIL_DEPTH_DOWN,
             record.param, record.data);
}

// Takes the encoder when the query answers 0, and gives it back on a further apply mail when it
// answers 2 and the claim is held. The idle subscription lasts exactly as long as the claim.
void HDepth::TakeOrGiveEncoder() {
  if (m_encoder->Query(kEncoderQuery) == 0) {
    m_encoder->Apply(0, 2, nullptr, nullptr);
    SubscribeMail(LOOP_MAIL_IDLE_TICKS, kAnyTickSender);
    m_claimed = 1;
    m_lastActivity = Now();
  } else if (m_claimed && m_encoder->Query(kEncoderQuery) == 2) {
    GiveEncoderBack();
  }
}

void HDepth::GiveEncoderBack() {
  m_encoder->Release(kEncoderQuery);
  UnsubscribeMail(LOOP_MAIL_IDLE_TICKS, kAnyTickSender);
  m_claimed = 0;
}

// The scan-conversion table builder skips its stop checks once a depth
// change has ended on a limit, until it has built once.
void HDepth::UpdateLimitState() {
  if (m_value > m_minimum && m_value < m_maximum)
    HDscCoefTable::SetBuildState(0);
  else if (HDscCoefTable::GetBuildState() != 2)
    HDscCoefTable::SetBuildState(1);
}

void HDepth::UpdateRange() {
  HFeParamFacade::GetDepthTable(m_depths.data());
  HFeParamFacade::GetDepthLevelRange(m_minimum, m_maximum);
  int32_t v = GetDefaultValue();
  Clamp(v);
  m_value = v;
  Update();
}

int32_t HDepth::GetDefaultValue() { return PresetDefaultOr(GetFeParaInfo().DisplayH_Level); }

void HDepth::Apply() {
  // A probe with one depth level has no percentage to show: 0.
  const int32_t span = m_maximum - m_minimum;
  // Integer division drops the fraction: level 10 with limits 0 and 29 gives 1000 / 29 = 34.
  const int32_t percent = span != 0 ? static_cast<int32_t>(static_cast<int64_t>(m_value) * 100 / span) : 0;
  SendMail(SOFTKEY_BAR_ID, kMailId, 0, percent);
  HFeParamFacade::SetDepth(m_value);
}

void HDepth::BuildValueList(HMessage& record) {
  AnswerIntValueList(record, m_maximum, m_minimum, 1);
  auto* list = reinterpret_cast<HParamValueList*>(record.result);
  if (!list) return;
  auto depths = std::make_unique<std::vector<float>>();
  for (int32_t level : *list->entries)
    depths->push_back(level >= 0 && level < kLevels ? m_depths[static_cast<size_t>(level)] : 0.0f);
  list->values = std::move(depths);
  list->apart = 1;
}
