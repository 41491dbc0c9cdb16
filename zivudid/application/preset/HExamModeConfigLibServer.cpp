
/*
 * Keeps the exam-mode library, stores it as tagged records in a preset file and answers the mails
 * by which other objects list, select and change exam modes. The constructor fills in the factory
 * exam modes and then loads the file over them; after a block is read, OnBlockRead restores the
 * stored order and runs the validators. Mails work on that one library, handing out descriptions,
 * deep copies or its address. The current probe and exam mode are cached beside it and asked for
 * while the probe is still 0.
 */
#include "zivudid/application/preset/HExamModeConfigLibServer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/application/UltraSys/probedata/HProbeData.h"
#include "zivudid/application/preset/HLocalePresetServer.h"
#include "zivudid/application/preset/HPresetFields.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/HSettingsPresetServers.h"
#include "zivudid/application/preset/application/HProbeAlias.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {

// TAG_ID and TAG_PROBE_ID occur in more than one group, so what they mean depends on the group
// being read: TAG_ID names the record itself in a mode group, but an entry of the probe's list in
// a probe group.
enum LibraryTag : uint32_t {
  TAG_ID = 0x806000,
  TAG_MARKER = 0x806001,
  TAG_MODE_GROUP = 0x806002,
  TAG_PROBE_LIST = 0x806003,
  TAG_PROBE_COUNT = 0x806004,
  TAG_PROBE = 0x806005,
  TAG_PROBE_MODES = 0x806006,
  TAG_PROBE_ID = 0x806007,
  TAG_USER_NAME = 0x806008,
  TAG_APPLICATION = 0x806009,
  TAG_DEFAULTS = 0x80600A,
  TAG_USER_DEFINED = 0x80600B,
};

struct FactoryMode {
  int16_t id, application;
  const char* shortName;
  const char* longName;
};
const FactoryMode kFactoryModes[] = {
    {0, 0, "ABD", "Abdomen"},         {1, 3, "Cardiac", "Cardiology"},       {2, 2, "GYN", "Gynecology"},
    {4, 1, "OB", "Obstetrics"},       {6, 5, "Kidney", "Kidney"},            {11, 6, "Carotid", "Carotid"},
    {16, 5, "Urology", "Urology"},    {18, 7, "Orthopedic", "Orthopedic"},   {10, 4, "SMP", "Small Parts"},
    {23, 4, "MSK", "Musculoskeletal"}, {24, 4, "Nerve Blocks", "Nerve Blocks"}, {33, 6, "VAS", "Vascular"},
};
// The name a user-defined exam mode is shown under until the user names it.
constexpr const char* kUserModeName = "User#01";

// Values are stored as four little-endian bytes, so 35 becomes 23 00 00 00 in hex.
bool WriteValue(HIOBuffer& s, uint32_t tag, int32_t v) {
  uint8_t b[4];
  PutLE32(b, static_cast<uint32_t>(v));
  return WritePresetRecord(s, tag, 4, b);
}

// The first 4 bytes of a record as a value; the rest is skipped.
bool ReadValue(HIOBuffer& s, uint32_t length, int32_t& value) {
  // A record shorter than four bytes leaves the upper bytes zero: FF FF reads as 65535, which
  // callers that narrow to int16_t take as -1.
  uint8_t b[4] = {};
  uint32_t take = std::min<uint32_t>(length, 4);
  if (take && !ReadPresetBytes(s, take, b)) return false;
  value = static_cast<int32_t>(GetLE32(b));
  // Skipping the remainder leaves the stream at the next record even when this one is longer than
  // a value.
  return length == take || SkipPresetRecord(s, length - take);
}

void CopyName(char* to, size_t size, const char* from) {
  // Clearing the whole field ends the name with a null, since at most size - 1 bytes are copied,
  // and leaves no stale bytes behind it. A null source gives an empty name.
  std::memset(to, 0, size);
  if (from) std::memcpy(to, from, strnlen(from, size - 1));
}

}  // namespace

HExamModeConfigLibServer::HExamModeConfigLibServer(HObject* parent, int32_t objectId, int32_t serverId)
    : HDataServerBase(parent, objectId, serverId) {
  SetKeyName("EXAMMODE_CONFIG_DATA");
  SetVersion(1);
  // The defaults must be in place before Load, because reading a mode group fills in records that
  // FindExamMode finds and creates new ones just for user-defined ids.
  SetDefaults();
  SetFileName("ExamModeConfigLib.PSD");
  SubscribeMail(MAIL_EXAM_SAVE_AS, ANY_SENDER);
  m_systemLanguage = static_cast<uint32_t>(SendMail(LOCALE_STORE_ID, MAIL_LOCALE_LANGUAGE_FIELD, 24, 0));
  m_fileOrder.clear();
  Load();
  // The service function by which the user opens the exam type dialog.
  HFuncItem item;
  item.Set(FUNC_EXAM_TYPES, 6, 0, objectId, MAIL_EXAM_OPEN_TYPES, 0, 0, 0, "Exam Type Configuration", 0, nullptr, 0);
  GetFuncItemCatalog().AddItem(item);
}

HExamModeConfigLibServer::~HExamModeConfigLibServer() { UnsubscribeMail(MAIL_EXAM_SAVE_AS, ANY_SENDER); }

// Offers each factory exam mode on each installed probe. If the pod reports no probe,
// kFallbackProbeId stands in, so that the probe maps are not left empty.
void HExamModeConfigLibServer::SetDefaults() {
  m_library.Clear();
  std::vector<int32_t> installed;
  GetPodProbeList(installed);
  std::vector<int16_t> probes;
  for (int32_t p : installed) probes.push_back(static_cast<int16_t>(p));
  if (probes.empty()) probes.push_back(kFallbackProbeId);
  for (const FactoryMode& f : kFactoryModes) {
    auto* r = new ExamModeRecord;
    r->id = f.id;
    r->userDefined = IsUserExamModeId(f.id);
    r->application = f.application;
    r->shortName = f.shortName;
    r->longName = f.longName;
    r->probes = probes;
    m_library.modes.push_back(r);
  }
  std::vector<int16_t> ids;
  for (const FactoryMode& f : kFactoryModes) ids.push_back(f.id);
  for (int16_t p : probes) {
    m_library.probeModes[p] = ids;
    // Id 0 is the first entry of kFactoryModes, so this default is also the front of the probe's
    // list.
    m_library.probeDefaults[p] = 0;
  }
}

// ------------------------------------------------------------------- file

bool HExamModeConfigLibServer::WriteOwnRecords(HIOBuffer& s) {
  // The order of the records matters to the reader. The marker comes first because it empties
  // m_fileOrder, which the mode groups then fill. The defaults come last because reading a probe
  // group resets that probe's default to -1.
  if (m_library.modes.empty()) return true;
  if (!WriteValue(s, TAG_MARKER, static_cast<int32_t>(0xBEEFBEEF))) return false;
  for (const ExamModeRecord* r : m_library.modes) {
    bool ok = WritePresetGroupStart(s, TAG_MODE_GROUP) && WriteValue(s, TAG_ID, r->id) &&
              WriteValue(s, TAG_USER_DEFINED, r->userDefined) && WriteValue(s, TAG_APPLICATION, r->application) &&
              WritePresetRecord(s, TAG_USER_NAME, sizeof r->userName, r->userName) &&
              WritePresetGroupStart(s, TAG_PROBE_LIST) &&
              WriteValue(s, TAG_PROBE_COUNT, static_cast<int32_t>(r->probes.size()));
    // Once a write has failed, ok stays false and the remaining values are not attempted; the
    // check below then ends the whole write.
    for (int16_t p : r->probes) ok = ok && WriteValue(s, TAG_PROBE, p);
    if (!ok || !WritePresetEndRecord(s, TAG_PROBE_LIST) || !WritePresetEndRecord(s, TAG_MODE_GROUP)) return false;
  }
  if (m_library.probeModes.empty()) return true;
  for (const auto& [probe, ids] : m_library.probeModes) {
    bool ok = WritePresetGroupStart(s, TAG_PROBE_MODES) && WriteValue(s, TAG_PROBE_ID, probe);
    for (int16_t id : ids) ok = ok && WriteValue(s, TAG_ID, id);
    if (!ok || !WritePresetEndRecord(s, TAG_PROBE_MODES)) return false;
  }
  bool ok = WritePresetGroupStart(s, TAG_DEFAULTS);
  for (const auto& [probe, id] : m_library.probeDefaults) ok = ok && WriteValue(s, TAG_PROBE_ID, probe) && WriteValue(s, TAG_ID, id);
  return ok && WritePresetEndRecord(s, TAG_DEFAULTS);
}

bool HExamModeConfigLibServer::ReadRecord(HIOBuffer& s, uint32_t tag, uint32_t length) {
  if (tag == TAG_MARKER) {
    int32_t v;
    if (!ReadValue(s, length, v)) return false;
    m_fileMarker = static_cast<uint32_t>(v);
    m_fileOrder.clear();
    return true;
  }
  // The length tells a group from a plain record, so a group tag with an ordinary length goes to
  // the base class like an unknown tag.
  if (length == kPresetGroupLength) {
    if (tag == TAG_MODE_GROUP) return ReadExamModeGroup(s);
    if (tag == TAG_PROBE_MODES) return ReadProbeExamGroup(s);
    if (tag == TAG_DEFAULTS) return ReadProbeDefaultGroup(s);
  }
  return HDataServerBase::ReadRecord(s, tag, length);
}

bool HExamModeConfigLibServer::ReadExamModeGroup(HIOBuffer& s) {
  // The id record picks the target for the records after it, so it has to come first in the group,
  // as WriteOwnRecords puts it. An id such as 3, neither in the library nor a user slot, leaves
  // the target null and the rest of its group is skipped.
  ExamModeRecord* target = nullptr;
  return ReadGroupRecords(s, [&](uint32_t tag, uint32_t length) {
    int32_t v = 0;
    if (tag == TAG_ID && length != kPresetGroupLength) {
      if (!ReadValue(s, length, v)) return false;
      const auto id = static_cast<int16_t>(v);
      target = m_library.FindExamMode(id);
      // A user-defined exam mode lives only in this file: it is made again
      // here, so that it survives a restart (within the library's 50 slots).
      if (!target && IsUserExamModeId(id) && m_library.modes.size() < kMaxExamModes) {
        target = new ExamModeRecord;
        target->id = id;
        // This value and the application hold until the group's own TAG_USER_DEFINED and
        // TAG_APPLICATION records replace them.
        target->userDefined = 1;
        target->shortName = kUserModeName;
        target->longName = kUserModeName;
        m_library.modes.push_back(target);
      }
      if (target) m_fileOrder.push_back(id);
      return true;
    }
    if (target && tag == TAG_PROBE_LIST && length == kPresetGroupLength) return ReadProbeListGroup(s, target);
    // A name is taken only at the exact size of the field; with any other length it is skipped and
    // the old name stays.
    if (target && tag == TAG_USER_NAME && length == sizeof target->userName) {
      if (!ReadPresetBytes(s, length, target->userName)) return false;
      // The file's bytes need not contain a null, and Describe reads the name as a C string.
      target->userName[sizeof target->userName - 1] = '\0';
      return true;
    }
    if (target && (tag == TAG_APPLICATION || tag == TAG_USER_DEFINED) && length != kPresetGroupLength) {
      if (!ReadValue(s, length, v)) return false;
      (tag == TAG_APPLICATION ? target->application : target->userDefined) = static_cast<int16_t>(v);
      return true;
    }
    return SkipPresetRecord(s, length);
  });
}

// Reads the two value tags of a group in order; every other record is skipped.
template <class Take>
bool ReadValueGroup(HIOBuffer& s, uint32_t first, uint32_t second, Take&& take) {
  return ReadGroupRecords(s, [&](uint32_t tag, uint32_t length) {
    if ((tag != first && tag != second) || length == kPresetGroupLength) return SkipPresetRecord(s, length);
    int32_t v = 0;
    if (!ReadValue(s, length, v)) return false;
    take(tag == first, v);
    return true;
  });
}

bool HExamModeConfigLibServer::ReadProbeListGroup(HIOBuffer& s, ExamModeRecord* target) {
  // The stored list replaces the factory one instead of adding to it. Probes count only after a
  // positive TAG_PROBE_COUNT, and the size limit keeps a damaged file from growing the list
  // without end.
  target->probes.clear();
  int32_t count = -1;
  return ReadValueGroup(s, TAG_PROBE_COUNT, TAG_PROBE, [&](bool isCount, int32_t v) {
    if (isCount) count = v;
    else if (count > 0 && target->probes.size() < 0x10000) target->probes.push_back(static_cast<int16_t>(v));
  });
}

bool HExamModeConfigLibServer::ReadProbeExamGroup(HIOBuffer& s) {
  // Points into the map, whose elements stay where they are when others are inserted, so it
  // remains valid while the group is read. It is null until a probe id of 0 or more arrives, and
  // ids read meanwhile are dropped.
  std::vector<int16_t>* list = nullptr;
  return ReadValueGroup(s, TAG_PROBE_ID, TAG_ID, [&](bool isProbe, int32_t v) {
    const auto value = static_cast<int16_t>(v);
    if (isProbe) {
      list = nullptr;
      if (value >= 0) {
        list = &m_library.probeModes[value];
        list->clear();
        // The -1 marks a default not read yet; the defaults group or HDefaultExModeValidator puts
        // an exam mode in its place.
        m_library.probeDefaults[value] = -1;
      }
    } else if (list && list->size() < 0x10000) {
      list->push_back(value);
    }
  });
}

bool HExamModeConfigLibServer::ReadProbeDefaultGroup(HIOBuffer& s) {
  // An id belongs to the last probe id before it; ids that follow no probe, or a negative one, are
  // ignored.
  int16_t probe = -1;
  return ReadValueGroup(s, TAG_PROBE_ID, TAG_ID, [&](bool isProbe, int32_t v) {
    if (isProbe) probe = static_cast<int16_t>(v);
    else if (probe >= 0) m_library.probeDefaults[probe] = static_cast<int16_t>(v);
  });
}

// Swaps each exam mode named in the file into its stored position. With modes {0, 1, 2, 4} and
// file order {4, 0}, the first step gives {4, 1, 2, 0} and the second {4, 0, 2, 1}; modes the file
// does not name end up where the swaps leave them.
void HExamModeConfigLibServer::ApplyFileOrder() {
  auto& modes = m_library.modes;
  for (size_t i = 0; i < m_fileOrder.size() && i < modes.size(); ++i) {
    auto it = std::find_if(modes.begin(), modes.end(), [&](ExamModeRecord* r) { return r->id == m_fileOrder[i]; });
    if (it != modes.end()) std::iter_swap(it, modes.begin() + static_cast<std::ptrdiff_t>(i));
  }
  m_fileOrder.clear();
}

// The order of these steps matters. The file order goes first, because a newly added probe takes
// the first exam mode as its default. The pod pass precedes the mode pass, which would otherwise
// give a new probe a partial entry that the pod pass then leaves alone. Defaults are chosen once
// both have filled the map, and the last pass carries the map back into the records.
void HExamModeConfigLibServer::OnBlockRead() {
  ApplyFileOrder();
  HPodVariesValidator podVaries;
  m_library.Apply(&podVaries);
  HExModeVariesValidator modeVaries;
  m_library.Apply(&modeVaries);
  HDefaultExModeValidator defaults;
  m_library.Apply(&defaults);
  HProbeExModeMapValidator probeMap;
  m_library.Apply(&probeMap);
}

// ------------------------------------------------------------------ mails

HExamModeDesc HExamModeConfigLibServer::Describe(const ExamModeRecord& r) const {
  HExamModeDesc d;
  d.id = r.id;
  d.userDefined = r.userDefined;
  d.application = r.application;
  // A name given by the user serves as both short and long name and is not translated.
  if (r.userName[0]) {
    CopyName(d.name, sizeof d.name, r.userName);
    CopyName(d.longName, sizeof d.longName, r.userName);
    return d;
  }
  CopyName(d.name, sizeof d.name, r.shortName ? Translate(r.shortName) : "");
  CopyName(d.longName, sizeof d.longName, r.longName ? Translate(r.longName) : "");
  // User-defined exam modes without a name share one text, so the slot number tells them apart: id
  // 35 gets " 1" and id 49 gets " 15". An empty translation gets no number.
  if (r.shortName && std::strcmp(r.shortName, kUserModeName) == 0 && d.name[0]) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, " %d", r.id - 34);
    // The limits leave room for the terminating null: at most 30 characters in the 32-byte name
    // and 62 in the 64-byte long name.
    if (std::strlen(d.name) + std::strlen(suffix) < 31) std::strcat(d.name, suffix);
    if (std::strlen(d.longName) + std::strlen(suffix) < 63) std::strcat(d.longName, suffix);
  }
  return d;
}

void HExamModeConfigLibServer::RefreshCurrent() {
  // Probe 0 stands for not known yet. Once a probe is set, by the answer here or by a mail, the
  // cached pair is used without asking again.
  if (m_currentProbe != 0) return;
  m_currentExamMode = static_cast<uint16_t>(SendMail(CURRENT_EXAM_PARAM_ID, EXAM_PARAM_MAIL_MODE, 9, 0) & 0xFFFF);
  m_currentProbe = static_cast<uint16_t>(SendMail(CURRENT_PROBE_PARAM_ID, PROBE_MAIL_CURRENT, 9, 0) & 0xFFFF);
}

bool HExamModeConfigLibServer::ReplaceLibrary(const ExamModeConfigLib* edited, bool touchPad) {
  // The library has room for 50 exam modes; a larger one is refused whole.
  if (!edited || edited->modes.size() > kMaxExamModes) return false;
  // The validator works on a private copy, so the sender's library is left unchanged.
  ExamModeConfigLib copy;
  copy.Assign(*edited);
  if (touchPad) {
    HTouchPadLayoutValidator validator;
    copy.Apply(&validator);
  }
  // Assign deletes the old records, so pointers to them are dead from here on. The loop below
  // sends out the address of each new record, which stays owned by m_library.
  m_library.Assign(copy);
  for (ExamModeRecord* r : m_library.modes)
    SendMail(EXAM_MODE_MANAGER_ID, MAIL_EXAM_RECORD_CHANGED, static_cast<uint16_t>(r->id), reinterpret_cast<intptr_t>(r));
  return Save();
}

// Lists the probe's exam modes with the default in front: ids {0, 1, 4} with default 4 come out as
// 4, 0, 1. Negative ids and ids without a record are left out, and a probe without an entry gives
// an empty list.
void HExamModeConfigLibServer::ListProbeExamModes(int16_t probeParam, std::vector<HExamModeDesc>& list) {
  list.clear();
  const int16_t probe = GetProbeAlias(probeParam);
  auto it = m_library.probeModes.find(probe);
  if (it == m_library.probeModes.end()) return;
  auto def = m_library.probeDefaults.find(probe);
  // A missing default is entered as exam mode 0 in the library itself, not just for this answer.
  if (def == m_library.probeDefaults.end()) def = m_library.probeDefaults.emplace(probe, 0).first;
  for (int16_t id : it->second) {
    if (id < 0) continue;
    const ExamModeRecord* r = m_library.FindExamMode(id);
    if (!r) continue;
    if (id == def->second) list.insert(list.begin(), Describe(*r));
    else list.push_back(Describe(*r));
  }
}

// Depending on the mail, r.data is a plain value or the address of an object that belongs to the
// sender. Lists are emptied before they are filled, and single answers go into r.result.
void HExamModeConfigLibServer::OnMail(HMessage& r) {
  switch (r.mailId) {
    case MAIL_EXAM_SAVE_AS:
      RefreshCurrent();
      // The exam mode goes in the high byte and the probe in the low one: mode 6 with probe 0x12
      // gives 0x0612. The parent receives the address of the live library, not a copy.
      r.result = NotifyParent(NOTIFY_SAVE_AS, static_cast<uint16_t>(((m_currentExamMode & 0xFF) << 8) | (m_currentProbe & 0xFF)),
                              reinterpret_cast<intptr_t>(&m_library));
      return;
    case MAIL_PRESET_SAVE: ReplaceLibrary(reinterpret_cast<const ExamModeConfigLib*>(r.data), r.param != 0); return;
    case MAIL_EXAM_LIST:
    case MAIL_EXAM_LIST_B: {
      auto* list = reinterpret_cast<std::vector<HExamModeDesc>*>(r.data);
      if (!list) return;
      list->clear();
      for (const ExamModeRecord* m : m_library.modes) list->push_back(Describe(*m));
      return;
    }
    case MAIL_EXAM_COPY_LIBRARY:
      // A deep copy: the sender's library owns its records and survives a later replacement of
      // this one.
      if (auto* out = reinterpret_cast<ExamModeConfigLib*>(r.data)) out->Assign(m_library);
      return;
    case MAIL_EXAM_APPLICATION: {
      const ExamModeRecord* m = nullptr;
      // With param 24 the sender names the exam mode in data; with 9 the cached current one is
      // meant. Other values, or an id without a record, give -1.
      if (r.param == 24) m = m_library.FindExamMode(static_cast<int16_t>(r.data));
      else if (r.param == 9) m = m_library.FindExamMode(static_cast<int16_t>(m_currentExamMode));
      r.result = m ? m->application : -1;
      return;
    }
    case MAIL_EXAM_OPEN_PANEL:
      RefreshCurrent();
      // Here the probe takes the high byte and the language the low one, unlike the save-as
      // notification.
      NotifyParent(NOTIFY_OPEN_MODE_PANEL, static_cast<uint16_t>(((m_currentProbe & 0xFF) << 8) | (m_systemLanguage & 0xFF)),
                   reinterpret_cast<intptr_t>(&m_library));
      return;
    case MAIL_EXAM_OPEN_TYPES: NotifyParent(NOTIFY_OPEN_TYPES, 0, 0); return;
    case MAIL_EXAM_SET_TYPES: {
      auto* list = reinterpret_cast<const std::vector<HExamModeDesc>*>(r.data);
      if (!list) return;
      // Descriptions with an id the library lacks are passed over, and the file is written once,
      // after the whole list.
      for (const HExamModeDesc& d : *list)
        if (ExamModeRecord* m = m_library.FindExamMode(d.id)) {
          m->application = d.application;
          m->userDefined = d.userDefined;
        }
      Save();
      return;
    }
    case MAIL_EXAM_SELECT:
      // The low word is the exam mode and the next one the probe, as MAIL_EXAM_CURRENT returns
      // them: 0x00120006 selects mode 6 on probe 0x12. The probe is cached as sent; only the
      // manager is given its alias.
      m_currentExamMode = static_cast<uint16_t>(r.data & 0xFFFF);
      m_currentProbe = static_cast<uint16_t>((r.data >> 16) & 0xFFFF);
      SendMail(EXAM_MODE_MANAGER_ID, MAIL_EXAM_SELECT, m_currentExamMode, GetProbeAlias(static_cast<int16_t>(m_currentProbe)));
      return;
    // Setting probe 0 makes the next RefreshCurrent ask for both the probe and the exam mode
    // again.
    case MAIL_EXAM_SET_PROBE: m_currentProbe = static_cast<uint16_t>(r.data & 0xFFFF); return;
    case MAIL_EXAM_PROBE_MODES:
      if (auto* list = reinterpret_cast<std::vector<HExamModeDesc>*>(r.data))
        ListProbeExamModes(static_cast<int16_t>(r.param), *list);
      return;
    case MAIL_EXAM_CURRENT:
      RefreshCurrent();
      r.result = (static_cast<intptr_t>(m_currentProbe) << 16) | m_currentExamMode;
      return;
    case MAIL_EXAM_MODE_PROBES: {
      auto* list = reinterpret_cast<std::vector<int16_t>*>(r.data);
      if (!list) return;
      list->clear();
      // An unknown exam mode leaves the list empty.
      if (const ExamModeRecord* m = m_library.FindExamMode(static_cast<int16_t>(r.param))) *list = m->probes;
      return;
    }
    default: return;
  }
}
