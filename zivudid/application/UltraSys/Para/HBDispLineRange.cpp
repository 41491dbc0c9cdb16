/*
 * Picks the span of B lines from a table by scan range and density, shifts it by the pan offset
 * and hands whole lines to the front end. While the width is shared with colour, Recalculate takes
 * the colour box's lines instead, converted to the B density. Pan moves the current span directly
 * and adds the step to the offset, which the next Recalculate applies again.
 */
#include "zivudid/application/UltraSys/Para/HBDispLineRange.h"

#include <algorithm>
#include <cmath>

#include "zivudid/application/UltraSys/Para/HCDspPara.h"
#include "zivudid/application/UltraSys/Para/HCScanPara.h"
#include "zivudid/application/UltraSys/Para/HRestoreDataSet.h"
#include "zivudid/application/UltraSys/Para/HScanModePara.h"

// Named, not anonymous: the folder is compiled as one unit.
namespace shown_lines {
constexpr int32_t kDensity = FeNotice::kBDispDensity, kDensityMail = FeNotice::kBDispDensityMail;
constexpr int32_t kScanRange = HBDispLineRange::kScanRangeId, kScanRangeMail = HBDispLineRange::kScanRangeMail;
constexpr int32_t kColourDensity = HCDispDensity::kObjectId, kColourDensityMail = HCDispDensity::kMailId;
constexpr int32_t kWidestScanRange = 3;
int32_t Low(uint32_t packed) { return static_cast<int32_t>(packed & 0xFFFF); }
int32_t High(uint32_t packed) { return static_cast<int32_t>(packed >> 16 & 0xFFFF); }
// The scan modes in which a B/C shared width stops the pan: B with colour,
// power or their tissue kinds.
bool ColourWithB(int32_t code) { return code == 2 || code == 8 || code == 10 || code == 18; }
}  // namespace shown_lines

HBDispLineRange::HBDispLineRange(HObject* parent) : HDataParameter(parent, kObjectId) {
  // Published under 1913, which the images take the lines by.
  Configure(kMailId, 1913, 0x7FFFFFFF, 0, 1, false, 0);
  AddDependency(shown_lines::kDensity);
  AddDependency(shown_lines::kScanRange);
  AddDependency(HBCSameWidth::kObjectId);
}

int32_t HBDispLineRange::Pack(float first, float last) {
  return static_cast<int32_t>(PackSixteenthsPair(first, last));
}

bool HBDispLineRange::SameWidth() {
  HObject asker;
  return asker.SendMail(HBCSameWidth::kObjectId, HBCSameWidth::kInForceMail, ParaOp::kQuery, 0) != 0;
}

uint32_t HBDispLineRange::Entry(int32_t scanRange, int32_t density) const {
  // Four densities to a scan range: range 2 with density 1 gives entry 9. Arguments out of range
  // take the nearest entry, so the index stays within 0 to 15.
  const int32_t i = std::clamp(scanRange, 0, 3) * 4 + std::clamp(density, 0, 3);
  return m_table[static_cast<size_t>(i)];
}

void HBDispLineRange::OnMail(HMessage& record) {
  using shown_lines::High;
  using shown_lines::Low;
  switch (record.mailId) {
    case kTakeOverMail:
      if (SameWidth()) TakeOverColourLines();
      record.result = 0;
      return;
    case kWidestMail:
      record.result = static_cast<intptr_t>(Widest(static_cast<int32_t>(record.data)));
      return;
    case kOffsetMail:
      OnOffsetMail(record);
      return;
    default:
      HDataParameter::OnMail(record);
  }
}

void HBDispLineRange::OnOffsetMail(HMessage& record) {
  const uint8_t op = ParaOpOf(record);
  if (op == ParaOp::kStepUp || op == ParaOp::kStepDown) {
    Pan(op == ParaOp::kStepUp ? 1 : -1);
  } else if (op == ParaOp::kSet) {
    m_offset = static_cast<float>(static_cast<int32_t>(record.data));
    NoteNarrowed();
    Recalculate();
  } else if (op == ParaOp::kQuery) {
    record.result = static_cast<intptr_t>(static_cast<int32_t>(m_offset));
  }
}

void HBDispLineRange::ResetToDefault() {
  HFeParamFacade::GetBLineRangeTable(m_table.data());
  // Only a restore brings a pan back; a preset starts at the middle.
  int32_t flag = 0;
  const intptr_t offset = QueryPresetFlagged(kMailId, flag);
  m_offset = flag == HRestoreDataSet::kFoundKept ? static_cast<float>(offset) : 0.0f;
  const intptr_t density = QueryPresetFlagged(shown_lines::kDensityMail, flag);
  // Recalculate moves this into m_previousDensity, so a restored offset is scaled from the
  // restored density to the one now in force.
  if (flag == HRestoreDataSet::kFoundKept) m_density = static_cast<int32_t>(density);
  m_direction = 0;
  m_value = -1;
  m_narrowed = true;
  Recalculate();
}

void HBDispLineRange::Recalculate() {
  using shown_lines::High;
  using shown_lines::Low;
  // Saved before the query below overwrites it: converting shared lines and scaling the offset
  // both need the old and the new density.
  m_previousDensity = m_density;
  m_density = static_cast<int32_t>(SendMail(shown_lines::kDensity, shown_lines::kDensityMail, ParaOp::kQuery, 0));
  m_scanRange = static_cast<int32_t>(SendMail(shown_lines::kScanRange, shown_lines::kScanRangeMail, ParaOp::kQuery, 0));
  if (SameWidth()) {
    // Converted first because the takeover may return without lines, and the value kept would then
    // still count lines of the old density.
    if (m_density != m_previousDensity)
      m_value = static_cast<int32_t>(
          HFeParamFacade::ConvertLines(static_cast<uint32_t>(m_value), m_previousDensity, m_density));
    TakeOverColourLines();
    return;
  }
  const uint32_t entry = Entry(m_scanRange, m_density);
  int32_t first = Low(entry), last = High(entry);
  if (std::fabs(m_offset) > 0.000001f && HFeParamFacade::GetProbeType() != 0 &&
      m_scanRange != shown_lines::kWidestScanRange) {
    // The same pan at the new density: as many lines as the width scaled.
    const uint32_t before = Entry(m_scanRange, m_previousDensity);
    const int32_t widthBefore = High(before) - Low(before), width = last - first;
    // An offset of 10 on a span 64 wide becomes 20 where the span is 128 wide. The member keeps
    // the fraction; only the shift is cut to whole lines.
    if (widthBefore > 0) m_offset = m_offset * static_cast<float>(width) / static_cast<float>(widthBefore);
    const auto shift = static_cast<int32_t>(m_offset);
    first += shift;
    last += shift;
    const uint32_t widest = Widest(m_density);
    // The span is pushed back whole, so its width stays: with a widest range starting at 0, lines
    // -5 to 58 become 0 to 63. The far end must move first, as it uses the near end's old value.
    if (first < Low(widest)) last += Low(widest) - first, first = Low(widest);
    if (last > High(widest)) first -= last - High(widest), last = High(widest);
  }
  ChangeTo(Pack(static_cast<float>(first), static_cast<float>(last)));
}

void HBDispLineRange::TakeOverColourLines() {
  using shown_lines::High;
  using shown_lines::Low;
  if (m_takingOver) return;
  // The colour box's lines answer the first line in the high half.
  const auto asked = static_cast<uint32_t>(SendMail(HCDispLineRange::kObjectId, HCDispLineRange::kMailId,
                                                    ParaOp::kQuery, 0));
  // Swaps the halves into this class's order: first 16 and last 800 arrive as 0x00100320 and
  // become 0x03200010.
  const auto lines = static_cast<uint32_t>(Low(asked)) << 16 | static_cast<uint32_t>(High(asked));
  // A box not yet placed holds no line: the B lines stay as they are.
  if (High(lines) <= Low(lines)) return;
  const auto colourDensity = static_cast<int32_t>(
      SendMail(shown_lines::kColourDensity, shown_lines::kColourDensityMail, ParaOp::kQuery, 0));
  m_takingOver = true;
  ChangeTo(static_cast<int32_t>(HFeParamFacade::ConvertLines(lines, colourDensity, m_density)));
  m_takingOver = false;
}

void HBDispLineRange::NoteNarrowed() {
  const uint32_t widest = Widest(m_density);
  // Turns false as soon as either end reaches the widest range. Pan then stops adding to the
  // offset, which would otherwise grow while the lines stand still.
  m_narrowed = std::floor(FirstLine()) > static_cast<float>(shown_lines::Low(widest)) &&
               std::ceil(LastLine()) < static_cast<float>(shown_lines::High(widest));
}

void HBDispLineRange::Pan(int32_t direction) {
  using shown_lines::High;
  using shown_lines::Low;
  if (m_scanRange == static_cast<int32_t>(SendMail(shown_lines::kScanRange, shown_lines::kScanRangeMail,
                                                   ParaOp::kMaximum, 0)))
    return;
  if (SameWidth() && shown_lines::ColourWithB(static_cast<int32_t>(
                         SendMail(HScanModePara::kObjectId, HScanModePara::kMailId, ParaOp::kQuery, 0))))
    return;
  const int32_t d = m_density == 0 ? 1 : m_density;
  // The step grows with density and with a narrower scan range: at density 2 it is 10, 6 or 2
  // lines for ranges 0, 1 and 2. Density 0 counts as 1.
  int32_t v = m_scanRange == 0 ? d * 5 : m_scanRange == 1 ? d * 3 : m_scanRange == 2 ? d : 0;
  // A turn lets the offset move again although an end still touches the limit, so it follows the
  // lines back from the edge.
  if (m_direction != 0 && direction != m_direction) m_narrowed = true;
  m_direction = direction;
  v *= direction;
  if (m_narrowed) m_offset += static_cast<float>(v);
  const int32_t first = FloorToInt(FirstLine()), last = CeilToInt(LastLine());
  const uint32_t widest = Widest(m_density);
  const int32_t w1 = Low(widest), w2 = High(widest);
  int32_t a = first + v, z = last + v;
  if (a < w1) a = w1, z = last + w1 - first;
  if (z > w2) a -= z - w2, z = w2;
  const int32_t before = m_value;
  m_value = Pack(static_cast<float>(a), static_cast<float>(z));
  NoteNarrowed();
  if (m_value != before) Update();
}

void HBDispLineRange::Apply() {
  // Rounded outward so that a line shown in part is included: 3.125 to 62.5 is sent as 3 to 63.
  HFeParamFacade::SetBLineRange(FloorToInt(FirstLine()), CeilToInt(LastLine()));
}
