/*
 * Keeps the calibration values of biopsy brackets within their limits, moves brackets to and from
 * bytes, and stores them per probe. A factor clamps its value to the limits it has at that moment,
 * so limits are set before values throughout. The image record is read into a copy that replaces
 * the bracket only once it is complete, while the factory table is parsed straight into the
 * caller's list. Stored brackets are found either by name or by position in the probe's table, and
 * only the position tells two of one name apart.
 */
#include "zivudid/component/imaging/presets/HPunctureSpec.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "zivudid/application/UltraSys/probedata/HPodFileSys.h"
#include "zivudid/application/UltraSys/probedata/HProbeData.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/file/HDataSet.h"
#include "zivudid/peripheral/file/HMemStream.h"

namespace {

using HFactor = HPunctureShelfSpec::HThimble::HFactor;

// Writes 17 bytes, four floats and the flag, in the order ReadFactor takes them back.
void PutFactor(HMemWriter& out, const HFactor& f) {
  for (float v : {f.value, f.lower, f.upper, f.step}) out.PutF32(v);
  out.PutU8(f.flag);
}

// A factor as the bracket record and the probe table hold it: taken only
// when its value lies within its limits.
bool TakeFactor(HFactor& f, float v, float lo, float up, float s, uint8_t adjustable) {
  // Tested before the first write, so a refused factor stays as it was. A value that is not a
  // number passes, since both comparisons are false, and SetValue then turns it into the lower
  // limit.
  if (v < lo || v > up) return false;
  f.flag = adjustable ? 1 : 0;
  f.SetRange(lo, up);
  f.SetStep(s);
  f.SetValue(v);
  return true;
}

// The result tells only whether the bytes were there. A factor whose value lies outside its limits
// is skipped without failing the record, and f keeps what it held before.
bool ReadFactor(HMemReader& in, HFactor& f) {
  const float v = in.F32(), lo = in.F32(), up = in.F32(), s = in.F32();
  const uint8_t adjustable = in.U8();
  if (in.ok()) TakeFactor(f, v, lo, up, s, adjustable);
  return in.ok();
}

bool NearlyEqual(float a, float b) { return std::fabs(a - b) < 1e-6f; }

}  // namespace

HFactor::HFactor(float v, float lo, float up, float s, bool adjustable) : flag(adjustable ? 1 : 0) {
  SetRange(lo, up);
  SetStep(s);
  SetValue(v);
}

// The current value is clamped again at the end: a value of 8 becomes 5 when the range shrinks to
// 0..5. With an upper limit that is not a number, a lower limit of 5 gives 5..5 and one of -3
// gives -3..0.
void HFactor::SetRange(float lo, float up) {
  lower = std::isnan(lo) ? 0.0f : lo;
  upper = std::isnan(up) ? (lower > 0 ? lower : 0.0f) : up;
  SetValue(value);
}

bool HFactor::SetValue(float v) {
  // The explicit test is needed because a value that is not a number compares false with both
  // limits and would otherwise be stored.
  if (std::isnan(v) || v < lower)
    value = lower;
  else if (v > upper)
    value = upper;
  else
    value = v;
  return std::isnan(v);
}

void HFactor::SetStep(float s) { step = (std::isnan(s) || s < 0) ? 0.0f : s; }

// Unlike SetValue, which clamps, this refuses a value outside the limits. Accepted input replaces
// all five fields, the flag included.
bool HFactor::Assign(float v, float lo, float up, float s, bool adjustable) {
  if (v < lo || v > up) return false;
  *this = HFactor(v, lo, up, s, adjustable);
  return true;
}

// The floats may differ by less than 0.000001, an absolute margin whatever their size; the flag
// must match exactly. Comparing two brackets uses this for their channels too.
bool HFactor::operator==(const HFactor& o) const {
  return NearlyEqual(value, o.value) && NearlyEqual(lower, o.lower) && NearlyEqual(upper, o.upper) &&
         NearlyEqual(step, o.step) && flag == o.flag;
}

bool HPunctureShelfSpec::operator==(const HPunctureShelfSpec& o) const {
  return selectedChannel == o.selectedChannel && probe == o.probe && name == o.name && bracketIndex == o.bracketIndex &&
         modified == o.modified && calibrationLink == o.calibrationLink && thimbles == o.thimbles;
}

void HPunctureShelfSpec::Clear(uint16_t probeId) {
  probe = probeId;
  name.clear();
  thimbles.clear();
  bracketIndex = 0;
  selectedChannel = 0;
}

// Channels are paired by position and only values are copied; limits, steps and flags stay the
// target's. An angle of 40 copied into a range of 0..30 becomes 30.
void HPunctureShelfSpec::CopyFactorValues(HPunctureShelfSpec& target, const HPunctureShelfSpec& source) {
  if (target.thimbles.size() != source.thimbles.size()) return;
  for (size_t i = 0; i < target.thimbles.size(); ++i)
    for (int f : {HThimble::kAngle, HThimble::kLateral, HThimble::kDepth})
      target.thimbles[i].factors[f].SetValue(source.thimbles[i].factors[f].value);
}

// The 12 bytes are the probe (2), the bracket index (2), the selected channel (4) and the channel
// count (4). Each channel adds 3 * 17 = 51.
int32_t HPunctureShelfSpec::GetSize() const {
  return 12 + StringSize(name, kNameBytes) + HThimble::kBytes * static_cast<int32_t>(thimbles.size());
}

void HPunctureShelfSpec::Write(std::vector<uint8_t>& bytes) const {
  HMemWriter out(bytes);
  out.PutU16(probe);
  out.PutU16(static_cast<uint16_t>(bracketIndex));
  out.PutI32(selectedChannel);
  // A longer name is cut to its 32 bytes and loses its NUL.
  WriteString(out, name, kNameBytes);
  out.PutI32(static_cast<int32_t>(thimbles.size()));
  for (const HThimble& t : thimbles)
    for (const HFactor& f : t.factors) PutFactor(out, f);
}

// Starts from a copy of this bracket, so calibrationLink and modified, which the record does not
// carry, keep their values. Bytes left over after the last channel are ignored.
bool HPunctureShelfSpec::Read(std::span<const uint8_t> bytes) {
  HMemReader in(bytes);
  HPunctureShelfSpec read = *this;
  read.probe = in.U16();
  read.bracketIndex = static_cast<int16_t>(in.U16());
  read.selectedChannel = in.I32();
  // What Write never writes (no name byte, or more than its 32) is no
  // bracket of ours.
  const int32_t count = ReadString(read.name, in, kNameBytes);
  if (!in.ok() || count < 1 || count > kNameBytes) return false;
  const int32_t channels = in.I32();
  // Checked before the resize, so a damaged count cannot ask for a huge allocation.
  if (!in.ok() || channels < 0 || channels > kMaxChannels) return false;
  read.thimbles.resize(static_cast<size_t>(channels));
  for (HThimble& t : read.thimbles)
    for (HFactor& f : t.factors)
      if (!ReadFactor(in, f)) return false;
  *this = std::move(read);
  return true;
}

bool HPunctureShelfSpec::WriteElement(HElement* group, int32_t tag) const {
  std::vector<uint8_t> bytes;
  bytes.reserve(static_cast<size_t>(GetSize()));
  Write(bytes);
  return AddIntTagValue(bytes.data(), static_cast<int32_t>(bytes.size()), tag, group);
}

bool HPunctureShelfSpec::ReadElement(HElement* group, int32_t tag, HFile* file) {
  if (!group) return false;
  HElement* e = group->FindChild(HIntIDTag(tag));
  // A bracket of nine channels and a full name is the longest there is.
  constexpr uint32_t kLongest = 12 + 4 + kNameBytes + HThimble::kBytes * kMaxChannels;
  // The longest record is 12 + 4 + 32 + 9 * 51 = 507 bytes. The length is checked here because the
  // value goes into a fixed buffer of that size.
  if (!e || e->IsGroup() || e->GetLength() > kLongest) return false;
  uint8_t bytes[kLongest];
  // Both ways end in a byte count, with a negative one for failure; without a file the count is
  // the element's own length.
  const int32_t n = file ? ReadIntTagValue(bytes, kLongest, tag, group, *file)
                         : (GetIntTagValue(bytes, kLongest, tag, group) ? static_cast<int32_t>(e->GetLength()) : -1);
  if (n < 0) return false;
  return Read(std::span<const uint8_t>(bytes, static_cast<size_t>(n)));
}

// The pointer leads into the probes vector, so adding a probe can invalidate it.
HPuncturePresetSpec::HProbeSpec* HPuncturePresetSpec::FindProbe(int32_t probeId) {
  for (HProbeSpec& p : probes)
    if (p.probeId == static_cast<uint16_t>(probeId)) return &p;
  return nullptr;
}

HPunctureShelfSpec* HPuncturePresetSpec::HProbeSpec::FindShelf(const std::string& name) {
  for (HPunctureShelfSpec& s : shelves)
    if (s.name == name) return &s;
  return nullptr;
}

HPunctureShelfSpec* HPuncturePresetSpec::FindShelf(int32_t probeId, const std::string& name) {
  HProbeSpec* p = FindProbe(probeId);
  return p ? p->FindShelf(name) : nullptr;
}

void HPuncturePresetSpec::SaveShelf(int32_t probeId, const HPunctureShelfSpec& shelf) {
  if (HProbeSpec* p = FindProbe(probeId)) {
    // The name is the only key here: of several stored brackets with one name, the first is
    // overwritten. The caller may pass the stored bracket itself, which is then left alone.
    HPunctureShelfSpec* kept = p->FindShelf(shelf.name);
    if (!kept)
      p->shelves.push_back(shelf);
    else if (kept != &shelf)
      *kept = shelf;
    return;
  }
  probes.push_back(HProbeSpec{static_cast<uint16_t>(probeId), 0, {shelf}});
}

// With a table of three, one stored bracket and index 2, positions 1 and 2 are first copied from
// the table and then position 2 takes the given bracket. A stored list longer than the table is
// not cut.
bool HPuncturePresetSpec::SaveShelfAt(int32_t probeId, int32_t index, const HPunctureShelfSpec& shelf,
                                      const std::vector<HPunctureShelfSpec>& table) {
  // Comes before the probe is looked up, so a refused position adds no probe.
  if (index < 0 || static_cast<size_t>(index) >= table.size()) return false;
  HProbeSpec* p = FindProbe(probeId);
  if (!p) p = &probes.emplace_back(HProbeSpec{static_cast<uint16_t>(probeId), 0, {}});
  for (size_t i = p->shelves.size(); i < table.size(); ++i) {
    p->shelves.push_back(table[i]);
    p->shelves.back().bracketIndex = static_cast<int16_t>(i);
  }
  HPunctureShelfSpec& kept = p->shelves[static_cast<size_t>(index)];
  if (&kept != &shelf) kept = shelf;
  // The given bracket may carry another index; the stored one must match its position.
  kept.bracketIndex = static_cast<int16_t>(index);
  return true;
}

bool GetProbeShelfSpecs(std::vector<HPunctureShelfSpec>& list, int32_t probeId) {
  const HProbeDataEntry* probe = HPodProbeDirectory::GetInstance().FindProbe(probeId);
  if (!probe) return false;
  // A probe of the store has its factory table in its data.
  if (!probe->hasBiopsyBlock) return ReadProbeBracketTable(list, probeId);
  list.clear();
  for (const HProbeBracket& b : probe->brackets) {
    HPunctureShelfSpec shelf;
    shelf.name = b.name;
    shelf.probe = static_cast<uint16_t>(probeId);
    // The size before the push is the position this bracket is about to take.
    shelf.bracketIndex = static_cast<int16_t>(list.size());
    for (const HProbeBracketChannel& c : b.channels) {
      HPunctureShelfSpec::HThimble t;
      for (int i = 0; i < 3; ++i) {
        t.factors[i].step = c.factors[i].step;
        // The range goes first: a new factor has limits 0..0, which would clamp any value to 0.
        // Values outside the range are clamped here, not refused as in the factory table.
        t.factors[i].SetRange(c.factors[i].lower, c.factors[i].upper);
        t.factors[i].SetValue(c.factors[i].value);
      }
      shelf.thimbles.push_back(t);
    }
    list.push_back(std::move(shelf));
  }
  return true;
}

// A record is a use byte, 32 name bytes and a 4-byte link, so channels start at 37. Nine channels
// of 52 bytes, a use byte and 51 of factors, end it at 37 + 468 = 505.
bool ParseProbeBracketTable(std::vector<HPunctureShelfSpec>& list, std::span<const uint8_t> table, int32_t probeId) {
  constexpr int32_t kChannelBytes = 52, kChannelsAt = 37;
  list.clear();
  if (table.size() < static_cast<size_t>(kProbeBracketTableBytes)) return false;
  for (int16_t r = 0; r < 3; ++r) {
    const uint8_t* rec = table.data() + r * kProbeBracketRecordBytes;
    if (rec[0] == 0) continue;
    HPunctureShelfSpec& shelf = list.emplace_back();
    shelf.probe = static_cast<uint16_t>(probeId);
    // Unused records are skipped but the index stays that of the record: with records 0 and 2 in
    // use, the list has two brackets with indices 0 and 2.
    shelf.bracketIndex = r;
    // A name that fills its 32 bytes ends there.
    shelf.name.assign(reinterpret_cast<const char*>(rec + 1), strnlen(reinterpret_cast<const char*>(rec + 1), 32));
    shelf.calibrationLink = static_cast<int32_t>(GetLE32(rec + 33));
    for (int32_t c = 0; c < HPunctureShelfSpec::kMaxChannels; ++c) {
      const uint8_t* ch = rec + kChannelsAt + c * kChannelBytes;
      // Unused channels leave no gap, so a channel's place in thimbles can be lower than its place
      // in the record.
      if (ch[0] == 0) continue;
      HPunctureShelfSpec::HThimble& t = shelf.thimbles.emplace_back();
      HMemReader in(std::span<const uint8_t>(ch + 1, HPunctureShelfSpec::HThimble::kBytes));
      for (HFactor& f : t.factors) {
        const float v = in.F32(), lo = in.F32(), up = in.F32(), s = in.F32();
        if (!TakeFactor(f, v, lo, up, s, in.U8())) return false;
      }
    }
  }
  return true;
}

bool ReadProbeBracketTable(std::vector<HPunctureShelfSpec>& list, int32_t probeId) {
  std::vector<uint8_t> table(kProbeBracketTableBytes, 0);
  // The list is handed on only after the store has delivered, which keeps it untouched on failure.
  if (!ReadPunctureData(table.data(), 3, probeId)) return false;
  return ParseProbeBracketTable(list, table, probeId);
}

// The first match wins. The pointer leads into the list and lasts only as long as the list is
// unchanged.
const HPunctureShelfSpec* FindShelfSpec(const std::vector<HPunctureShelfSpec>& list, const std::string& name) {
  for (const HPunctureShelfSpec& s : list)
    if (s.name == name) return &s;
  return nullptr;
}
