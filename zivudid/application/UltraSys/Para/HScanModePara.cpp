/*
 * Derives two front-end values from the colour mode: the scan-mode code and the set of PW settings
 * in force. Both classes register the colour mode as a dependency and ask it again in Recalculate.
 * HScanModePara passes its code through pair tables, while HPwTVDSwitch stores the live settings
 * in the set it is leaving, flips its value and has Apply send out the other set.
 */
#include "zivudid/application/UltraSys/Para/HScanModePara.h"

#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"

namespace {
// A plain scan mode and its partner while colour flow, or the tissue mode,
// is on.
struct ModePair {
  int32_t plain, partner;
};
constexpr ModePair kColourPairs[] = {{0, 8}, {7, 10}, {17, 18}};
constexpr ModePair kTissuePairs[] = {{1, 19}, {9, 20}};

// Works in both directions and leaves a code outside the table, or one already on the right side,
// as it is. With the colour pairs, 7 becomes 10 when on, 10 becomes 7 when off, and 10 stays 10
// when on.
template <size_t N>
int32_t Partner(const ModePair (&pairs)[N], int32_t code, bool on) {
  for (const ModePair& p : pairs) {
    if (on && code == p.plain) return p.partner;
    if (!on && code == p.partner) return p.plain;
  }
  return code;
}
}  // namespace

HScanModePara::HScanModePara(HObject* parent, int32_t id) : HDataParameter(parent, id) {
  Configure(kMailId, kTargetMailId, 20, 0, 1, false, 0);
  AddDependency(ColorModeMail::kObject);
}

HFeColorModeBlock HScanModePara::ReadColorMode() {
  HFeColorModeBlock block;
  SendMail(ColorModeMail::kObject, ColorModeMail::kBlock, ParaOp::kQuery, reinterpret_cast<intptr_t>(block.words.data()));
  return block;
}

void HScanModePara::OnMail(HMessage& record) {
  if (record.mailId == GetMailId() && ParaOpOf(record) == ParaOp::kSet) {
    SetScanMode(static_cast<int32_t>(record.data));
    record.result = m_value;
    return;
  }
  HDataParameter::OnMail(record);
}

void HScanModePara::SetScanMode(int32_t code) {
  const HFeColorModeBlock block = ReadColorMode();
  // Only a switch that is on moves the code here: what is asked for with
  // colour off stays as asked.
  if (block.ColourOn())
    code = Partner(kColourPairs, code, true);
  else if (block.TissueOn())
    code = Partner(kTissuePairs, code, true);
  SetValue(code);
}

void HScanModePara::Recalculate() {
  const HFeColorModeBlock block = ReadColorMode();
  // The second pass works on what the first one stored. With colour on and tissue off, 7 becomes
  // 10 and the tissue pass leaves 10 alone.
  SetValue(Partner(kColourPairs, m_value, block.ColourOn()));
  SetValue(Partner(kTissuePairs, m_value, block.TissueOn()));
}

void HScanModePara::Apply() { HFeParamFacade::SetScanMode(m_value); }

HPwTVDSwitch::HPwTVDSwitch(HObject* parent, int32_t id) : HBoolParameter(parent, id) {
  Configure(kMailId, kTargetMailId, false);
  AddDependency(ColorModeMail::kObject);
}

// Fills both sets from the presets on the way. A setting without an off mail, such as the last
// one, starts with the same value in both sets.
bool HPwTVDSwitch::GetDefaultValue() {
  for (size_t i = 0; i < kSettings.size(); ++i) {
    bool found = false;
    intptr_t v = QueryPresetValue(kSettings[i].mail, found);
    m_sets[0][i] = found ? static_cast<int32_t>(v) : kSettings[i].fallback;
    if (kSettings[i].offPresetMail == 0) {
      m_sets[1][i] = m_sets[0][i];
      continue;
    }
    v = QueryPresetValue(kSettings[i].offPresetMail, found);
    m_sets[1][i] = found ? static_cast<int32_t>(v) : kSettings[i].fallback;
  }
  return true;
}

void HPwTVDSwitch::KeepPwValues() {
  for (size_t i = 0; i < kSettings.size(); ++i)
    m_sets[CurrentSet()][i] = static_cast<int32_t>(SendMail(kSettings[i].object, kSettings[i].mail, ParaOp::kQuery, 0));
}

void HPwTVDSwitch::Recalculate() {
  // An answer of 0 is what turns the switch on.
  const uint8_t on = SendMail(ColorModeMail::kObject, ColorModeMail::kTvdState, ParaOp::kQuery, 0) == 0 ? 1 : 0;
  if (on == m_value) return;
  // Must come before m_value changes, because m_value picks the set written to; afterwards the
  // live values would overwrite the set about to be sent out.
  KeepPwValues();
  m_value = on;
  Update();
}

void HPwTVDSwitch::Apply() {
  const auto& set = m_sets[CurrentSet()];
  for (size_t i = 0; i < kSettings.size(); ++i) {
    // Off, the HPRF switch is always off.
    const int32_t v = i == kHprf && !m_value ? 0 : set[i];
    SendMail(kSettings[i].object, kSettings[i].mail, ParaOp::kSet, v);
  }
}

void HPwTVDSwitch::OnMail(HMessage& record) {
  if (IsOwnMail(record.mailId)) {
    HBoolParameter::OnMail(record);
    return;
  }
  // A setting changed since the last swap is held by its own parameter alone, so the set in force
  // is refreshed before it answers.
  KeepPwValues();
  for (size_t i = 0; i < kSettings.size(); ++i) {
    if (i == kHprf) break;
    if (record.mailId == kSettings[i].mail) {
      record.result = m_sets[0][i];
      return;
    }
    if (record.mailId == kSettings[i].offPresetMail) {
      record.result = m_sets[1][i];
      return;
    }
  }
  HBoolParameter::OnMail(record);
}
