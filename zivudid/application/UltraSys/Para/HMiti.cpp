#include "zivudid/application/UltraSys/Para/HMiti.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "zivudid/application/UltraSys/Para/HScanModePara.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"

char* FormatFixed(double x, int decimals, int size, char* buffer) {
  if (!buffer || size <= 0) return nullptr;
  decimals = std::clamp(decimals, 0, 10);
  const double e = std::pow(10.0, decimals);
  std::string text;
  if (x < 0) text += '-';
  const double a = std::fabs(x);
  const double whole = std::floor(a + 0.5 / e);
  char digits[64];
  std::snprintf(digits, sizeof digits, "%.0f", whole);
  text += digits;
  if (decimals > 0) {
    // The fraction may round up to a whole e when the integer part already
    // took the half: it is then shown as zeros, never as a carry.
    double fraction = std::floor((a - whole) * e + 0.5);
    if (fraction < 0 || fraction >= e) fraction = 0;
    std::snprintf(digits, sizeof digits, "%0*.0f", decimals, fraction);
    text += '.';
    text += digits;
  }
  const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return buffer;
}

namespace {
// Lifted by just under one step and cut to the given decimals (one or two),
// as the index text shows values: 1.26 reads 1.3, 1.2 stays 1.2.
double CutTo(double v, int decimals) {
  const double e = decimals == 1 ? 10.0 : 100.0;
  const double lift = decimals == 1 ? 0.099 : 0.009;
  return std::trunc((v + lift) * e) / e;
}

void AppendPart(std::string& text, const char* label, double value, int decimals) {
  char buffer[30];
  if (!FormatFixed(CutTo(value, decimals), decimals, sizeof buffer, buffer)) return;
  text += label;
  text += buffer;
  text += ' ';
}

float IndexAt(const HMitiRecord& r, int i) {
  float v;
  std::memcpy(&v, &r.values[i], sizeof v);
  return v;
}
}  // namespace

void BuildIndexText(HMitiRecord& record, bool oneDecimalMi, bool showTic, bool showTis, bool showTib) {
  const float mi = IndexAt(record, 0), tis = IndexAt(record, 1), tib = IndexAt(record, 2), tic = IndexAt(record, 3);
  std::string text;
  if (oneDecimalMi) {
    if (mi >= 0) AppendPart(text, "MI ", mi, 1);
  } else {
    AppendPart(text, "MI ", mi, 2);
  }
  if (showTic && tic >= 0) AppendPart(text, "TIC ", tic, 1);
  if (showTis && tis >= 0) AppendPart(text, "TIS ", tis, 1);
  if (showTib && tib >= 0) AppendPart(text, "TIB ", tib, 1);
  std::memset(record.text, 0, sizeof record.text);
  std::memcpy(record.text, text.data(), std::min(text.size(), sizeof record.text - 1));
}

HMiti::HMiti(HObject* parent) : HParameter(parent, kObjectId) { SetMailIds(kMailId, kChangeId); }

void HMiti::OnMail(HMessage& record) {
  if (record.mailId != kMailId) return;
  switch (ParaOpOf(record)) {
    case ParaOp::kSet: {
      if (!record.data) return;
      const auto* source = reinterpret_cast<const FeAcousticOutput*>(record.data);
      const float indices[4] = {source->mi, source->tis, source->tib, source->tic};
      std::memcpy(m_record.values, indices, sizeof m_record.values);
      m_sourceWord = source->last;
      Update();
      return;
    }
    case ParaOp::kQuery:
      record.result = reinterpret_cast<intptr_t>(&m_record);
      return;
    default:
      HParameter::OnMail(record);
  }
}

void HMiti::ResetToDefault() {
  m_record = HMitiRecord{};
  m_sourceWord = 0;
}

void HMiti::SendValue() {
  // Each thermal index is shown unless the preset says it is not.
  auto shown = [this](int32_t mailId) {
    bool found = false;
    const intptr_t answer = QueryPresetValue(mailId, found);
    return !found || answer != 0;
  };
  const bool tic = shown(31149), tis = shown(31150), tib = shown(31148);
  // Contrast imaging (scan mode 16) shows MI to two decimals.
  constexpr int32_t kContrastMode = 16;
  const bool contrast = SendMail(HScanModePara::kObjectId, HScanModePara::kMailId, ParaOp::kQuery, 0) == kContrastMode;
  BuildIndexText(m_record, !contrast, tic, tis, tib);
  PublishMail(kChangeId, 0, reinterpret_cast<intptr_t>(&m_record));
}
