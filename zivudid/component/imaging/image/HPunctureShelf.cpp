#include "zivudid/component/imaging/image/HPunctureShelf.h"

#include "zivudid/application/UltraSys/SysCtrl/HChangeCollector.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/component/imaging/image/HImgQueryProxy.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"

namespace {

constexpr uint8_t kValueList = 37, kInit = 69, kQuery = 9, kQueryAlt = 79, kSet = 4;
constexpr uint16_t kPublishOp = 65;

bool IsQuery(uint8_t op) { return op == kQuery || op == kQueryAlt; }

// The integer operations with step 1; false for an operation that changes
// nothing.
bool IntegerOperation(uint8_t op, intptr_t data, int32_t& v) {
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

bool BooleanOperation(uint8_t op, intptr_t data, bool& v) {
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
  HObject asker;
  const auto* proxy = reinterpret_cast<const HImgQueryProxy*>(asker.SendMail(B_TRANSMITTER_ID, IMG_MAIL_QUERY_PROXY, 0, 0));
  return proxy ? proxy->GetProbeId() : 0;
}

void HPunctureShelf::OnMail(HMessage& record) {
  const auto op = static_cast<uint8_t>(record.param & 0xFF);
  switch (record.mailId) {
    case kOwnMail:
      if (op == kInit) Init();
      else if (IsQuery(op)) record.result = reinterpret_cast<intptr_t>(&m_current);
      return;
    case kChannelMail: {
      if (op == kValueList) {
        record.result = reinterpret_cast<intptr_t>(m_channelValues.data());
        return;
      }
      if (IsQuery(op) || !IntegerOperation(op, record.data, m_channel)) {
        record.result = m_channel;
        return;
      }
      ClampAll();
      record.result = m_channel;
      if (m_channel != m_current.selectedChannel) {
        m_current.selectedChannel = m_channel;
        Sync();
        m_channelChanged = true;
        Publish();
      }
      return;
    }
    case kBracketMail: {
      if (op == kValueList) {
        record.result = reinterpret_cast<intptr_t>(m_bracketValues.data());
        return;
      }
      if (IsQuery(op) || !IntegerOperation(op, record.data, m_bracket)) {
        record.result = m_bracket;
        return;
      }
      ClampAll();
      record.result = m_bracket;
      if (m_table.empty() || m_bracket == m_current.bracketIndex) return;
      LoadBracket();
      Sync();
      m_bracketChanged = m_channelChanged = m_shownChanged = true;
      Publish();
      return;
    }
    case kShownMail: {
      const bool before = m_shown;
      if (!IsQuery(op)) BooleanOperation(op, record.data, m_shown);
      // A bracket without channels has no guide to show.
      if (m_current.thimbles.empty()) m_shown = false;
      record.result = m_shown ? 1 : 0;
      if (m_shown != before) {
        m_shownChanged = true;
        Publish();
      }
      return;
    }
    case kListMail:
      record.result = m_table.empty() ? 0 : reinterpret_cast<intptr_t>(&m_table);
      return;
    default:
      HObject::OnMail(record);
  }
}

void HPunctureShelf::Init() {
  int32_t probe = static_cast<int32_t>(SendMail(CURRENT_PROBE_PARAM_ID, PROBE_MAIL_CURRENT, kQuery, 0) & 0xFFFF);
  if (probe == 0) probe = CurrentBImageProbe();
  if (!GetProbeShelfSpecs(m_table, probe)) m_table.clear();
  if (m_table.empty()) {
    m_current.Clear(HPunctureShelfSpec::kNoProbe);
  } else {
    m_current = m_table.front();
    m_current.bracketIndex = 0;
    const auto channels = static_cast<int32_t>(m_current.thimbles.size());
    m_current.selectedChannel = channels == 1 ? 0 : channels;
  }
  Sync();
  BuildLists();
  m_bracketChanged = m_channelChanged = m_shownChanged = true;
  Publish();
}

void HPunctureShelf::ClampAll() {
  const auto last = static_cast<int32_t>(m_table.size()) - 1;
  if (m_bracket > last) m_bracket = 0;
  if (m_bracket < 0) m_bracket = last < 0 ? 0 : last;
  const auto n = static_cast<int32_t>(m_current.thimbles.size());
  if (n <= 1) {
    m_channel = 0;
  } else {
    if (m_channel > n) m_channel = 0;
    if (m_channel < 0) m_channel = n;
  }
}

void HPunctureShelf::LoadBracket() {
  // By list position: the table's own record index may skip an empty one.
  m_current = m_table[static_cast<size_t>(m_bracket)];
  m_current.bracketIndex = static_cast<int16_t>(m_bracket);
  m_current.selectedChannel = 0;
  BuildLists();
}

void HPunctureShelf::Sync() {
  m_bracket = m_current.bracketIndex;
  m_channel = m_current.selectedChannel;
  if (m_current.thimbles.empty()) m_shown = false;
}

void HPunctureShelf::BuildLists() {
  const auto brackets = static_cast<int32_t>(m_table.size());
  m_bracketValues = {brackets};
  for (int32_t i = 0; i < brackets; ++i) m_bracketValues.push_back(i);
  const auto n = static_cast<int32_t>(m_current.thimbles.size());
  m_channelValues = {n + 1, n};
  for (int32_t i = 0; i < n; ++i) m_channelValues.push_back(i);
}

void HPunctureShelf::Publish() {
  PublishMail(kBracketTarget, kPublishOp, reinterpret_cast<intptr_t>(&m_current));
  const auto publish = [&](bool& changed, int32_t mail, intptr_t data) {
    if (!changed) return;
    changed = false;
    PublishMail(mail, kPublishOp, data);
    HChangeCollector::Record(HIdentifiableVariant(kObjectId, mail, kPublishOp, static_cast<int32_t>(data)));
  };
  publish(m_bracketChanged, kBracketChanged, m_bracket);
  publish(m_channelChanged, kChannelChanged, m_channel);
  publish(m_shownChanged, kShownChanged, m_shown ? 1 : 0);
}
