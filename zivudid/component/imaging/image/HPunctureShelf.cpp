/*
 * Holds the biopsy bracket in use and answers the mails that read, step, save or restore it. Three
 * copies work together: m_table has the probe's factory brackets, m_stored the calibration kept in
 * the preset store, and m_current the working bracket; m_bracket, m_channel, m_position and
 * m_angle mirror the selected part of m_current. A change is applied to a mirror, brought into
 * range by ClampAll, carried into m_current, and announced by Publish according to the changed
 * flags. Code that alters m_current directly has to call Sync before publishing, or the mirrors
 * would announce old values. The kInit operation loads the table and the stored entry, and with an
 * empty table the bracket, save and restore requests leave m_current alone.
 */
#include "zivudid/component/imaging/image/HPunctureShelf.h"

#include <cmath>

#include "zivudid/application/UltraSys/SysCtrl/HChangeCollector.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/HPuncturePreSubServer.h"
#include "zivudid/component/imaging/image/HImgQueryProxy.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"

namespace {

constexpr uint8_t kValueList = 37, kInit = 69, kQuery = 9, kQueryAlt = 79, kSet = 4;
constexpr uint16_t kPublishOp = 65;

bool IsQuery(uint8_t op) { return op == kQuery || op == kQueryAlt; }

// The integer operations with step 1; false for an operation that changes
// nothing.
bool IntegerOperation(uint8_t op, intptr_t data, int32_t& v) {
  // The data is read as a signed 32-bit number, so code 2 with -1 steps down by one. No range is
  // checked here; IndexMail calls ClampAll after a change.
  const auto d = static_cast<int32_t>(data);
  switch (op) {
    case 0: ++v; return true;
    case 1: --v; return true;
    case 2: case 16: v += d; return true;
    case 3: case 17: v -= d; return true;
    case kSet: v = d; return true;
    default: return false;
  }
}

// The real operations; false for one that changes nothing.
bool RealOperation(uint8_t op, intptr_t data, float step, float& v) {
  // For the adding codes the data is a signed count of steps: 3 with a step of 0.05 moves the
  // value by 0.15.
  const auto d = static_cast<float>(static_cast<int32_t>(data));
  switch (op) {
    case 0: v += step; return true;
    case 1: v -= step; return true;
    case 2: case 16: v += d * step; return true;
    case 3: case 17: v -= d * step; return true;
    case kSet:
      // Unlike the integer case, setting passes the address of a float, so zero data is a null
      // pointer and counts as no change.
      if (!data) return false;
      v = *reinterpret_cast<const float*>(data);
      return true;
    default: return false;
  }
}

// Past one end of a factor's range comes the other.
void WrapInto(float& v, const HPunctureShelfSpec::HThimble::HFactor& f) {
  // The overshoot is dropped, not carried over: in a range of 10 to 20, a step to 20.5 gives 10
  // and a step to 9.5 gives 20.
  if (v > f.upper) v = f.lower;
  else if (v < f.lower) v = f.upper;
}

bool BooleanOperation(uint8_t op, intptr_t data, bool& v) {
  // The stepping codes all toggle, whatever their data says; only kSet looks at the data.
  switch (op) {
    case 0: case 1: case 2: case 3: case 8: v = !v; return true;
    case kSet: v = data != 0; return true;
    case 6: v = false; return true;
    case 7: v = true; return true;
    default: return false;
  }
}

}  // namespace

int32_t CurrentBImageProbe() {
  // A free function has no object to send from, so a temporary one asks. The result 0 stands for
  // no probe, which is how Init reads it too.
  HObject asker;
  const auto* proxy = reinterpret_cast<const HImgQueryProxy*>(asker.SendMail(B_TRANSMITTER_ID, IMG_MAIL_QUERY_PROXY, 0, 0));
  return proxy ? proxy->GetProbeId() : 0;
}

void HPunctureShelf::OnMail(HMessage& record) {
  const auto op = static_cast<uint8_t>(record.param & 0xFF);
  switch (record.mailId) {
    case kOwnMail:
      if (op == kInit) {
        Init();
      } else if (IsQuery(op)) {
        // The reply is the address of the working bracket itself, so a receiver that keeps it sees
        // later changes.
        record.result = reinterpret_cast<intptr_t>(&m_current);
      } else if (op == kSet) {
        // The command sits in the second byte of the parameter, above the operation: 0x0204 is
        // operation 4 (kSet) with command 2.
        const auto command = static_cast<Command>((record.param >> 8) & 0xFF);
        if (command == Command::kRestoreStored) RestoreStored();
        if (command == Command::kLoadFactory) LoadFactory();
        if (command == Command::kSave) {
          Save();
          record.result = 1;
        }
      }
      return;
    case kPositionMail: {
      bool changed = false;
      // The -1 selects the position factor through GetPositionFactor instead of an index into the
      // factors.
      FactorMail(record, m_position, 0.05f, -1, changed);
      // Joined with the old flag, so that a change still waiting to be published is not lost when
      // this mail changes nothing.
      m_positionChanged = m_positionChanged || changed;
      if (changed) Publish();
      return;
    }
    case kAngleMail: {
      bool changed = false;
      FactorMail(record, m_angle, 0.5f, HPunctureShelfSpec::HThimble::kAngle, changed);
      m_angleChanged = m_angleChanged || changed;
      if (changed) Publish();
      return;
    }
    case kChannelMail:
      // IndexMail has already moved and clamped m_channel, so it is compared with the working
      // bracket: with one channel, a step up is clamped back to 0 and nothing is announced.
      if (!IndexMail(record, m_channel, m_channelValues) || m_channel == m_current.selectedChannel) return;
      m_current.selectedChannel = m_channel;
      Sync();
      // Sync has just loaded the new channel's position and angle into the mirrors, so those two
      // are announced along with the channel.
      m_channelChanged = m_positionChanged = m_angleChanged = true;
      Publish();
      return;
    case kBracketMail:
      // LoadBracket indexes the table with m_bracket. The test for an empty table has to come
      // first, as ClampAll leaves m_bracket at 0 even then.
      if (!IndexMail(record, m_bracket, m_bracketValues) || m_table.empty() || m_bracket == m_current.bracketIndex)
        return;
      LoadBracket();
      Sync();
      AllChanged();
      Publish();
      return;
    case kShownMail: {
      const bool before = m_shown;
      if (!IsQuery(op)) BooleanOperation(op, record.data, m_shown);
      // A bracket without channels has no guide to show.
      if (m_current.thimbles.empty()) m_shown = false;
      record.result = m_shown ? 1 : 0;
      // Compared with the state before the operation, so setting the guide to what it already is,
      // or trying to show it on a bracket without channels, announces nothing.
      if (m_shown != before) {
        m_shownChanged = true;
        Publish();
      }
      return;
    }
    case kListMail:
      // This is the address of the table itself, whose contents Init replaces; receivers should
      // read it at once and not keep it.
      record.result = m_table.empty() ? 0 : reinterpret_cast<intptr_t>(&m_table);
      return;
    default:
      HObject::OnMail(record);
  }
}

void HPunctureShelf::Init() {
  // The probe number is the low 16 bits of the reply. When it is 0, the probe of the current B
  // image is taken instead.
  m_probe = static_cast<int32_t>(SendMail(CURRENT_PROBE_PARAM_ID, PROBE_MAIL_CURRENT, kQuery, 0) & 0xFFFF);
  if (m_probe == 0) m_probe = CurrentBImageProbe();
  if (!GetProbeShelfSpecs(m_table, m_probe)) m_table.clear();
  // Has to follow the loading of the table, because it leaves the entry blank when the table is
  // empty, and come before the choice below, which reads selectedShelf.
  LoadStoredEntry();
  if (m_table.empty()) {
    SetBracket(nullptr);
    return;
  }
  // The bracket last chosen, with its calibration when one was saved.
  const size_t chosen = m_stored.selectedShelf >= 0 && static_cast<size_t>(m_stored.selectedShelf) < m_table.size()
                            ? static_cast<size_t>(m_stored.selectedShelf)
                            : 0;
  // A copy is changed, so the table keeps its factory values for LoadFactory and Save.
  HPunctureShelfSpec bracket = m_table[chosen];
  bracket.bracketIndex = static_cast<int16_t>(chosen);
  if (const HPunctureShelfSpec* saved = StoredAt(static_cast<int32_t>(chosen)))
    HPunctureShelfSpec::CopyFactorValues(bracket, *saved);
  SetBracket(&bracket);
}

void HPunctureShelf::SetBracket(const HPunctureShelfSpec* bracket) {
  if (bracket) {
    m_current = *bracket;
    const auto channels = static_cast<int32_t>(m_current.thimbles.size());
    // An index equal to the channel count means all channels: a bracket with four starts at 4,
    // while one with a single channel starts at 0.
    m_current.selectedChannel = channels == 1 ? 0 : channels;
  } else {
    m_current.Clear(HPunctureShelfSpec::kNoProbe);
  }
  Sync();
  BuildLists();
  AllChanged();
  Publish();
}

bool HPunctureShelf::IndexMail(HMessage& record, int32_t& v, const std::vector<int32_t>& values) {
  const auto op = static_cast<uint8_t>(record.param & 0xFF);
  if (op == kValueList) {
    // The array starts with its entry count. The address is good only until BuildLists next
    // refills the vector.
    record.result = reinterpret_cast<intptr_t>(values.data());
    return false;
  }
  const bool changed = !IsQuery(op) && IntegerOperation(op, record.data, v);
  // Clamped before the reply is written, so the sender gets the value really taken, such as 0
  // after stepping past the last bracket.
  if (changed) ClampAll();
  record.result = v;
  return changed;
}

void HPunctureShelf::FactorMail(HMessage& record, float& v, float step, int32_t f, bool& changed) {
  const auto op = static_cast<uint8_t>(record.param & 0xFF);
  // Queries and operations without effect still answer with the address of the mirror, so a
  // receiver reads the float through it.
  if (IsQuery(op) || !RealOperation(op, record.data, step, v)) {
    record.result = reinterpret_cast<intptr_t>(&v);
    return;
  }
  ClampAll();
  record.result = reinterpret_cast<intptr_t>(&v);
  const auto n = static_cast<int32_t>(m_current.thimbles.size());
  // With "All" chosen no one channel moves.
  if (m_channel < 0 || m_channel >= n) return;
  HPunctureShelfSpec::HThimble& t = m_current.thimbles[static_cast<size_t>(m_channel)];
  HPunctureShelfSpec::HThimble::HFactor& factor = f < 0 ? t.GetPositionFactor() : t.factors[f];
  // Differences below 0.0001 count as none. In a range whose ends are both 5, a step to 5.05 wraps
  // back to 5 and stops here without an announcement.
  if (std::fabs(factor.value - v) < 1e-4f) return;
  factor.SetValue(v);
  changed = true;
}

void HPunctureShelf::LoadStoredEntry() {
  // Starts from a blank entry for the current probe, so that no calibration of an earlier probe
  // remains when an early return follows.
  m_stored = {static_cast<uint16_t>(m_probe), 0, {}};
  if (m_table.empty()) return;
  auto* store = reinterpret_cast<HPuncturePresetSpec*>(SendMail(PUNCTURE_STORE_ID, MAIL_PUNCTURE_SPEC, 0, 0));
  if (!store) return;
  if (const HPuncturePresetSpec::HProbeSpec* entry = store->FindProbe(m_probe)) m_stored = *entry;
}

void HPunctureShelf::Save() {
  auto* store = reinterpret_cast<HPuncturePresetSpec*>(SendMail(PUNCTURE_STORE_ID, MAIL_PUNCTURE_SPEC, 0, 0));
  if (!store || m_table.empty()) return;
  const HPunctureShelfSpec& factory = m_table[static_cast<size_t>(m_bracket)];
  // Channels calibrated together move as the first one moved.
  if (m_current.calibrationLink == 1 && !m_current.thimbles.empty() &&
      factory.thimbles.size() == m_current.thimbles.size()) {
    // The shift of channel 0 from its factory values is laid on the others' factory values,
    // replacing what they held: if channel 0 went from 10 to 12, a channel with factory value 20
    // is given 22. The equal channel counts checked above keep both indexes valid.
    float d[3];
    for (int32_t f = 0; f < 3; ++f)
      d[f] = m_current.thimbles[0].factors[f].value - factory.thimbles[0].factors[f].value;
    for (size_t k = 1; k < m_current.thimbles.size(); ++k)
      for (int32_t f = 0; f < 3; ++f)
        m_current.thimbles[k].factors[f].SetValue(factory.thimbles[k].factors[f].value + d[f]);
  }
  store->SaveShelfAt(m_probe, m_bracket, m_current, m_table);
  if (HPuncturePresetSpec::HProbeSpec* entry = store->FindProbe(m_probe))
    entry->selectedShelf = static_cast<int16_t>(m_bracket);
  // The store's object was changed in place above; this mail hands it back to its owner as the new
  // setting.
  SendMail(PUNCTURE_STORE_ID, MAIL_PUNCTURE_SET, kSet, reinterpret_cast<intptr_t>(store));
  // m_stored is a copy, so it is read again; otherwise a later RestoreStored would bring back the
  // values from before the save.
  LoadStoredEntry();
  m_current.modified = false;
  Sync();
  AllChanged();
  Publish();
}

const HPunctureShelfSpec* HPunctureShelf::StoredAt(int32_t index) const {
  // A list kept by name before it was kept by position may hold another
  // bracket at this place: its values are not this bracket's.
  const HPunctureShelfSpec* saved = m_stored.ShelfAt(index);
  // A negative index becomes a huge size_t and fails the bound check, so the table is not read
  // outside its range.
  const bool same =
      saved && static_cast<size_t>(index) < m_table.size() && saved->name == m_table[static_cast<size_t>(index)].name;
  return same ? saved : nullptr;
}

void HPunctureShelf::RestoreStored() {
  if (m_table.empty()) return;
  // The stored bracket at the current one's position, else at the one last
  // chosen, else the first; without stored brackets the table's.
  int32_t i = m_current.bracketIndex;
  if (!m_stored.shelves.empty()) {
    if (!m_stored.ShelfAt(i)) i = m_stored.ShelfAt(m_stored.selectedShelf) ? m_stored.selectedShelf : 0;
    const HPunctureShelfSpec* saved = StoredAt(i);
    HPunctureShelfSpec::CopyFactorValues(m_current, saved ? *saved : m_table[static_cast<size_t>(m_bracket)]);
  } else {
    if (i < 0 || static_cast<size_t>(i) >= m_table.size()) i = 0;
    HPunctureShelfSpec::CopyFactorValues(m_current, m_table[static_cast<size_t>(i)]);
  }
  Sync();
  AllChanged();
  Publish();
}

void HPunctureShelf::LoadFactory() {
  if (m_table.empty()) return;
  // Only the working bracket changes here. The store keeps its calibration until Save, so
  // RestoreStored can still bring that back.
  HPunctureShelfSpec::CopyFactorValues(m_current, m_table[static_cast<size_t>(m_bracket)]);
  Sync();
  AllChanged();
  Publish();
}

void HPunctureShelf::ClampAll() {
  // For an empty table last is -1, and both tests then settle on 0. Otherwise the index goes
  // round: with three brackets, 3 becomes 0 and -1 becomes 2.
  const auto last = static_cast<int32_t>(m_table.size()) - 1;
  if (m_bracket > last) m_bracket = 0;
  if (m_bracket < 0) m_bracket = last < 0 ? 0 : last;
  const auto n = static_cast<int32_t>(m_current.thimbles.size());
  if (n <= 1) {
    m_channel = 0;
  } else {
    // The value n is allowed because it stands for all channels: with four, 0 to 4 are valid, 5
    // becomes 0 and -1 becomes 4.
    if (m_channel > n) m_channel = 0;
    if (m_channel < 0) m_channel = n;
  }
  // The ranges belong to one channel, so with all channels selected position and angle are not
  // limited.
  if (m_channel >= 0 && m_channel < n) {
    const HPunctureShelfSpec::HThimble& t = m_current.thimbles[static_cast<size_t>(m_channel)];
    WrapInto(m_position, t.GetPositionFactor());
    WrapInto(m_angle, t.factors[HPunctureShelfSpec::HThimble::kAngle]);
  }
}

void HPunctureShelf::LoadBracket() {
  // By list position: the table's own record index may skip an empty one.
  m_current = m_table[static_cast<size_t>(m_bracket)];
  m_current.bracketIndex = static_cast<int16_t>(m_bracket);
  // A bracket chosen by the user opens on its first channel, whereas SetBracket starts a bracket
  // of several channels on all of them.
  m_current.selectedChannel = 0;
  // The calibration kept for the bracket at the same position comes with it.
  if (const HPunctureShelfSpec* saved = StoredAt(m_bracket)) HPunctureShelfSpec::CopyFactorValues(m_current, *saved);
  // The new bracket may have another number of channels, so the list that IndexMail hands out must
  // be rebuilt with it.
  BuildLists();
}

void HPunctureShelf::Sync() {
  m_bracket = m_current.bracketIndex;
  m_channel = m_current.selectedChannel;
  const auto n = static_cast<int32_t>(m_current.thimbles.size());
  if (m_channel >= 0 && m_channel < n) {
    const HPunctureShelfSpec::HThimble& t = m_current.thimbles[static_cast<size_t>(m_channel)];
    m_position = t.GetPositionFactor().value;
    m_angle = t.factors[HPunctureShelfSpec::HThimble::kAngle].value;
  } else {
    // With all channels selected there is no single value to mirror, so both read as 0.
    m_position = m_angle = 0;
  }
  if (m_current.thimbles.empty()) m_shown = false;
}

void HPunctureShelf::BuildLists() {
  const auto brackets = static_cast<int32_t>(m_table.size());
  // The count comes first, then the values: three brackets give {3,0,1,2}.
  m_bracketValues = {brackets};
  for (int32_t i = 0; i < brackets; ++i) m_bracketValues.push_back(i);
  const auto n = static_cast<int32_t>(m_current.thimbles.size());
  // The count covers one entry more than there are channels, and the value for all channels leads:
  // four channels give {5,4,0,1,2,3}.
  m_channelValues = {n + 1, n};
  for (int32_t i = 0; i < n; ++i) m_channelValues.push_back(i);
}

void HPunctureShelf::Publish() {
  // The whole bracket is announced on each call, even when no flag is set, and ahead of the single
  // values.
  PublishMail(kBracketTarget, kPublishOp, reinterpret_cast<intptr_t>(&m_current));
  const auto publish = [&](bool& changed, int32_t mail, intptr_t data) {
    if (!changed) return;
    // Cleared before the mail goes out, so that a Publish reached from a listener does not
    // announce the same change again.
    changed = false;
    PublishMail(mail, kPublishOp, data);
    HChangeCollector::Record(HIdentifiableVariant(kObjectId, mail, kPublishOp, static_cast<int32_t>(data)));
  };
  publish(m_bracketChanged, kBracketChanged, m_bracket);
  publish(m_channelChanged, kChannelChanged, m_channel);
  // Position and angle are sent as addresses of the mirrors, the other three as plain values; a
  // receiver must know which it gets.
  publish(m_positionChanged, kPositionChanged, reinterpret_cast<intptr_t>(&m_position));
  publish(m_angleChanged, kAngleChanged, reinterpret_cast<intptr_t>(&m_angle));
  publish(m_shownChanged, kShownChanged, m_shown ? 1 : 0);
}
