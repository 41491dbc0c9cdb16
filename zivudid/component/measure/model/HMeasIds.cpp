#include "zivudid/component/measure/model/HMeasIds.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "src/kernel/HInterrupt.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"

HMeasGlobalIdGenerator::HMeasGlobalIdGenerator(int32_t generatedBase, int32_t generalBase, int32_t studyOpBase,
                                               int32_t userBase)
    : m_generalCounter(generalBase),
      m_generatedCounter(generatedBase),
      m_generatedBase(generatedBase),
      m_generalBase(generalBase),
      m_userCounter(userBase),
      m_userBase(userBase),
      m_studyOpBase(studyOpBase),
      m_studyOpCounter(studyOpBase) {}

HMeasGlobalIdGenerator* HMeasGlobalIdGenerator::GetInstance() { return HMeasPoolDefEx::GetInstance()->Generator(); }

namespace {
bool IsUserKind(int32_t kind) { return kind >= 9 && kind <= 12; }
}  // namespace

int32_t HMeasGlobalIdGenerator::NextId(int32_t kind) {
  if (kind == 6) return ++m_generatedCounter;
  if (IsUserKind(kind)) return ++m_userCounter;
  if (kind == 8) return ++m_studyOpCounter;
  return ++m_generalCounter;
}

int32_t HMeasGlobalIdGenerator::NoteUsedId(int32_t kind, int32_t id) {
  if (kind == 6) {
    if (m_generatedCounter < id && id < m_generalBase) m_generatedCounter = id;
  } else if (IsUserKind(kind)) {
    if (m_userCounter < id) m_userCounter = id;
  } else if (kind == 8) {
    if (m_studyOpCounter < id && id < m_userBase) m_studyOpCounter = id;
  } else if (m_generalCounter < id && id < m_studyOpBase) {
    m_generalCounter = id;
  }
  return id;
}

bool HMeasGlobalIdGenerator::AssignUid(int32_t id) {
  if (id <= m_userBase) return false;
  char uid[kMeasUidChars + 1];
  if (!TryMakeMeasUid(uid)) return false;
  HMeasIdGuidMap& map = GetMeasIdNameMap();
  // A new UID must not be one some other id already has: the running counter
  // makes that impossible within a run, but a map loaded from presets holds
  // UIDs of earlier runs, which may have used the same root and second.
  while (map.FindId(uid) != -1)
    if (!TryMakeMeasUid(uid)) return false;
  return map.Add(id, uid);
}

bool HMeasGlobalIdGenerator::RenewUid(int32_t id) {
  if (id <= m_userBase) return false;
  char uid[kMeasUidChars + 1];
  if (!TryMakeMeasUid(uid)) return false;
  HMeasIdGuidMap& map = GetMeasIdNameMap();
  while (map.FindId(uid) != -1)
    if (!TryMakeMeasUid(uid)) return false;
  map.Remove(id);
  return map.Add(id, uid);
}

int32_t HMeasGlobalIdGenerator::ClassifyId(int32_t id) {
  if (id <= m_generatedBase) return 13;
  if (id <= m_generalBase) return 6;
  if (id > m_userBase) return 11;
  return 7;
}

// ------------------------------------------------------------ id/UID map

bool HMeasIdGuidMap::Add(int32_t id, const char* uid) {
  if (m_locked || m_uids.count(id)) return false;
  m_uids.emplace(id, uid ? std::string(uid).substr(0, kMeasUidChars) : std::string());
  return true;
}

bool HMeasIdGuidMap::Remove(int32_t id) {
  if (m_locked) return false;
  return m_uids.erase(id) != 0;
}

bool HMeasIdGuidMap::SetUid(int32_t id, const char* uid) {
  if (m_locked) return false;
  auto it = m_uids.find(id);
  if (it == m_uids.end()) return false;
  it->second = uid ? std::string(uid).substr(0, kMeasUidChars) : std::string();
  return true;
}

const char* HMeasIdGuidMap::FindUid(int32_t id) const {
  auto it = m_uids.find(id);
  return it == m_uids.end() ? nullptr : it->second.c_str();
}

int32_t HMeasIdGuidMap::FindId(const char* uid) const {
  if (!uid) return -1;
  for (const auto& [id, text] : m_uids)
    if (text == uid) return id;
  return -1;
}

void HMeasIdGuidMap::Clear() {
  if (!m_locked) m_uids.clear();
}

bool HMeasIdGuidMap::TryLock(int32_t owner) {
  if (m_locked) return false;
  m_locked = true;
  m_owner = owner;
  return true;
}

HMeasIdGuidMap::Cursor::Cursor(HMeasIdGuidMap& map) : m_map(map) {
  m_owned = m_map.TryLock(0);
  m_at = m_map.m_uids.begin();
}

bool HMeasIdGuidMap::Cursor::Next() {
  if (!Mine()) return false;
  if (m_first) {
    m_first = false;
    m_at = m_map.m_uids.begin();
  } else if (m_at != m_map.m_uids.end()) {
    ++m_at;
  }
  return m_at != m_map.m_uids.end();
}

const char* HMeasIdGuidMap::Cursor::GetUid() const {
  return Mine() && !m_first && m_at != m_map.m_uids.end() ? m_at->second.c_str() : nullptr;
}
int32_t HMeasIdGuidMap::Cursor::GetId() const {
  return Mine() && !m_first && m_at != m_map.m_uids.end() ? m_at->first : -1;
}

void HMeasIdGuidMap::Cursor::Release() {
  if (m_owned) m_map.Unlock();
  m_owned = false;
}

HMeasIdGuidMap& GetMeasIdNameMap() {
  // Never destroyed: definitions destroyed at exit still take their ids out.
  static HMeasIdGuidMap* map = new HMeasIdGuidMap;
  return *map;
}

// ------------------------------------------------------------ UIDs

namespace {
std::string g_uidRoot;
int32_t g_uidCounter = 1;
constexpr const char* kDefaultUidRoot = "1.2.826.0.1.3680043.10.1163";

void AppendPiece(char* out, const char* piece) {
  size_t n = std::strlen(out);
  if (n < static_cast<size_t>(kMeasUidChars)) {
    std::strncat(out, piece, static_cast<size_t>(kMeasUidChars) - n);
    n = std::strlen(out);
  }
  while (n > 0 && out[n - 1] == '.') out[--n] = '\0';
}
}  // namespace

void SetMeasUidRoot(const char* root) { g_uidRoot = root ? root : ""; }
const char* GetMeasUidRoot() { return g_uidRoot.empty() ? kDefaultUidRoot : g_uidRoot.c_str(); }

int32_t MeasUidDateTimeValue(const HMeasUidClock& when) {
  const uint32_t date =
      static_cast<uint32_t>(((when.year > 1980 ? when.year - 1980 : 0) << 9) | (when.month << 5) | when.day) & 0xFFFFu;
  const uint32_t time = static_cast<uint32_t>((when.hour << 11) | (when.minute << 5) | when.second) & 0xFFFFu;
  return static_cast<int32_t>((date << 16) | time);
}

char* MakeMeasUidAt(char* out, const char* root, const HMeasUidClock& when) {
  out[0] = '\0';
  AppendPiece(out, root ? root : GetMeasUidRoot());
  char piece[24];
  // The magnitude is taken in 64 bits: the word of a year after 2043 is
  // negative, and its magnitude may not fit back into 32 bits.
  const int64_t value = MeasUidDateTimeValue(when);
  std::snprintf(piece, sizeof piece, ".%lld", static_cast<long long>(value < 0 ? -value : value));
  AppendPiece(out, piece);
  const int64_t counter = g_uidCounter;
  if (g_uidCounter < INT32_MAX) ++g_uidCounter;
  std::snprintf(piece, sizeof piece, ".%lld", static_cast<long long>(counter < 0 ? -counter : counter));
  AppendPiece(out, piece);
  return out;
}

char* MakeMeasUid(char* out, const char* root) {
  const HDateTime now = CurrentDateTime();
  const HMeasUidClock when{now.GetYear(), now.GetMonth(), now.GetDay(), now.GetHour(), now.GetMinute(),
                           now.time.GetSecond()};
  return MakeMeasUidAt(out, root, when);
}

bool TryMakeMeasUid(char* out) { return MakeMeasUid(out, nullptr)[0] != '\0'; }

bool RenewMeasParamUid() {
  char uid[kMeasUidChars + 1];
  HMeasIdGuidMap& map = GetMeasIdNameMap();
  if (!TryMakeMeasUid(uid)) return false;
  while (map.FindId(uid) != -1)
    if (!TryMakeMeasUid(uid)) return false;
  return map.SetUid(kMeasParamUidId, uid) || map.Add(kMeasParamUidId, uid);
}
