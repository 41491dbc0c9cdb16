#include "zivudid/application/UltraSys/Para/HRestoreDataSet.h"

#include "zivudid/application/UltraSys/Para/HBDspPara.h"
#include "zivudid/application/UltraSys/Para/HBFocus.h"
#include "zivudid/application/UltraSys/Para/HCDspPara.h"
#include "zivudid/application/UltraSys/Para/HCScanPara.h"
#include "zivudid/application/UltraSys/Para/HDepth.h"
#include "zivudid/application/UltraSys/Para/HParaCtrl.h"
#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/application/UltraSys/Para/HScanModePara.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

namespace {

enum class Kept : uint8_t { Short, Flag, Word, FocusCode };

// What a capture asks (op 9 of the mail to the object) and the default
// query that the snapshot then answers.
struct Row {
  int32_t object, mail, answers;
  Kept kept;
};

// Values no parameter asks as its default: the restore sends them back
// itself (SendKeptValues), in this order, to the object they came from.
constexpr Row kSentBack[] = {
    {HCDispPointRange::kObjectId, HCDispPointRange::kMailId, HCDispPointRange::kMailId, Kept::Word},
    {HCDispLineRange::kObjectId, HCDispLineRange::kMailId, HCDispLineRange::kMailId, Kept::Word},
    {ECG_PARAMS_ID, ECG_MAIL_TRIGGER, ECG_MAIL_TRIGGER, Kept::Short},
    {ECG_PARAMS_ID, ECG_MAIL_TRIGGER_ON, ECG_MAIL_TRIGGER_ON, Kept::Flag},
};

constexpr Row kRows[] = {
    {3604, 24413, 24413, Kept::Short},  // acoustic power
    {3581, 24356, 24356, Kept::Short},  // tissue setting
    {HDepth::kObjectId, HDepth::kMailId, HDepth::kMailId, Kept::Short},
    {HBFocus::kObjectId, HBFocus::kMailId, HBFocus::kPresetFirstZoneMail, Kept::FocusCode},
    {HBFocus::kObjectId, HBFocus::kCountMail, HBFocus::kPresetCountMail, Kept::Short},
    // B frequency, ordinary imaging's and contrast's.
    {3633, 24497, 24497, Kept::Short},
    {3633, 24499, 24499, Kept::Short},
    {3634, 24429, 24429, Kept::Flag},   // harmonics
    {3594, 24368, 24368, Kept::Short},  // B line density
    {3637, 24396, 24396, Kept::Short},  // B steering
    {3579, 24355, 24355, Kept::Short},  // trapezoid view
    {3731, 24531, 24531, Kept::Flag},   // harmonics' high frame rate
    {3715, 24492, 24492, Kept::Word},   // frame interpolation
    {HBTeq::kObjectId, HBTeq::kMailId, HBTeq::kMailId, Kept::Flag},
    // The gain asks its default as the first band's gain.
    {HBGain::kObjectId, HBGain::kMailId, HBGain::kBandGainMail, Kept::Word},
    {HBIP::kObjectId, HBIP::kMailId, HBIP::kMailId, Kept::Short},
    {HBDynamic::kObjectId, HBDynamic::kMailId, HBDynamic::kMailId, Kept::Word},
    {HBImgEnhance::kObjectId, HBImgEnhance::kMailId, HBImgEnhance::kMailId, Kept::Word},
    {HBFrameComp::kObjectId, HBFrameComp::kMailId, HBFrameComp::kMailId, Kept::Word},
    {HBNewMBP::kObjectId, HBNewMBP::kMailId, HBNewMBP::kMailId, Kept::Short},
    {HBCSameWidth::kObjectId, HBCSameWidth::kMailId, HBCSameWidth::kMailId, Kept::Short},
};

int32_t Keep(Kept kept, int32_t v) {
  switch (kept) {
    case Kept::Short: return static_cast<int16_t>(v);
    case Kept::Flag: return v != 0 ? 1 : 0;
    case Kept::Word: return v;
    case Kept::FocusCode: return HRestoreDataSet::FocusCode(v);
  }
  return v;
}

}  // namespace

HRestoreDataSet::HRestoreDataSet(HObject* parent) : HObject(parent, kObjectId) {}

int32_t HRestoreDataSet::FocusCode(int32_t mask) {
  for (int32_t bit = 0; bit <= 8; ++bit)
    if (static_cast<uint32_t>(mask) & (1u << bit)) return bit;
  return 9;
}

void HRestoreDataSet::Capture(Snapshot& into) {
  m_valid = false;
  for (const Row& r : kRows) {
    into.values[r.answers] = Keep(r.kept, static_cast<int32_t>(SendMail(r.object, r.mail, ParaOp::kQuery, 0)));
  }
  SendMail(ColorModeMail::kObject, ColorModeMail::kBlock, ParaOp::kQuery, reinterpret_cast<intptr_t>(into.colourMode.data()));
  for (const Row& r : kSentBack)
    into.sentBack[r.mail] = Keep(r.kept, static_cast<int32_t>(SendMail(r.object, r.mail, ParaOp::kQuery, 0)));
  into.captured = true;
  m_valid = true;
}

void HRestoreDataSet::HandleRestorePhase(bool phase, int32_t mail) {
  m_phase = phase;
  if (phase && mail == ParaCtrlMail::kProbeSwitchRestore) {
    Capture(*m_current);
    m_phase = false;
  } else if (phase && mail == ParaCtrlMail::kExamSwitchRestore) {
    m_temporary = std::make_unique<Snapshot>();
    m_current = m_temporary.get();
    Capture(*m_current);
  } else if (!phase && mail == ParaCtrlMail::kExamSwitchRestore && m_temporary) {
    m_kept = *m_temporary;
    m_temporary.reset();
    m_current = &m_kept;
  }
}

void HRestoreDataSet::OnMail(HMessage& record) {
  switch (record.mailId) {
    case kPhaseMail:
      record.result = m_phase ? 1 : 0;
      return;
    case kEnhancementMail:
      SendMail(kOptimiseKeyId, kEnhancementMail, ParaOp::kSet, m_enhancement);
      return;
    default:
      break;
  }
  auto* found = reinterpret_cast<int32_t*>(record.data);
  if (!found) return;
  // Nothing is answered during a capture, nor before anything was kept: a
  // snapshot never taken would give every parameter 0.
  *found = 0;
  if (!m_valid || !m_kept.captured) return;
  const auto it = m_kept.values.find(record.mailId);
  if (it == m_kept.values.end()) return;
  *found = kFoundKept;
  record.result = it->second;
}

void HRestoreDataSet::SendKeptValues() {
  // Outside a switch, or before anything was kept, there is nothing to
  // bring back: an all-zero record would switch colour and the box off.
  if (!m_phase || !m_kept.captured) return;
  SendMail(ColorModeMail::kObject, ColorModeMail::kBlock, ParaOp::kSet, reinterpret_cast<intptr_t>(m_kept.colourMode.data()));
  const auto send = [this](int32_t object, int32_t mail) {
    const auto it = m_kept.sentBack.find(mail);
    if (it != m_kept.sentBack.end()) SendMail(object, mail, ParaOp::kSet, it->second);
  };
  send(HCDispPointRange::kObjectId, HCDispPointRange::kMailId);
  send(HCDispLineRange::kObjectId, HCDispLineRange::kMailId);
  m_enhancement = static_cast<int16_t>(m_kept.values[HBTeq::kMailId]);
  send(ECG_PARAMS_ID, ECG_MAIL_TRIGGER);
  send(ECG_PARAMS_ID, ECG_MAIL_TRIGGER_ON);
}
