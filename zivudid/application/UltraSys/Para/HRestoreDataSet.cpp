#include "zivudid/application/UltraSys/Para/HRestoreDataSet.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "zivudid/application/UltraSys/Para/HBDispLineRange.h"
#include "zivudid/application/UltraSys/Para/HBDspPara.h"
#include "zivudid/application/UltraSys/Para/HBFocus.h"
#include "zivudid/application/UltraSys/Para/HCDspPara.h"
#include "zivudid/application/UltraSys/Para/HCScanPara.h"
#include "zivudid/application/UltraSys/Para/HDepth.h"
#include "zivudid/application/UltraSys/Para/HECGScanPara.h"
#include "zivudid/application/UltraSys/Para/HParaCtrl.h"
#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/application/UltraSys/Para/HScanModePara.h"
#include "zivudid/application/UltraSys/Para/HSteerPara.h"
#include "zivudid/application/UltraSys/Para/HTimeLineScanPara.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

// Named, not anonymous: the folder is compiled as one unit.
namespace restore_set {

// FirstLineHigh: the colour box's lines, which answer their first line in
// the high half but are set with it in the low half; kept as they are set.
enum class Kept : uint8_t { Short, Flag, Word, FocusCode, FirstLineHigh };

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
    {HCDispLineRange::kObjectId, HCDispLineRange::kMailId, HCDispLineRange::kMailId, Kept::FirstLineHigh},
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
    {HBIP::kHarmonicObject, HBIP::kHarmonicMail, HBIP::kHarmonicMail, Kept::Flag},
    // The scan range, the row of the probe's line ranges the B lines take.
    {HBDispLineRange::kScanRangeId, HBDispLineRange::kScanRangeMail, HBDispLineRange::kScanRangeMail, Kept::Short},
    {3594, 24368, 24368, Kept::Short},  // B line density
    // The B lines' pan, which the shown lines take back only from here.
    {HBDispLineRange::kObjectId, HBDispLineRange::kOffsetMail, HBDispLineRange::kMailId, Kept::Word},
    {3637, 24396, 24396, Kept::Short},  // B steering
    {3579, 24355, 24355, Kept::Short},  // trapezoid view
    {3731, 24531, 24531, Kept::Flag},   // harmonics' high frame rate
    {3715, 24492, 24492, Kept::Word},   // frame interpolation
    {HBTeq::kObjectId, HBTeq::kMailId, HBTeq::kMailId, Kept::Flag},
    // The gain of each frequency band.
    {HBGain::kObjectId, HBGain::kBandGainMails[0], HBGain::kBandGainMails[0], Kept::Word},
    {HBGain::kObjectId, HBGain::kBandGainMails[1], HBGain::kBandGainMails[1], Kept::Word},
    {HBGain::kObjectId, HBGain::kBandGainMails[2], HBGain::kBandGainMails[2], Kept::Word},
    // The B processing level; its values are kept in the processing sets.
    {HBIP::kObjectId, HBIP::kMailId, HBIP::kMailId, Kept::Short},
    {HBFrameComp::kObjectId, HBFrameComp::kMailId, HBFrameComp::kMailId, Kept::Word},
    {HBNewMBP::kObjectId, HBNewMBP::kMailId, HBNewMBP::kMailId, Kept::Short},
    // Colour, as the colour kind in force holds it.
    {HCSteer::kObjectId, HCSteer::kMailId, HCSteer::kMailId, Kept::Short},
    {HBCSameWidth::kObjectId, HBCSameWidth::kMailId, HBCSameWidth::kMailId, Kept::Short},
    {HCMbp::kObjectId, HCMbp::kMailId, HCMbp::kMailId, Kept::Short},
    {HCProbeFrq::kObjectId, HCProbeFrq::kMailId, HCProbeFrq::kMailId, Kept::Short},
    {HCPackSize::kObjectId, HCPackSize::kMailId, HCPackSize::kMailId, Kept::Short},
    {HCDispDensity::kObjectId, HCDispDensity::kMailId, HCDispDensity::kMailId, Kept::Short},
    {HCGain::kObjectId, HCGain::kMailId, HCGain::kMailId, Kept::Short},
    {HCPriority::kObjectId, HCPriority::kMailId, HCPriority::kMailId, Kept::Short},
    {HCPriorityEncode::kObjectId, HCPriorityEncode::kMailId, HCPriorityEncode::kMailId, Kept::Short},
    {HCFocusPosScale::kObjectId, HCFocusPosScale::kMailId, HCFocusPosScale::kMailId, Kept::Short},
    {HCPowerDynamic::kObjectId, HCPowerDynamic::kMailId, HCPowerDynamic::kMailId, Kept::Short},
    {HCFrameInterp::kObjectId, HCFrameInterp::kMailId, HCFrameInterp::kMailId, Kept::Short},
    // The image-processing set and the flow state in force: their entries
    // of the colour rows keep the live values.
    {HCIP::kObjectId, HCIP::kMailId, HCIP::kMailId, Kept::Short},
    {HCBloodStatus::kObjectId, HCBloodStatus::kMailId, HCBloodStatus::kMailId, Kept::Short},
    {HMDESpeed::kObjectId, HMDESpeed::kMailId, HMDESpeed::kMailId, Kept::Short},
    // Whether the user asked for ECG scanning, which the switch asks as its
    // default under its own mail.
    {HECGScanSwitch::kObjectId, HECGScanSwitch::kRequestedMail, HECGScanSwitch::kMailId, Kept::Flag},
    {ECG_PARAMS_ID, 24393, 24393, Kept::Short},  // ECG trace gain
    // The trigger's delays, mode-3 value and interval.
    {ECG_PARAMS_ID, 24362, 24362, Kept::Short},
    {ECG_PARAMS_ID, 24363, 24363, Kept::Short},
    {ECG_PARAMS_ID, 24563, 24563, Kept::Short},
    {ECG_PARAMS_ID, 24364, 24364, Kept::Short},
};

// Answers that hold only for the harmonics or the colour kind the record
// was kept under (the query's high byte names the kind it asks for), or
// that another mail asks for.
enum class When : uint8_t {
  Always,
  HarmonicsOff,
  HarmonicsOn,
  // The high byte is the colour mode's first word (tissue Doppler).
  TissueMode,
  // The high byte is the colour kind.
  ColourKind,
  // The high byte is a slot the power kinds share ({1, 1, 3, 3} by kind).
  PowerSlot,
};
struct Answer {
  int32_t mail, kept;
  When when;
};
constexpr int32_t kHarmonicIpMail = 24331;
constexpr Answer kAnswers[] = {
    {HBIP::kMailId, HBIP::kMailId, When::HarmonicsOff},
    {kHarmonicIpMail, HBIP::kMailId, When::HarmonicsOn},
    // The processing sets answer the imaging they were kept under.
    {HBIP::kSetsMail[HBIP::kFundamental], HBIP::kSetsMail[HBIP::kFundamental], When::HarmonicsOff},
    {HBIP::kSetsMail[HBIP::kHarmonic], HBIP::kSetsMail[HBIP::kHarmonic], When::HarmonicsOn},
    // The spectrum's steering starts where the colour box's was.
    {HPwSteer::kMailId, HCSteer::kMailId, When::Always},
    {HCProbeFrq::kMailId, HCProbeFrq::kMailId, When::TissueMode},
    {HCDispDensity::kMailId, HCDispDensity::kMailId, When::ColourKind},
    {HCPackSize::kMailId, HCPackSize::kMailId, When::ColourKind},
    {HCGain::kMailId, HCGain::kMailId, When::ColourKind},
    {HCPriority::kMailId, HCPriority::kMailId, When::ColourKind},
    {HCFocusPosScale::kMailId, HCFocusPosScale::kMailId, When::ColourKind},
    {HCIP::kMailId, HCIP::kMailId, When::ColourKind},
    {HCPriorityEncode::kMailId, HCPriorityEncode::kMailId, When::ColourKind},
    {HCBloodStatus::kMailId, HCBloodStatus::kMailId, When::ColourKind},
    {HCFrameInterp::kMailId, HCFrameInterp::kMailId, When::ColourKind},
    {HCPowerDynamic::kMailId, HCPowerDynamic::kMailId, When::PowerSlot},
    {HCIP::kRowsMail, HCIP::kRowsMail, When::ColourKind},
    {HCBloodStatus::kRowsMail, HCBloodStatus::kRowsMail, When::ColourKind},
};
constexpr int32_t kPowerSlotOfKind[] = {1, 1, 3, 3};

// The live B processing values the capture writes into the entry of the
// level in force, by the set's word. Smoothing and noise resistance have no
// parameter here (their objects answer 0); the set's preset word is kept.
struct SetSource {
  int32_t object, mail;
  HBIP::SetWord word;
};
constexpr SetSource kSetValues[] = {
    {HBDynamic::kObjectId, HBDynamic::kMailId, HBIP::kSetDynamic},
    {HBImgEnhance::kObjectId, HBImgEnhance::kMailId, HBIP::kSetEnhance},
    {3567, 24345, HBIP::kSetSmooth},
    {HBFrameCorre::kObjectId, HBFrameCorre::kMailId, HBIP::kSetCorre},
    {3584, 24351, HBIP::kSetNoise},
};
// A mail the table does not name is answered by its own kept value.
Answer AnswerOf(int32_t mail) {
  for (const Answer& a : kAnswers)
    if (a.mail == mail) return a;
  return {mail, mail, When::Always};
}

int32_t Keep(Kept kept, int32_t v) {
  switch (kept) {
    case Kept::Short: return static_cast<int16_t>(v);
    case Kept::Flag: return v != 0 ? 1 : 0;
    case Kept::Word: return v;
    case Kept::FocusCode: return HRestoreDataSet::FocusCode(v);
    case Kept::FirstLineHigh:
      return static_cast<int32_t>((static_cast<uint32_t>(v) & 0xFFFF) << 16 | (static_cast<uint32_t>(v) >> 16 & 0xFFFF));
  }
  return v;
}

}  // namespace restore_set

HRestoreDataSet::HRestoreDataSet(HObject* parent) : HObject(parent, kObjectId) {}

int32_t HRestoreDataSet::FocusCode(int32_t mask) {
  for (int32_t bit = 0; bit <= 8; ++bit)
    if (static_cast<uint32_t>(mask) & (1u << bit)) return bit;
  return 9;
}

template <size_t N>
void HRestoreDataSet::CaptureColourRow(std::array<int16_t, N>& row, int32_t rowsMail, int32_t kind, int32_t entry,
                                       std::array<int32_t, 2> objects, std::array<int32_t, 2> mails) {
  // Asked while the capture runs, the preset proxy's answer is the preset's.
  int32_t found = 0;
  const intptr_t preset = SendMailPackParam(IMG_PRESET_PROXY_ID, rowsMail, static_cast<uint32_t>(kind),
                                            ParaOp::kDefaultQuery, reinterpret_cast<intptr_t>(&found));
  row = {};
  if (found != 0 && preset != 0) std::memcpy(row.data(), reinterpret_cast<const void*>(preset), sizeof row);
  // An entry the row does not hold keeps the preset's row as it stands.
  if (entry < 1 || static_cast<size_t>(entry) > N / 2) return;
  for (size_t i = 0; i < 2; ++i)
    row[2 * static_cast<size_t>(entry - 1) + i] =
        static_cast<int16_t>(SendMail(objects[i], mails[i], ParaOp::kQuery, 0));
}

void HRestoreDataSet::CaptureBSets(Snapshot& into) {
  // The preset's sets of the imaging in force, asked while the capture runs.
  const bool harmonic = into.values[HBIP::kHarmonicMail] != 0;
  int32_t found = 0;
  const intptr_t preset = SendMailPackParam(IMG_PRESET_PROXY_ID, HBIP::kSetsMail[harmonic ? HBIP::kHarmonic : HBIP::kFundamental],
                                            0, ParaOp::kDefaultQuery, reinterpret_cast<intptr_t>(&found));
  into.bSets = {};
  if (found != 0 && preset != 0) std::memcpy(into.bSets.data(), reinterpret_cast<const void*>(preset), sizeof into.bSets);
  const int32_t entry = HBIP::SetEntryOf(into.values[HBIP::kMailId]);
  if (entry < 0) return;
  for (const restore_set::SetSource& v : restore_set::kSetValues)
    into.bSets[static_cast<size_t>(entry * HBIP::kSetWords + v.word)] =
        static_cast<int32_t>(SendMail(v.object, v.mail, ParaOp::kQuery, 0));
}

void HRestoreDataSet::Capture(Snapshot& into) {
  using namespace restore_set;
  m_valid = false;
  for (const Row& r : kRows) {
    into.values[r.answers] = Keep(r.kept, static_cast<int32_t>(SendMail(r.object, r.mail, ParaOp::kQuery, 0)));
  }
  CaptureBSets(into);
  SendMail(HScanZoom::kObjectId, HScanZoom::kMailId, ParaOp::kValueList, reinterpret_cast<intptr_t>(&into.scanZoom));
  SendMail(ColorModeMail::kObject, ColorModeMail::kBlock, ParaOp::kQuery, reinterpret_cast<intptr_t>(into.colourMode.data()));
  // The colour rows of the kind in force (velocity while colour is off).
  const int32_t kind = std::max(into.colourMode[1] - 1, 0);
  CaptureColourRow(into.colourSets, HCIP::kRowsMail, kind, into.values[HCIP::kMailId],
                   {HCSmooth::kObjectId, HCFrameCorr::kObjectId}, {HCSmooth::kMailId, HCFrameCorr::kMailId});
  CaptureColourRow(into.flowStates, HCBloodStatus::kRowsMail, kind, into.values[HCBloodStatus::kMailId],
                   {HCScale::kObjectId, HCWallFilter::kObjectId}, {HCScale::kMailId, HCWallFilter::kMailId});
  for (const Row& r : kSentBack)
    into.sentBack[r.mail] = Keep(r.kept, static_cast<int32_t>(SendMail(r.object, r.mail, ParaOp::kQuery, 0)));
  into.captured = true;
  m_valid = true;
}

bool HRestoreDataSet::Holds(uint8_t when, uint32_t highByte) const {
  using restore_set::When;
  const auto harmonics = m_kept.values.find(HBIP::kHarmonicMail);
  const bool harmonicsOn = harmonics != m_kept.values.end() && harmonics->second != 0;
  // No colour kind (colour off) answers no colour query.
  const int32_t kind = m_kept.colourMode[1] - 1;
  switch (static_cast<When>(when)) {
    case When::Always: return true;
    case When::HarmonicsOff: return !harmonicsOn;
    case When::HarmonicsOn: return harmonicsOn;
    case When::TissueMode: return static_cast<int32_t>(highByte) == m_kept.colourMode[0];
    case When::ColourKind: return static_cast<int32_t>(highByte) == kind;
    case When::PowerSlot:
      return highByte < std::size(restore_set::kPowerSlotOfKind) && restore_set::kPowerSlotOfKind[highByte] == kind;
  }
  return false;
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
  const restore_set::Answer answer = restore_set::AnswerOf(record.mailId);
  if (!Holds(static_cast<uint8_t>(answer.when), static_cast<uint32_t>(record.param >> 8 & 0xFF))) return;
  // The sets are answered as the preset answers them, by address.
  const void* sets = nullptr;
  if (record.mailId == HCIP::kRowsMail) sets = m_kept.colourSets.data();
  if (record.mailId == HCBloodStatus::kRowsMail) sets = m_kept.flowStates.data();
  if (record.mailId == HBIP::kSetsMail[HBIP::kFundamental] || record.mailId == HBIP::kSetsMail[HBIP::kHarmonic])
    sets = m_kept.bSets.data();
  if (sets) {
    *found = kFoundKept;
    record.result = reinterpret_cast<intptr_t>(sets);
    return;
  }
  const auto it = m_kept.values.find(answer.kept);
  if (it == m_kept.values.end()) return;
  *found = kFoundKept;
  record.result = it->second;
}

void HRestoreDataSet::SendKeptValues() {
  // Outside a switch, or before anything was kept, there is nothing to
  // bring back: an all-zero record would switch colour and the box off.
  if (!m_phase || !m_kept.captured) return;
  SendMail(ColorModeMail::kObject, ColorModeMail::kBlock, ParaOp::kSet, reinterpret_cast<intptr_t>(m_kept.colourMode.data()));
  SendMail(HScanZoom::kObjectId, HScanZoom::kStateMail, 0, reinterpret_cast<intptr_t>(&m_kept.scanZoom));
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
