
/*
 * Keeps one set of guide settings in memory, fills it from the probe data and moves it to and from
 * a fixed-layout little-endian record. The constructor puts in defaults and then loads the file
 * over them; ParseRecord and SerializeRecord do the byte work and must mirror each other field for
 * field. The set's built flag says whether its probes can be used, and queries rebuild an unbuilt
 * set before answering. Refresh compares the set with the current probe data and, on a difference,
 * rebuilds it and merges the earlier choices back by probe id and shelf name.
 */
#include "zivudid/application/preset/HPuncturePreSubServer.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/application/UltraSys/probedata/HProbeData.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {

constexpr uint32_t kPunctureTag = 0x804000;
constexpr size_t kEmptyShelfBytes = 140;
constexpr size_t kNameBytes = 32;

// A cursor over a record; reads past the end give zeros and clear ok, so a
// short record is refused instead of read beyond its bytes.
class ByteCursor {
 public:
  ByteCursor(const uint8_t* p, size_t n) : m_p(p), m_n(n) {}
  uint8_t Byte() { return Need(1) ? m_p[m_at++] : 0; }
  uint16_t Word() {
    if (!Need(2)) return 0;
    uint16_t v = GetLE16(m_p + m_at);
    m_at += 2;
    return v;
  }
  float Float() {
    if (!Need(4)) return 0;
    uint32_t w = GetLE32(m_p + m_at);
    m_at += 4;
    float f;
    std::memcpy(&f, &w, 4);
    return f;
  }
  void Bytes(void* to, size_t n) {
    if (!Need(n)) return;
    std::memcpy(to, m_p + m_at, n);
    m_at += n;
  }
  void Skip(size_t n) {
    if (Need(n)) m_at += n;
  }
  bool ok = true;

 private:
  // Once a read has failed, ok stays false and refuses all later reads, even short ones that would
  // fit. The position moves only after a granted read, so m_at never passes m_n and the unsigned
  // subtraction cannot wrap.
  bool Need(size_t n) {
    if (m_n - m_at < n) ok = false;
    return ok;
  }
  const uint8_t* m_p;
  size_t m_n;
  size_t m_at = 0;
};

class ByteSink {
 public:
  void Byte(uint8_t v) { b.push_back(v); }
  void Word(uint16_t v) {
    Byte(static_cast<uint8_t>(v));
    Byte(static_cast<uint8_t>(v >> 8));
  }
  void Float(float f) {
    uint32_t w;
    std::memcpy(&w, &f, 4);
    for (int i = 0; i < 4; ++i) Byte(static_cast<uint8_t>(w >> (8 * i)));
  }
  void Bytes(const void* p, size_t n) { b.insert(b.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n); }
  void Zeros(size_t n) { b.insert(b.end(), n, 0); }
  std::vector<uint8_t> b;
};

}  // namespace

void MergePunctureSpec(HPuncturePresetSpec& fresh, const HPuncturePresetSpec& previous) {
  fresh.lineStyle = previous.lineStyle;
  fresh.guideShown = previous.guideShown;
  for (HPuncturePresetSpec::HProbeSpec& probe : fresh.probes) {
    const HPuncturePresetSpec::HProbeSpec* old = nullptr;
    for (const auto& p : previous.probes)
      if (p.probeId == probe.probeId) {
        old = &p;
        break;
      }
    if (!old) continue;
    const auto count = static_cast<int16_t>(probe.shelves.size());
    // The old choice is fitted to the number of shelves now present: with 2 shelves an old index 2
    // becomes 1, a negative one becomes 0, and a probe without shelves gets -1.
    int16_t selected = old->selectedShelf;
    if (count == 0) selected = -1;
    else if (selected < 0) selected = 0;
    else if (selected >= count) selected = static_cast<int16_t>(count - 1);
    probe.selectedShelf = selected;
    for (HPunctureShelfSpec& shelf : probe.shelves) {
      // Shelves are paired by name, since their positions may differ after a rebuild. Only the
      // channels both sides have are copied, and only their values: the ranges stay those of the
      // fresh set.
      const HPunctureShelfSpec* before = FindShelfSpec(old->shelves, shelf.name);
      if (!before) continue;
      const size_t channels = std::min(shelf.thimbles.size(), before->thimbles.size());
      for (size_t c = 0; c < channels; ++c)
        for (int f = 0; f < 3; ++f) shelf.thimbles[c].factors[f].SetValue(before->thimbles[c].factors[f].value);
    }
  }
}

HPuncturePreSubServer::HPuncturePreSubServer(HObject* parent, int32_t objectId, int32_t serverId)
    : HDataServerBase(parent, objectId, serverId) {
  SetKeyName("PUNCTURE_PRESET");
  SetVersion(1);
  // Defaults go in before Load because ReadRecord leaves the set as it is when it refuses a
  // record; without them nothing would have been built from the probe data.
  SetDefaults();
  SetFileName("Puncture.PSD");
  Load();
}

void HPuncturePreSubServer::SetDefaults() {
  std::memset(m_spec.keyName, 0, sizeof m_spec.keyName);
  std::strcpy(m_spec.keyName, "PUNCTURE_PRESET");
  m_spec.guideShown = 0;
  m_spec.formatWord = 1;
  m_spec.lineStyle = 1;
  m_spec.probes.clear();
  std::vector<int32_t> ids;
  GetPodProbeList(ids);
  for (int32_t id : ids) {
    HPuncturePresetSpec::HProbeSpec probe;
    probe.probeId = static_cast<uint16_t>(id);
    // A probe without shelves is still added, with no selection, because ProbesChanged compares
    // this list with the pod list index by index.
    if (GetProbeShelfSpecs(probe.shelves, id) && probe.shelves.empty()) probe.selectedShelf = -1;
    m_spec.probes.push_back(std::move(probe));
  }
  m_spec.built = true;
}

bool HPuncturePreSubServer::ParseRecord(const uint8_t* bytes, size_t size, HPuncturePresetSpec& spec) {
  ByteCursor in(bytes, size);
  uint16_t format = in.Word();
  char key[20] = {};
  in.Bytes(key, sizeof key);
  if (!in.ok || strncmp(key, "PUNCTURE_PRESET", sizeof key) != 0) return false;
  spec.built = false;
  spec.formatWord = format;
  std::memcpy(spec.keyName, key, sizeof key);
  spec.probes.clear();
  spec.guideShown = in.Byte();
  uint8_t style = in.Byte();
  spec.lineStyle = style <= 2 ? style : 1;
  auto count = static_cast<int16_t>(in.Word());
  if (!in.ok) return false;
  // A count beyond the slots is accepted but the set stays unbuilt, so the next query builds it
  // from the probe data through EnsureBuilt. A negative count is read as no probes and does count
  // as built.
  if (count > kPunctureProbeSlots) return true;
  if (count < 0) count = 0;
  spec.probes.resize(static_cast<size_t>(count));
  if (count >= 1) {
    // All 32 slots are read even when fewer are used, because the writer fills them all once there
    // is a probe; a record that ends early clears ok and is refused below. With no probes the
    // record stops after its 26-byte header.
    for (int32_t slot = 0; slot < kPunctureProbeSlots; ++slot) {
      HPuncturePresetSpec::HProbeSpec probe;
      probe.probeId = in.Word();
      auto shelves = static_cast<int16_t>(in.Word());
      if (shelves < 0 || shelves > kPunctureShelfSlots) shelves = 0;
      auto selected = static_cast<int16_t>(in.Word());
      if (shelves == 0) selected = -1;
      else if (selected < 0 || selected >= shelves) selected = 0;
      probe.selectedShelf = selected;
      for (int32_t s = 0; s < kPunctureShelfSlots; ++s) {
        if (s >= shelves) {
          in.Skip(kEmptyShelfBytes);
          continue;
        }
        HPunctureShelfSpec shelf;
        char name[kNameBytes + 1] = {};
        in.Bytes(name, kNameBytes);
        shelf.name = name;
        auto channels = static_cast<int16_t>(in.Word());
        if (channels < 0 || channels > kPunctureChannelSlots) channels = 0;
        for (int32_t c = 0; c < kPunctureChannelSlots; ++c) {
          if (c >= channels) {
            in.Skip(12);
            continue;
          }
          HPunctureShelfSpec::HThimble t;
          for (auto& f : t.factors) {
            // The record holds values without ranges, so the range is opened to all finite floats
            // before the value is set.
            f.SetRange(-std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
            f.SetValue(in.Float());
          }
          shelf.thimbles.push_back(t);
        }
        probe.shelves.push_back(std::move(shelf));
      }
      if (slot < count) spec.probes[static_cast<size_t>(slot)] = std::move(probe);
    }
  }
  if (!in.ok) return false;
  spec.built = true;
  return true;
}

std::vector<uint8_t> HPuncturePreSubServer::SerializeRecord(const HPuncturePresetSpec& spec) {
  ByteSink out;
  // An unbuilt set gives no bytes at all; read back, such an empty record fails the key check and
  // leaves the set as it was.
  if (!spec.built) return out.b;
  // The record has fixed room; what does not fit is not written.
  const size_t probes = std::min<size_t>(spec.probes.size(), kPunctureProbeSlots);
  out.Word(spec.formatWord);
  out.Bytes(spec.keyName, sizeof spec.keyName);
  out.Byte(spec.guideShown);
  out.Byte(static_cast<uint8_t>(spec.lineStyle));
  out.Word(static_cast<uint16_t>(probes));
  if (probes == 0) return out.b;
  for (size_t slot = 0; slot < kPunctureProbeSlots; ++slot) {
    if (slot >= probes) {
      out.Word(0);
      out.Word(0);
      out.Word(0xFFFF);
      out.Zeros(kPunctureShelfSlots * kEmptyShelfBytes);
      continue;
    }
    const auto& p = spec.probes[slot];
    const size_t shelves = std::min<size_t>(p.shelves.size(), kPunctureShelfSlots);
    out.Word(p.probeId);
    out.Word(static_cast<uint16_t>(shelves));
    out.Word(static_cast<uint16_t>(shelves > 0 ? p.selectedShelf : -1));
    for (size_t s = 0; s < kPunctureShelfSlots; ++s) {
      if (s >= shelves) {
        out.Zeros(kEmptyShelfBytes);
        continue;
      }
      const HPunctureShelfSpec& shelf = p.shelves[s];
      char name[kNameBytes] = {};
      // A name of 32 bytes or more fills the field without a terminator; the reader's buffer is
      // one byte longer to supply it.
      std::memcpy(name, shelf.name.data(), std::min(shelf.name.size(), kNameBytes));
      out.Bytes(name, kNameBytes);
      const size_t channels = std::min<size_t>(shelf.thimbles.size(), kPunctureChannelSlots);
      out.Word(static_cast<uint16_t>(channels));
      for (size_t c = 0; c < kPunctureChannelSlots; ++c)
        for (int f = 0; f < 3; ++f) out.Float(c < channels ? shelf.thimbles[c].factors[f].value : 0.0f);
    }
  }
  return out.b;
}

bool HPuncturePreSubServer::ReadRecord(HIOBuffer& s, uint32_t tag, uint32_t length) {
  if (tag != kPunctureTag) return HDataServerBase::ReadRecord(s, tag, length);
  if (length > kPunctureRecordMax) return SkipPresetRecord(s, length);
  // The extra byte keeps the buffer non-empty when length is 0. Parsing goes into a separate set,
  // since ParseRecord may fail after changing part of its target; a refused record leaves m_spec
  // alone, yet the method still returns true.
  std::vector<uint8_t> bytes(length + 1u);
  if (!ReadPresetBytes(s, length, bytes.data())) return false;
  HPuncturePresetSpec parsed;
  std::memcpy(parsed.keyName, m_spec.keyName, sizeof parsed.keyName);
  if (ParseRecord(bytes.data(), length, parsed)) {
    std::memcpy(m_spec.keyName, parsed.keyName, sizeof m_spec.keyName);
    m_spec.formatWord = parsed.formatWord;
    m_spec.built = parsed.built;
    m_spec = parsed;  // the settings
  }
  return true;
}

bool HPuncturePreSubServer::WriteOwnRecords(HIOBuffer& s) {
  std::vector<uint8_t> bytes = SerializeRecord(m_spec);
  return WritePresetRecord(s, kPunctureTag, static_cast<uint32_t>(bytes.size()), bytes.data());
}

bool HPuncturePreSubServer::ProbesChanged() {
  // An answer of 0 is taken as changed probe data. This test also clears built, so a caller other
  // than Refresh leaves the set to be rebuilt from plain defaults at the next query.
  if (SendMail(IMAGING_SYSTEM_ID, MAIL_PROBE_DATA_UNCHANGED, 0, 0) == 0) {
    m_spec.built = false;
    return true;
  }
  std::vector<int32_t> ids;
  GetPodProbeList(ids);
  // The comparison depends on order as well as content: the same probes or shelves in another
  // order count as a change, as does a shelf query that fails.
  if (ids.size() != m_spec.probes.size()) return true;
  for (size_t i = 0; i < ids.size(); ++i) {
    const auto& probe = m_spec.probes[i];
    std::vector<HPunctureShelfSpec> shelves;
    if (probe.probeId != static_cast<uint16_t>(ids[i]) || !GetProbeShelfSpecs(shelves, ids[i]) ||
        shelves.size() != probe.shelves.size())
      return true;
    for (size_t s = 0; s < shelves.size(); ++s)
      if (shelves[s].name != probe.shelves[s].name) return true;
  }
  return false;
}

void HPuncturePreSubServer::Refresh() {
  if (!ProbesChanged()) return;
  // The copy has to be taken first, as SetDefaults clears the probes and resets the style and
  // switch that the merge restores.
  HPuncturePresetSpec previous(m_spec);
  SetDefaults();
  MergePunctureSpec(m_spec, previous);
}

void HPuncturePreSubServer::OnMail(HMessage& r) {
  switch (r.mailId) {
    case MAIL_PUNCTURE_SPEC:
      EnsureBuilt();
      r.result = reinterpret_cast<intptr_t>(&m_spec);
      return;
    case MAIL_PUNCTURE_LINE_STYLE:
      EnsureBuilt();
      r.result = m_spec.lineStyle;
      return;
    case MAIL_PUNCTURE_SHOWN:
      EnsureBuilt();
      r.result = m_spec.guideShown;
      return;
    case MAIL_PUNCTURE_SET: {
      if (r.param != 0 && r.param != 4) return;
      auto* in = reinterpret_cast<const HPuncturePresetSpec*>(r.data);
      // MAIL_PUNCTURE_SPEC hands out the address of the live set, so a caller may edit it in place
      // and send that address back; the copy is then left out. Param 4 also saves, even with null
      // data, while 0 changes memory only.
      if (in && in != &m_spec) m_spec = *in;
      if (r.param == 4) Save();
      return;
    }
    case MAIL_PUNCTURE_REFRESH: Refresh(); return;
    default: HDataServerBase::OnMail(r); return;
  }
}
