/*
 * Stores two preset files: one exam mode's map from probe to pattern, and the common list of exam
 * modes with a value for every key. Both servers fill in defaults and then load, so the records
 * read are laid over entries that already exist. Key and value travel as separate records, and a
 * value counts only after its key. Other objects work by mail, copying the data out or handing in
 * a replacement that is then saved. Once a block has been read, the map server adds missing probes
 * and replaces patterns that a probe does not offer.
 */
#include "zivudid/application/preset/HExamPodMap.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/application/UltraSys/probedata/HProbeData.h"
#include "zivudid/application/preset/HExamModeConfigLibServer.h"
#include "zivudid/application/preset/HExamPodMapDlgEx.h"
#include "zivudid/application/preset/HPresetFramworkInterfaceImp.h"
#include "zivudid/application/preset/HPresetFields.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/HSettingsPresetServers.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {

// These values are stored in the files, so changing one makes ReadRecord stop recognising records
// already saved.
enum PodTag : uint32_t {
  TAG_COMMON_GROUP = 0x00804001,
  TAG_COMMON_KEY = 0x00804002,
  TAG_COMMON_VALUE = 0x00804003,
  TAG_MAP_GROUP = 0x00804004,
  TAG_MAP_PROBE = 0x00804005,
  TAG_MAP_PATTERN = 0x00804006,
};

bool WriteU16Record(HIOBuffer& s, uint32_t tag, uint16_t v) {
  uint8_t b[2];
  PutLE16(b, v);
  return WritePresetRecord(s, tag, 2, b);
}

// Reads a group of key and value records: value records of up to 4 bytes
// give their low 16 bits; longer ones and other tags are skipped.
template <class Take>
bool ReadKeyValueGroup(HIOBuffer& s, uint32_t keyTag, uint32_t valueTag, Take&& take) {
  // The buffer starts as zeros, so a record shorter than 4 bytes is widened with zeros: the bytes
  // 07 00 give 7.
  return ReadGroupRecords(s, [&](uint32_t tag, uint32_t length) {
    if ((tag != keyTag && tag != valueTag) || length > 4) return SkipPresetRecord(s, length);
    uint8_t b[4] = {};
    if (!ReadPresetBytes(s, length, b)) return false;
    take(tag == keyTag, static_cast<uint16_t>(GetLE32(b) & 0xFFFF));
    return true;
  });
}

}  // namespace

// ---------------------------------------------------------------- list

HExamPodMapCommonList& HExamPodMapCommonList::operator=(const HExamPodMapCommonList& o) {
  // Clearing first would destroy the source when a list is assigned to itself. The items are held
  // by unique_ptr, so they are copied one by one and the two lists share nothing.
  if (this == &o) return *this;
  Clear();
  for (const auto& item : o.m_items) m_items.push_back(std::make_unique<HExamPodMapCommonItem>(*item));
  return *this;
}

// The list keeps ownership of the item; the pointer dies with the next Clear or assignment.
HExamPodMapCommonItem* HExamPodMapCommonList::Find(uint16_t key) const {
  for (const auto& item : m_items)
    if (item->examMode == key) return item.get();
  return nullptr;
}

void HExamPodMapCommonList::Set(uint16_t key, uint16_t value) {
  if (HExamPodMapCommonItem* item = Find(key)) item->value = value;
  else m_items.push_back(std::make_unique<HExamPodMapCommonItem>(HExamPodMapCommonItem{key, value}));
}

uint16_t ExamPodMapFindPod(const HExamPodMap& map, uint16_t probe) {
  for (const HExamProbePodMapItem& e : map)
    if (e.probe == probe) return e.pattern;
  return 0xFFFF;
}

// Updates the probe's first entry if there is one. Otherwise a probe of 1 or more takes the first
// empty slot, since kNoProbe is -1 as a signed number, and the map grows only when no slot is
// free. Setting probe 5 to 7 in {2,0},{0xFFFF,0} gives {2,0},{5,7}.
void ExamPodMapSetPod(HExamPodMap& map, uint16_t probe, uint16_t pattern) {
  for (HExamProbePodMapItem& e : map)
    if (e.probe == probe) {
      e.pattern = pattern;
      return;
    }
  if (static_cast<int16_t>(probe) >= 1) {
    for (HExamProbePodMapItem& e : map)
      if (static_cast<int16_t>(e.probe) < 0) {
        e = {probe, pattern};
        return;
      }
  }
  map.push_back({probe, pattern});
}

// -------------------------------------------------------------- common

HExamPodMapCommonServer::HExamPodMapCommonServer(HObject* parent, int32_t objectId, int32_t serverId)
    : HDataServerBase(parent, objectId, serverId) {
  SetKeyName("EOD_COMMON_DATA");
  SetVersion(1);
  SetFolderName("EOD\\");
  SetFileName("EOD.PSD");
  // Must come before Load: ReadRecord only changes keys that are already in the list, so an empty
  // list would take nothing from the file.
  SetDefaults();
  Load();
  // The service function by which the user opens the map editor.
  HFuncItem item;
  item.Set(FUNC_POD_MAP_EDITOR, 6, 0, objectId, MAIL_POD_EDITOR, 0, 0, 0, "EOD", 0, nullptr, 0);
  GetFuncItemCatalog().AddItem(item);
}

void HExamPodMapCommonServer::SetDefaults() {
  m_list.Clear();
  for (uint16_t k = 0; k < 50; ++k) m_list.Set(k, 0);
}

bool HExamPodMapCommonServer::WriteOwnRecords(HIOBuffer& s) {
  if (m_list.Items().empty()) return true;
  if (!WritePresetGroupStart(s, TAG_COMMON_GROUP)) return false;
  // Writes in key order whatever the order in the list; keys of 50 and above are not stored.
  for (uint16_t k = 0; k < 50; ++k) {
    const HExamPodMapCommonItem* item = m_list.Find(k);
    if (item && !(WriteU16Record(s, TAG_COMMON_KEY, k) && WriteU16Record(s, TAG_COMMON_VALUE, item->value))) return false;
  }
  return WritePresetEndRecord(s, TAG_COMMON_GROUP);
}

bool HExamPodMapCommonServer::ReadRecord(HIOBuffer& s, uint32_t tag, uint32_t length) {
  if (tag != TAG_COMMON_GROUP || length != kPresetGroupLength) return HDataServerBase::ReadRecord(s, tag, length);
  HExamPodMapCommonItem* pending = nullptr;
  return ReadKeyValueGroup(s, TAG_COMMON_KEY, TAG_COMMON_VALUE, [&](bool isKey, uint16_t v) {
    if (isKey) {
      // An unknown key leaves pending null, so its value is dropped. Clearing pending after use
      // also makes a second value without a new key do nothing.
      pending = m_list.Find(v);
    } else if (pending) {
      pending->value = v;
      pending = nullptr;
    }
  });
}

// Offers patterns 0 to 99 for any probe; which of them a given probe really has is for
// GetProbePodPatterns to say.
void HExamPodMapCommonServer::FillPatternList(std::vector<HExamPodDesc>& list) {
  list.clear();
  for (int32_t i = 0; i < kPatternCount; ++i) {
    HExamPodDesc d;
    d.pattern = static_cast<int16_t>(i);
    std::snprintf(d.name, sizeof d.name, "Pattern %d", i);
    std::snprintf(d.text, sizeof d.text, "Pattern %d", i);
    list.push_back(d);
  }
}

void HExamPodMapCommonServer::OnMail(HMessage& r) {
  switch (r.mailId) {
    case MAIL_POD_COMMON_LIST: {
      auto* list = reinterpret_cast<HExamPodMapCommonList*>(r.data);
      if (!list) return;
      // Param 24 copies the list out to the sender, 20 takes the sender's list in; other values
      // leave both untouched.
      if (r.param == 24) {
        *list = m_list;
      } else if (r.param == 20) {
        // The new list is in force before the save, and stays so in memory even if the answer is
        // kPodSaveFailed.
        m_list = *list;
        r.result = Save() ? kPodSaved : kPodSaveFailed;
      }
      return;
    }
    case MAIL_POD_PATTERNS:
      if (auto* list = reinterpret_cast<std::vector<HExamPodDesc>*>(r.data)) FillPatternList(*list);
      return;
    case MAIL_POD_EDITOR: {
      HExamPodMapDlgEx editor(this);
      editor.DoModal();
      return;
    }
    default: HDataServerBase::OnMail(r); return;
  }
}

// ----------------------------------------------------------------- map

HExamPodMapServer::HExamPodMapServer(HObject* parent, int32_t objectId, int32_t serverId, int32_t examModeId)
    : HDataServerBase(parent, objectId, serverId), m_examMode(examModeId) {
  SetKeyName("EOD_DATA");
  SetVersion(1);
  SetFolderName("EOD\\");
  SetFileName("ExamPODMap.PSD");
  SetReportErrors(false);
  // Defaults lay out the slots that StoreEntry fills during Load, so they have to be there first.
  SetDefaults();
  Load();
}

void HExamPodMapServer::SetDefaults() {
  m_map.clear();
  std::vector<int32_t> probes;
  GetPodProbeList(probes);
  if (probes.empty()) {
    m_map.push_back({static_cast<uint16_t>(kFallbackProbeId), 0});
    return;
  }
  // Listed probes start with pattern 0, and empty slots pad the map to 32: with 5 probes, 27 slots
  // stay free for probes found in the file or the exam mode.
  for (int32_t p : probes) m_map.push_back({static_cast<uint16_t>(p), 0});
  while (m_map.size() < kPodMapSlots) m_map.push_back({kNoProbe, 0});
}

bool HExamPodMapServer::WriteOwnRecords(HIOBuffer& s) {
  if (m_map.empty()) return true;
  if (!WritePresetGroupStart(s, TAG_MAP_GROUP)) return false;
  // Empty slots are written too, as probe 0xFFFF; when read back they match an empty slot and
  // leave it empty.
  for (const HExamProbePodMapItem& e : m_map)
    if (!WriteU16Record(s, TAG_MAP_PROBE, e.probe) || !WriteU16Record(s, TAG_MAP_PATTERN, e.pattern)) return false;
  return WritePresetEndRecord(s, TAG_MAP_GROUP);
}

// Unlike ExamPodMapSetPod this never grows the map: a new probe read from the file is dropped when
// no empty slot is left.
void HExamPodMapServer::StoreEntry(uint16_t probe, uint16_t pattern) {
  for (HExamProbePodMapItem& e : m_map)
    if (e.probe == probe) {
      e.pattern = pattern;
      return;
    }
  for (HExamProbePodMapItem& e : m_map)
    if (e.probe == kNoProbe) {
      e = {probe, pattern};
      return;
    }
}

bool HExamPodMapServer::ReadRecord(HIOBuffer& s, uint32_t tag, uint32_t length) {
  if (tag != TAG_MAP_GROUP || length != kPresetGroupLength) return HDataServerBase::ReadRecord(s, tag, length);
  bool pending = false;
  uint16_t probe = 0;
  return ReadKeyValueGroup(s, TAG_MAP_PROBE, TAG_MAP_PATTERN, [&](bool isKey, uint16_t v) {
    if (isKey) {
      probe = v;
      pending = true;
    } else if (pending) {
      StoreEntry(probe, v);
      pending = false;
    }
  });
}

bool HExamPodMapServer::AddExamModeProbes() {
  // The parent node supplies the exam mode, and the library fills in the probes that belong to it.
  const auto examMode = static_cast<uint16_t>(NotifyParentData(NOTIFY_EXAM_MODE_ID, 0));
  std::vector<int16_t> probes;
  SendMail(EXAM_LIBRARY_ID, MAIL_EXAM_MODE_PROBES, examMode, reinterpret_cast<intptr_t>(&probes));
  bool added = false;
  for (int16_t p : probes) {
    // ExamPodMapFindPod answers 0xFFFF for a missing probe, which is -1 as a signed number; a
    // pattern of 0 or more means the probe already has an entry.
    if (p < 1 || static_cast<int16_t>(ExamPodMapFindPod(m_map, static_cast<uint16_t>(p))) >= 0) continue;
    for (HExamProbePodMapItem& e : m_map)
      if (e.probe == kNoProbe) {
        e = {static_cast<uint16_t>(p), 0};
        added = true;
        break;
      }
  }
  return added;
}

void HExamPodMapServer::ValidatePods() {
  std::vector<int32_t> probes;
  GetPodProbeList(probes);
  for (int32_t p : probes) {
    // A probe without an entry gives -1 here, which is not a pattern number, so it gets an entry
    // with its first pattern.
    const auto current = static_cast<int16_t>(ExamPodMapFindPod(m_map, static_cast<uint16_t>(p)));
    std::vector<int32_t> patterns;
    GetProbePodPatterns(p, patterns);
    // With no patterns known there is nothing to check against, so the stored choice stays. If the
    // probe offers 3 and 5 and the map holds 0, the entry becomes 3.
    if (patterns.empty() || std::find(patterns.begin(), patterns.end(), current) != patterns.end()) continue;
    ExamPodMapSetPod(m_map, static_cast<uint16_t>(p), static_cast<uint16_t>(patterns.front()));
  }
}

void HExamPodMapServer::OnBlockRead() {
  // The file is written beside the one being read and put in its place, so
  // saving here leaves the read undisturbed.
  if (AddExamModeProbes()) Save();
  // Runs after the save, so patterns replaced here are changed in memory and reach the file with a
  // later save.
  ValidatePods();
}

int32_t HExamPodMapServer::GetPod(int32_t probe) {
  // Probe 0 stands for the current probe, which the library returns in the upper 16 bits:
  // 0x00030002 gives probe 3.
  if (probe == 0) probe = static_cast<int32_t>((SendMail(EXAM_LIBRARY_ID, MAIL_EXAM_CURRENT, 0, 0) >> 16) & 0xFFFF);
  const auto pattern = static_cast<int16_t>(ExamPodMapFindPod(m_map, static_cast<uint16_t>(probe)));
  // A probe without an entry answers pattern 0, so callers never see a negative number.
  return pattern < 0 ? 0 : pattern;
}

void HExamPodMapServer::OnMail(HMessage& r) {
  switch (r.mailId) {
    case MAIL_POD_SET:
      // Probe and pattern share one number: 0x00050007 sets probe 5 to pattern 7.
      ExamPodMapSetPod(m_map, static_cast<uint16_t>((r.data >> 16) & 0xFFFF), static_cast<uint16_t>(r.data & 0xFFFF));
      Save();
      return;
    case MAIL_POD_RELOAD_DEFAULTS: {
      // The copy lets a failed restore put the map back. Defaults are set before the base class
      // handles the restore, so entries it does not supply end up with defaults and not with
      // earlier edits.
      HExamPodMap before = m_map;
      SetDefaults();
      HMessage reload(r.sender, r.receiver, MAIL_PRESET_RESTORE_BLOCK, r.param, r.data);
      HDataServerBase::OnMail(reload);
      r.result = reload.result;
      if (reload.result) Save();
      else m_map = before;
      return;
    }
    case MAIL_POD_SET_MAP:
      if (auto* in = reinterpret_cast<const HExamPodMap*>(r.data)) {
        // The map is replaced as a whole, not merged, so the sender must pass the entries it wants
        // to keep.
        m_map = *in;
        r.result = Save() ? kPodSaved : kPodSaveFailed;
      }
      return;
    case MAIL_POD_GET_MAP:
      if (auto* out = reinterpret_cast<HExamPodMap*>(r.data)) *out = m_map;
      return;
    case EXAM_MAIL_POD_GET: r.result = GetPod(static_cast<int32_t>(r.data)); return;
    default: HDataServerBase::OnMail(r); return;
  }
}
