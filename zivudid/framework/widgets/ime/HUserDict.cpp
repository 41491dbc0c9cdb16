#include "zivudid/framework/widgets/ime/HUserDict.h"

#include <algorithm>
#include <cstring>

#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HFileFind.h"

namespace {
constexpr int64_t kMaxUserFile = 64 * 1024 * 1024;

// The non-space runs of a unit's 32 text bytes, trailing spaces cut.
std::string TrimmedUnitText(const HUserCnDict::DictUint& unit) {
  size_t n = sizeof(unit.szText);
  while (n > 1 && unit.szText[n - 1] == ' ') --n;
  return std::string(unit.szText, n);
}
}  // namespace

HUserDict::HUserDict(const char* indexPath, const char* dictPath) {
  if (indexPath && dictPath) {
    m_strIndexPath = indexPath;
    m_strDictPath = dictPath;
    m_bValid = true;
  }
}

void HUserDict::Save() {
  if (!m_bSaveEnabled) return;
  SaveIndex();
  SaveData();
}

void HUserDict::EnsureFolder(const std::string& path) {
  const size_t slash = path.rfind('\\');
  if (slash == std::string::npos) return;
  const std::string folder = path.substr(0, slash);
  HFsObj fs;
  if (!folder.empty() && !fs.IsDirectory(folder.c_str())) fs.MakeDir(folder.c_str());
}

bool HUserDict::ReadOrCreate(const std::string& path, std::vector<uint8_t>& bytes) {
  bytes.clear();
  HFile file;
  if (!file.Open(path.c_str(), HFile::MODE_READ_WRITE)) return false;
  const int64_t size = file.GetSize();
  if (size < 0 || size > kMaxUserFile) return false;
  bytes.resize(static_cast<size_t>(size));
  const int32_t got = size > 0 ? file.Read(bytes.data(), static_cast<int32_t>(size)) : 0;
  bytes.resize(static_cast<size_t>(std::max(got, 0)));
  file.Close();
  return got >= 0;
}

bool HUserDict::ReplaceWith(const std::string& path, const std::vector<uint8_t>& bytes) {
  const std::string temp = path + ".new";
  HFile file;
  if (!file.Open(temp.c_str(), HFile::MODE_CREATE_TRUNCATE)) return false;
  bool ok = file.Write(bytes.data(), static_cast<int32_t>(bytes.size())) == static_cast<int32_t>(bytes.size());
  ok = file.Flush() && ok;
  ok = file.Close() && ok;
  HFsObj fs;
  if (ok) ok = fs.ReplaceFile(temp.c_str(), path.c_str());
  if (!ok) fs.DeleteFile(temp.c_str());
  return ok;
}

// ------------------------------------------------------------ phrase book

HUserCnDict::HUserCnDict(const char* indexPath, const char* dictPath) : HUserDict(indexPath, dictPath) { Load(); }

HUserCnDict::~HUserCnDict() {
  for (DictUint* unit : m_vecUnits) delete unit;
}

void HUserCnDict::Load() {
  if (!m_bValid) return;
  EnsureFolder(m_strDictPath);
  std::vector<uint8_t> bytes;
  // Counts are believed only as far as the file holds whole records.
  if (!ReadOrCreate(m_strIndexPath, bytes)) m_bFilesReadable = false;
  if (bytes.size() >= 4) {
    const int64_t claimed = static_cast<int32_t>(GetLE32(bytes.data()));
    const int64_t present = static_cast<int64_t>(bytes.size() - 4) / kIndexRecordSize;
    m_nIndexSize = static_cast<int32_t>(std::clamp<int64_t>(claimed, 0, present));
    m_nSavedIndexSize = m_nIndexSize;
    m_vecIndex.reserve(static_cast<size_t>(m_nIndexSize) + 50);
    m_vecIndex.assign(static_cast<size_t>(m_nIndexSize), DictIndex{});
    for (int32_t i = 0; i < m_nIndexSize; ++i) {
      const uint8_t* r = bytes.data() + 4 + static_cast<size_t>(i) * kIndexRecordSize;
      std::memcpy(m_vecIndex[i].szKey, r, sizeof(m_vecIndex[i].szKey));
      m_vecIndex[i].szKey[sizeof(m_vecIndex[i].szKey) - 1] = '\0';
      m_vecIndex[i].nPos = static_cast<int32_t>(GetLE32(r + 36));
    }
  }
  if (!ReadOrCreate(m_strDictPath, bytes)) m_bFilesReadable = false;
  if (bytes.size() >= 4) {
    const int64_t claimed = static_cast<int32_t>(GetLE32(bytes.data()));
    const int64_t present = static_cast<int64_t>(bytes.size() - 4) / kUnitRecordSize;
    m_nItemSize = static_cast<int32_t>(std::clamp<int64_t>(claimed, 0, present));
    m_vecUnits.reserve(static_cast<size_t>(m_nItemSize) + 50);
    for (int32_t i = 0; i < m_nItemSize; ++i) {
      const uint8_t* r = bytes.data() + 4 + static_cast<size_t>(i) * kUnitRecordSize;
      auto* unit = new DictUint;
      std::memcpy(unit->szText, r, sizeof(unit->szText));
      unit->nNext = static_cast<int32_t>(GetLE32(r + 32));
      m_vecUnits.push_back(unit);
    }
  }
}

int32_t HUserCnDict::FindPosition(const char* key) {
  if (!m_bValid || m_vecIndex.empty() || !key) return -1;
  const int32_t first = std::strcmp(key, m_vecIndex.front().szKey);
  const int32_t last = std::strcmp(key, m_vecIndex.back().szKey);
  if (first != 0 && last != 0 && (first < 0) == (last < 0)) return -1;
  int32_t lo = 0, hi = static_cast<int32_t>(m_vecIndex.size()) - 1;
  while (lo <= hi) {
    const int32_t mid = (lo + hi) / 2;
    const int32_t c = std::strcmp(key, m_vecIndex[mid].szKey);
    if (c == 0) return m_vecIndex[mid].nPos;
    if (c < 0)
      hi = mid - 1;
    else
      lo = mid + 1;
  }
  return -1;
}

std::vector<int32_t> HUserCnDict::ChainOf(int32_t head) const {
  std::vector<int32_t> chain;
  std::vector<bool> seen(static_cast<size_t>(std::max(m_nItemSize, 0)), false);
  for (int32_t unit = head; unit >= 0 && unit < m_nItemSize && !seen[unit];) {
    seen[unit] = true;
    chain.push_back(unit);
    unit = m_vecUnits[unit]->nNext;
    if (unit == 0) break;
  }
  return chain;
}

int32_t HUserCnDict::CountChars(int32_t unit) const {
  if (unit < 0 || unit >= m_nItemSize) return 0;
  int32_t count = 0;
  for (int32_t n : ChainOf(unit))
    for (char c : m_vecUnits[n]->szText)
      if (c != ' ') ++count;
  return count / 2;
}

void HUserCnDict::AddWord(const char* key, const char* phrase) {
  if (!key || !phrase) return;
  const size_t keyLength = std::strlen(key);
  // An empty phrase would only blank the head of a chain.
  if (keyLength == 0 || keyLength >= 36 || std::strlen(phrase) > 32 || !*phrase) return;
  const int32_t p = FindPosition(key);
  if (p == -1) {
    const int32_t number = m_nItemSize;
    InsertIndex(key, number);
    AppendUnit(phrase, 0, number);
  } else {
    PromoteWord(phrase, p);
  }
}

void HUserCnDict::InsertIndex(const char* key, int32_t position) {
  DictIndex record;
  std::memcpy(record.szKey, key, std::strlen(key));
  record.nPos = position;
  if (m_vecIndex.empty() || std::strcmp(key, m_vecIndex.back().szKey) > 0) {
    m_vecIndex.push_back(record);
  } else if (std::strcmp(key, m_vecIndex.front().szKey) < 0) {
    m_vecIndex.insert(m_vecIndex.begin(), record);
  } else {
    int32_t lo = 0, hi = static_cast<int32_t>(m_vecIndex.size()) - 1;
    while (lo <= hi) {
      const int32_t mid = (lo + hi) / 2;
      if (std::strcmp(key, m_vecIndex[mid].szKey) < 0)
        hi = mid - 1;
      else
        lo = mid + 1;
    }
    m_vecIndex.insert(m_vecIndex.begin() + lo, record);
  }
  ++m_nIndexSize;
}

void HUserCnDict::AppendUnit(const char* phrase, int32_t next, int32_t number) {
  auto* unit = new DictUint;
  std::memset(unit->szText, ' ', sizeof(unit->szText));
  std::memcpy(unit->szText, phrase, std::strlen(phrase));
  unit->nNext = next;
  m_vecUnits.push_back(unit);
  ++m_nItemSize;
  m_vecDirtyUnits.push_back(number);
}

std::string HUserCnDict::BuildChainText(const std::vector<int32_t>& chain, const char* phrase) const {
  std::string t;
  t.reserve(std::strlen(phrase) + 32 * chain.size());
  for (size_t i = 0; i < chain.size(); ++i) {
    if (i) t += ' ';
    t += TrimmedUnitText(*m_vecUnits[chain[i]]);
  }
  const std::string p = phrase;
  for (size_t at = t.find(p); at != std::string::npos; at = t.find(p, at + 1)) {
    const bool startOk = at == 0 || t[at - 1] == ' ';
    const size_t end = at + p.size();
    const bool endOk = end == t.size() || t[end] == ' ';
    if (!startOk || !endOk) continue;
    if (end == t.size()) {
      t.erase(at);
      if (!t.empty()) t.pop_back();
    } else {
      t.erase(at, p.size() + 1);
    }
    break;
  }
  return t.empty() ? p : p + " " + t;
}

void HUserCnDict::PromoteWord(const char* phrase, int32_t position) {
  std::vector<int32_t> chain = ChainOf(position);
  if (chain.empty()) return;  // a damaged index record names no unit
  const size_t c = chain.size();
  const std::string t = BuildChainText(chain, phrase);
  std::vector<size_t> splits{0};
  size_t cursor = 0;
  while (t.size() - cursor >= 33) {
    size_t at = cursor + 32;
    while (at > cursor && t[at] != ' ') --at;
    if (at == cursor) break;  // phrases never exceed 32 bytes, so a space is there
    splits.push_back(at);
    cursor = at + 1;
  }
  splits.push_back(t.size());
  const size_t pieces = splits.size() - 1;
  while (chain.size() < pieces) chain.push_back(m_nItemSize++);
  for (size_t b = 0; b < pieces; ++b) {
    if (b >= c) m_vecUnits.push_back(new DictUint);
    size_t from = splits[b];
    while (from < splits[b + 1] && t[from] == ' ') ++from;
    DictUint& unit = *m_vecUnits[chain[b]];
    std::memset(unit.szText, ' ', sizeof(unit.szText));
    std::memcpy(unit.szText, t.data() + from, std::min<size_t>(splits[b + 1] - from, sizeof(unit.szText)));
    unit.nNext = b + 1 < pieces ? chain[b + 1] : 0;
  }
  m_vecDirtyUnits.insert(m_vecDirtyUnits.end(), chain.begin(), chain.end());
}

void HUserCnDict::SaveIndex() {
  if (!m_bValid || !m_bFilesReadable || m_nIndexSize == m_nSavedIndexSize) return;
  std::vector<uint8_t> bytes(4 + m_vecIndex.size() * kIndexRecordSize, 0);
  PutLE32(bytes.data(), static_cast<uint32_t>(m_nIndexSize));
  for (size_t i = 0; i < m_vecIndex.size(); ++i) {
    uint8_t* r = bytes.data() + 4 + i * kIndexRecordSize;
    std::memcpy(r, m_vecIndex[i].szKey, sizeof(m_vecIndex[i].szKey));
    PutLE32(r + 36, static_cast<uint32_t>(m_vecIndex[i].nPos));
  }
  // Marked saved only once it is on disk, so the next save tries again.
  if (ReplaceWith(m_strIndexPath, bytes)) m_nSavedIndexSize = m_nIndexSize;
}

void HUserCnDict::SaveData() {
  if (!m_bValid || !m_bFilesReadable || m_vecDirtyUnits.empty()) return;
  std::vector<uint8_t> bytes(4 + m_vecUnits.size() * kUnitRecordSize, 0);
  PutLE32(bytes.data(), static_cast<uint32_t>(m_nItemSize));
  for (size_t n = 0; n < m_vecUnits.size(); ++n) {
    uint8_t* r = bytes.data() + 4 + n * kUnitRecordSize;
    std::memcpy(r, m_vecUnits[n]->szText, sizeof(m_vecUnits[n]->szText));
    PutLE32(r + 32, static_cast<uint32_t>(m_vecUnits[n]->nNext));
  }
  if (ReplaceWith(m_strDictPath, bytes)) m_vecDirtyUnits.clear();
}

// ---------------------------------------------------------- English words

HUserEnDict::HUserEnDict(const char* indexPath, const char* dictPath) : HUserDict(indexPath, dictPath) { Load(); }

void HUserEnDict::Load() {
  if (!m_bValid) return;
  std::vector<uint8_t> bytes;
  HFile file;
  // Both files are installed: a missing one is never created here.
  auto readExisting = [&](const std::string& path) {
    bytes.clear();
    if (!file.Open(path.c_str(), HFile::MODE_READ_WRITE_EXISTING)) return false;
    const int64_t size = file.GetSize();
    if (size > 0 && size <= kMaxUserFile) {
      bytes.resize(static_cast<size_t>(size));
      const int32_t got = file.Read(bytes.data(), static_cast<int32_t>(size));
      bytes.resize(static_cast<size_t>(std::max(got, 0)));
    }
    file.Close();
    return true;
  };
  if (readExisting(m_strIndexPath) && bytes.size() >= 4) {
    const int64_t claimed = static_cast<int32_t>(GetLE32(bytes.data()));
    m_nIndexSize = static_cast<int32_t>(std::clamp<int64_t>(claimed, 0, static_cast<int64_t>(bytes.size() - 4) / 6));
    m_vecIndex.assign(static_cast<size_t>(m_nIndexSize), DictIndex{});
    for (int32_t i = 0; i < m_nIndexSize; ++i) {
      const uint8_t* r = bytes.data() + 4 + static_cast<size_t>(i) * 6;
      std::memcpy(m_vecIndex[i].szKey, r, 2);
      m_vecIndex[i].nPos = static_cast<int32_t>(GetLE32(r + 2));
    }
  }
  if (readExisting(m_strDictPath) && bytes.size() >= 4) {
    const int64_t claimed = static_cast<int32_t>(GetLE32(bytes.data()));
    m_nDataSize = static_cast<int32_t>(std::clamp<int64_t>(claimed, 0, static_cast<int64_t>(bytes.size() - 4)));
    m_pData.assign(static_cast<size_t>(m_nDataSize) + 1, ' ');
    std::memcpy(m_pData.data(), bytes.data() + 4, static_cast<size_t>(m_nDataSize));
  }
}

int32_t HUserEnDict::FindPosition(const char* text) {
  if (!m_bValid || m_vecIndex.empty() || !text) return -1;
  if (std::strcmp(text, m_vecIndex.front().szKey) < 0) return -1;
  int32_t hi = static_cast<int32_t>(m_vecIndex.size()) - 1;
  if (std::strcmp(text, m_vecIndex[hi].szKey) >= 0) return m_vecIndex[hi].nPos;
  int32_t lo = 0;
  while (lo <= hi) {
    const int32_t mid = (lo + hi) / 2;
    const int32_t c = std::strcmp(text, m_vecIndex[mid].szKey);
    if (c == 0) return m_vecIndex[mid].nPos;
    if (c < 0)
      hi = mid - 1;
    else
      lo = mid + 1;
  }
  return m_vecIndex[std::max(hi, 0)].nPos;
}

uint16_t HUserEnDict::UseOf(int32_t counter) const {
  if (counter < 0 || counter + 2 > m_nDataSize) return 0;
  return GetLE16(reinterpret_cast<const uint8_t*>(m_pData.data()) + counter);
}

void HUserEnDict::IncreaseUse(int32_t counter) {
  if (counter < 0 || counter + 2 > m_nDataSize) return;
  auto* p = reinterpret_cast<uint8_t*>(m_pData.data()) + counter;
  const uint16_t use = GetLE16(p);
  if (use < 0xFFFF) PutLE16(p, static_cast<uint16_t>(use + 1));
  m_vecDirtyCounters.push_back(counter);
}

void HUserEnDict::SaveData() {
  if (!m_bValid || m_vecDirtyCounters.empty() || m_pData.empty()) return;
  std::vector<uint8_t> bytes(4 + static_cast<size_t>(m_nDataSize));
  PutLE32(bytes.data(), static_cast<uint32_t>(m_nDataSize));
  std::memcpy(bytes.data() + 4, m_pData.data(), static_cast<size_t>(m_nDataSize));
  // Counters that could not be written stay queued for the next save.
  if (ReplaceWith(m_strDictPath, bytes)) m_vecDirtyCounters.clear();
}
