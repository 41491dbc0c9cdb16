#include "zivudid/peripheral/OpticalDiscFunc/discbackup/HISOImageBuilder.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>

#include "zivudid/peripheral/OpticalDiscFunc/discbackup/HISOWriter.h"
#include "zivudid/peripheral/OpticalDiscFunc/isofs/HIsoNumbers.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HFileFind.h"
#include "zivudid/peripheral/peripheral/common/src/HPeriPal.h"

namespace {

constexpr uint8_t ISO_OK = 60;
constexpr uint8_t ISO_BAD_LABEL = 2;
constexpr uint8_t ISO_OTHER_DRIVE = 46;
constexpr uint8_t ISO_TOO_DEEP = 54;
constexpr uint8_t ISO_NO_SOURCE = 24;
constexpr uint8_t ISO_BAD_TREE = 52;
constexpr uint8_t ISO_NO_ROOM = 22;
constexpr uint8_t ISO_WRITE_FAILED = 35;
constexpr int kMaxDepth = 7;
constexpr int kNameCut = 110;
constexpr size_t kMaxSourcePath = 1024;
constexpr uint64_t kMaxFileSize = 2147483648ull;
constexpr int32_t kDefaultPriority = 32767;
constexpr int32_t kCreatedPriority = 32768;
constexpr char kSystemId[] = "DUZAZUR";
constexpr char kPublisher[] = "DUZAZUR IMAGING";
constexpr char kApplication[] = "HALCYRA";

std::atomic<char> g_recorder{'E'};
std::string g_volumeId = "CDROM";

struct IsoDirectory;

struct IsoRecord {
  uint32_t extent = 0;
  uint32_t size = 0;
  uint8_t date[7] = {};
  uint8_t flags = 0;
  std::string id;
  uint32_t Length() const { return 33u + static_cast<uint32_t>(id.size()) + (id.size() % 2 == 0 ? 1u : 0u); }
};

struct IsoEntry {
  IsoRecord iso, joliet;
  std::string name, source;
  bool onMedium = false;
  bool directory = false;
  int32_t priority = kDefaultPriority;
  uint64_t dataSize = 0;
  IsoDirectory* child = nullptr;  // the directory a subdirectory entry names
};

struct IsoDirectory {
  IsoDirectory* parent = nullptr;
  std::vector<IsoDirectory*> children;
  std::vector<std::unique_ptr<IsoEntry>> entries;  // insertion order; the newest is last
  std::string path, name;
  int depth = 0;
  uint32_t isoSize = 0, jolietSize = 0;
  uint32_t isoExtent = 0, jolietExtent = 0;
  uint16_t isoNumber = 0, jolietNumber = 0;
  bool hasDot = false, hasDotDot = false;
  IsoEntry* self = nullptr;
};

struct PendingFile {
  std::string source;
  uint32_t block;
  uint64_t size;
};

uint32_t Blocks(uint64_t bytes) { return static_cast<uint32_t>((bytes + 2047) / 2048); }

// The name's first kNameCut bytes, ending after the last whole character
// that fits: half a character of several bytes would be another letter.
std::string CutName(const std::string& n) {
  size_t kept = 0;
  while (kept < n.size()) {
    const auto step = static_cast<size_t>(std::max(1, GetPeriPal().CharSize(n.c_str() + kept)));
    if (kept + step > static_cast<size_t>(kNameCut)) break;
    kept += step;
  }
  return n.substr(0, kept);
}

std::string Upper110(const std::string& n, bool replace) {
  std::string s = CutName(n);
  for (char& c : s) {
    if (replace && std::strchr("\"*/:<>?\\|", c) && c) c = '_';
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return s;
}

// The source name with every dot before a final dot made '_'.
std::string TrailingDots(const std::string& name) {
  std::string s = name;
  if (!s.empty() && s.back() == '.') {
    for (size_t i = s.size() - 1; i-- > 0 && s[i] == '.';) s[i] = '_';
  }
  return s;
}

void ToUcs2(const std::string& local, std::string& out) {
  std::vector<uint8_t> buffer((local.size() + 1) * 2 + 2, 0);
  int32_t written = 0;
  GetPeriPal().ToUnicodeString(local.c_str(), buffer.data(), static_cast<int32_t>(buffer.size()), true, &written);
  out.assign(reinterpret_cast<const char*>(buffer.data()), static_cast<size_t>(written));
}

// Listing date and time of the file layer as record bytes.
void DosDate(const HFindRecord& r, uint8_t* d) {
  d[0] = static_cast<uint8_t>((r.date >> 9) + 80);
  d[1] = static_cast<uint8_t>((r.date >> 5) & 15);
  d[2] = static_cast<uint8_t>(r.date & 31);
  d[3] = static_cast<uint8_t>(r.time >> 11);
  d[4] = static_cast<uint8_t>((r.time >> 5) & 63);
  d[5] = static_cast<uint8_t>((r.time & 31) * 2);
}

// The offset byte of a stamp, in 15-minute units: the host's zone at that
// wall time, by which other systems read the stamp back.
uint8_t OffsetByte(const struct tm& wall) { return static_cast<uint8_t>(static_cast<int8_t>(HostZoneMinutes(wall) / 15)); }

uint8_t GmtOffset(int64_t t) {
  struct tm local {};
  if (!GetPeriPal().LocalTime(&t, &local)) return 0;
  return OffsetByte(local);
}

// The offset byte of a record stamp (years since 1900 to seconds).
uint8_t RecordOffset(const uint8_t* d) {
  struct tm wall {};
  wall.tm_year = d[0];
  wall.tm_mon = d[1] - 1;
  wall.tm_mday = d[2];
  wall.tm_hour = d[3];
  wall.tm_min = d[4];
  wall.tm_sec = d[5];
  return OffsetByte(wall);
}

// Identifier compare of the record order: ';' first, then '.', then bytes.
int OrderKey(unsigned char c) { return c == ';' ? 0 : c == '.' ? 1 : c + 2; }
bool IsoBefore(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const int x = OrderKey(static_cast<unsigned char>(a[i])), y = OrderKey(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

std::string IsoKey(const std::string& id) { return id.substr(0, id.find(';')); }
std::string JolietKey(const std::string& id) {
  std::string k;
  for (size_t i = 0; i + 1 < id.size(); i += 2) {
    if (id[i] == 0 && id[i + 1] == ';') break;
    char lo = id[i + 1];
    if (id[i] == 0 && lo >= 'a' && lo <= 'z') lo = static_cast<char>(lo - 32);
    k += id[i];
    k += lo;
  }
  return k;
}

const char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

class Builder {
 public:
  Builder(HISOWriter* w, uint32_t start, BurnProgressNotice* p, const IsoExtentLookup& l)
      : m_writer(w), m_start(start), m_progress(p), m_lookup(l) {}
  uint8_t Run(const char* label, const std::vector<BurnSource>& sources, uint32_t freeKilobytes);

 private:
  void Step() {
    if (m_progress) m_progress->Step(1);
  }
  void BuildDate(uint8_t* d) {
    if (!m_haveBuildTime) {
      m_buildTime = GetPeriPal().Time(nullptr);
      m_haveBuildTime = true;
    }
    struct tm t {};
    if (GetPeriPal().LocalTime(&m_buildTime, &t)) {
      d[0] = static_cast<uint8_t>(t.tm_year);
      d[1] = static_cast<uint8_t>(t.tm_mon + 1);
      d[2] = static_cast<uint8_t>(t.tm_mday);
      d[3] = static_cast<uint8_t>(t.tm_hour);
      d[4] = static_cast<uint8_t>(t.tm_min);
      d[5] = static_cast<uint8_t>(t.tm_sec);
    }
    d[6] = GmtOffset(m_buildTime);
  }
  IsoDirectory* NewDirectory(IsoDirectory* parent, const std::string& path) {
    m_dirs.push_back(std::make_unique<IsoDirectory>());
    IsoDirectory* d = m_dirs.back().get();
    d->parent = parent ? parent : d;
    d->depth = parent ? parent->depth + 1 : 0;
    d->path = path;
    size_t cut = path.rfind('\\');
    d->name = cut == std::string::npos ? path : path.substr(cut + 1);
    if (parent) parent->children.push_back(d);
    return d;
  }
  IsoEntry* AddDot(IsoDirectory* d, bool dotdot) {
    auto e = std::make_unique<IsoEntry>();
    e->name = dotdot ? ".." : ".";
    e->directory = true;
    e->iso.flags = e->joliet.flags = 2;
    e->iso.id = e->joliet.id = std::string(1, dotdot ? '\1' : '\0');
    e->dataSize = 2048;
    BuildDate(e->iso.date);
    std::memcpy(e->joliet.date, e->iso.date, 7);
    (dotdot ? d->hasDotDot : d->hasDot) = true;
    d->entries.push_back(std::move(e));
    return d->entries.back().get();
  }
  IsoDirectory* FindChild(IsoDirectory* d, const std::string& name) {
    const std::string key = Upper110(name, false);
    for (IsoDirectory* c : d->children)
      if (Upper110(c->name, false) == key) return c;
    return nullptr;
  }
  bool Insert(IsoDirectory* d, const std::string& name, const HFindRecord& r, const std::string& source);
  bool Scan(IsoDirectory* d, const std::string& folder);
  bool Finish(IsoDirectory* d);
  bool ResolveIso(IsoDirectory* d);
  bool ResolveJoliet(IsoDirectory* d);
  void PreOrder(IsoDirectory* d, std::vector<IsoDirectory*>& out) {
    out.push_back(d);
    for (IsoDirectory* c : d->children) PreOrder(c, out);
  }
  bool PathTable(bool joliet, std::vector<uint8_t>& l, std::vector<uint8_t>& m, uint32_t blocks);
  void Descriptor(uint8_t* b, bool joliet);
  void RootRecord(uint8_t* b, bool joliet);
  void PlaceRecords(IsoDirectory* d, bool joliet, std::vector<uint8_t>& out);
  bool WriteBlocks(const uint8_t* data, size_t bytes) {
    return m_writer->Write(data, static_cast<int32_t>(bytes));
  }

  HISOWriter* m_writer;
  uint32_t m_start;
  BurnProgressNotice* m_progress;
  const IsoExtentLookup& m_lookup;
  std::vector<std::unique_ptr<IsoDirectory>> m_dirs;
  IsoDirectory* m_root = nullptr;
  std::vector<IsoDirectory*> m_order;
  std::vector<PendingFile> m_pending;
  uint32_t m_isoPathSize = 0, m_jolietPathSize = 0;
  uint32_t m_p = 0, m_j = 0;
  uint32_t m_isoL = 0, m_isoM = 0, m_jolL = 0, m_jolM = 0;
  int64_t m_buildTime = 0;
  bool m_haveBuildTime = false;
  uint8_t m_failure = ISO_BAD_TREE;
};

bool Builder::Insert(IsoDirectory* d, const std::string& name, const HFindRecord& r, const std::string& source) {
  const bool folder = (r.attribute & 0x10) != 0;
  if (!folder && (r.attribute & 0x08)) return true;  // a volume label is no entry
  if (!folder && r.size >= kMaxFileSize + 1) return false;
  const bool dot = name == "." || name == "..";
  if (folder && !dot && d->depth >= kMaxDepth) {
    m_failure = ISO_TOO_DEEP;
    return false;
  }
  const std::string key = Upper110(name, true);
  IsoEntry* e = nullptr;
  for (auto& x : d->entries)
    if (Upper110(x->name, false) == key) e = x.get();
  if (e && !dot) {
    if (folder != e->directory) return false;  // a file and a folder of one name cannot share a record
    if (folder) {
      IsoDirectory* c = FindChild(d, name);
      if (!c) c = NewDirectory(d, source);
      return Scan(c, source);
    }
  }
  if (!e) {
    d->entries.push_back(std::make_unique<IsoEntry>());
    e = d->entries.back().get();
    e->priority = IsoClashPriorityOf(name);
  }
  e->name = name;
  e->source = source;
  e->onMedium = !source.empty() && std::toupper(static_cast<unsigned char>(source[0])) == g_recorder.load();
  e->directory = folder;
  DosDate(r, e->iso.date);
  e->iso.date[6] = RecordOffset(e->iso.date);
  std::memcpy(e->joliet.date, e->iso.date, 7);
  e->iso.flags = e->joliet.flags = folder ? 2 : 0;
  e->dataSize = folder ? 2048 : r.size;
  e->iso.size = e->joliet.size = folder ? 2048 : r.size;
  if (dot) {
    e->iso.id = e->joliet.id = std::string(1, name == "." ? '\0' : '\1');
    (name == "." ? d->hasDot : d->hasDotDot) = true;
  } else {
    e->iso.id = IsoIdentifierOf(name, folder);
    // A Joliet name is the file's name as the user knows it: readers that
    // list Joliet names as they stand showed "report.pdf;1". The ISO 9660
    // identifier keeps its version, as its readers expect.
    ToUcs2(JolietNameOf(name), e->joliet.id);
  }
  return true;
}

// An empty listing is an empty folder only when the folder itself is
// there: a folder listed by its parent under a name that does not lead back
// to it (one the code page cannot spell), or gone since, lists nothing too.
bool FolderReachable(const std::string& folder) {
  std::string path = folder;
  while (path.size() > 3 && path.back() == '\\') path.pop_back();
  if (path.size() <= 3) return true;  // a drive's root
  HFileFind find;
  HFindRecord r;
  if (!find.FindFirst(path.c_str(), r)) return false;
  find.Close();
  return (r.attribute & FILE_ATTR_DIRECTORY) != 0;
}

bool Builder::Scan(IsoDirectory* d, const std::string& folder) {
  HFileFind find;
  HFindRecord r;
  const std::string pattern = folder + (folder.empty() || folder.back() != '\\' ? "\\*.*" : "*.*");
  std::vector<std::pair<std::string, HFindRecord>> listed;
  if (find.FindFirst(pattern.c_str(), r)) {
    do {
      std::string n = r.name;
      while (!n.empty() && n.back() == ' ') n.pop_back();
      listed.emplace_back(n, r);
    } while (find.FindNext(r));
    find.Close();
  } else if (find.GetError() != FILE_ERR_NOT_FOUND || !FolderReachable(folder)) {
    return false;  // a folder that cannot be listed would be left out
  }
  bool content = false;
  for (const auto& [n, rec] : listed)
    if (n != "." && n != "..") content = true;
  if (d->depth > kMaxDepth - 1) {
    if (!content) return true;
    m_failure = ISO_TOO_DEEP;  // its contents would be left out
    return false;
  }
  for (const auto& [n, rec] : listed) {
    // Names that cannot be one path component never join a path.
    if (n.empty() || n.find_first_of("\\/:") != std::string::npos) continue;
    if (folder.size() + n.size() + 2 > kMaxSourcePath) return false;
    if ((n == "." && d->hasDot) || (n == ".." && d->hasDotDot)) continue;
    if (!Insert(d, n, rec, folder + "\\" + n)) return false;
  }
  for (size_t i = d->entries.size(); i-- > 0;) {
    IsoEntry* e = d->entries[i].get();
    if (!e->directory || e->name == "." || e->name == "..") continue;
    IsoDirectory* c = FindChild(d, e->name);
    if (!c) c = NewDirectory(d, e->source);
    if (!Scan(c, e->source)) return false;
  }
  return true;
}

bool Builder::ResolveIso(IsoDirectory* d) {
  std::map<std::string, IsoEntry*> table;
  for (size_t i = d->entries.size(); i-- > 0;) {
    IsoEntry* e = d->entries[i].get();
    if (e->name == "." || e->name == "..") continue;  // their one-byte identifiers never clash
    auto it = table.find(IsoKey(e->iso.id));
    if (it == table.end()) {
      table[IsoKey(e->iso.id)] = e;
      continue;
    }
    IsoEntry* loser = e->priority < it->second->priority ? e : it->second;
    IsoEntry* keeper = loser == e ? it->second : e;
    std::string id = loser->iso.id.substr(0, 27);
    size_t dot = id.find('.');
    if (dot == 0 && id.find('.', 1) != std::string::npos) dot = id.rfind('.');
    std::string ext, stem;
    if (dot != std::string::npos) {
      ext = id.substr(dot);
      ext = ext.substr(0, ext.find(';'));
      stem = id.substr(0, dot);
    } else {
      stem = id.substr(0, id.find(';'));
    }
    stem = stem.substr(0, 5);
    bool found = false;
    for (int a = 0; a < 36 && !found; ++a)
      for (int b = 0; b < 36 && !found; ++b)
        for (int c = 0; c < 36 && !found; ++c) {
          std::string cand = stem + kDigits[a] + kDigits[b] + kDigits[c] + ext;
          if (table.count(cand)) continue;
          loser->iso.id = cand + (loser->directory ? "" : ";1");
          found = true;
        }
    if (!found) return false;
    table[it->first] = keeper;
    table[IsoKey(loser->iso.id)] = loser;
  }
  return true;
}

bool Builder::ResolveJoliet(IsoDirectory* d) {
  std::map<std::string, IsoEntry*> table;
  for (size_t i = d->entries.size(); i-- > 0;) {
    IsoEntry* e = d->entries[i].get();
    if (e->name == "." || e->name == "..") continue;
    if (!table.count(JolietKey(e->joliet.id))) {
      table[JolietKey(e->joliet.id)] = e;
      continue;
    }
    std::string id = e->joliet.id.substr(0, 250);
    size_t dot = std::string::npos, semi = std::string::npos;
    std::vector<size_t> dots;
    for (size_t k = 0; k + 1 < id.size(); k += 2) {
      if (id[k] == 0 && id[k + 1] == '.') dots.push_back(k);
      if (id[k] == 0 && id[k + 1] == ';' && semi == std::string::npos) semi = k;
    }
    if (!dots.empty()) dot = dots.size() > 1 && dots[0] == 0 ? dots.back() : dots[0];
    std::string ext, stem;
    if (dot != std::string::npos) {
      ext = id.substr(dot, semi != std::string::npos && semi > dot ? semi - dot : std::string::npos);
      stem = id.substr(0, dot);
    } else {
      stem = id.substr(0, semi);
    }
    stem = stem.substr(0, 100);
    bool found = false;
    for (int a = 0; a < 36 && !found; ++a)
      for (int b = 0; b < 36 && !found; ++b)
        for (int c = 0; c < 36 && !found; ++c) {
          std::string cand = stem;
          for (char ch : {kDigits[a], kDigits[b], kDigits[c]}) {
            cand += '\0';
            cand += ch;
          }
          cand += ext;
          if (table.count(JolietKey(cand))) continue;
          e->joliet.id = cand;
          found = true;
        }
    if (!found) return false;
    table[JolietKey(e->joliet.id)] = e;
  }
  return true;
}

bool Builder::Finish(IsoDirectory* d) {
  if (!d->hasDot) AddDot(d, false);
  if (!d->hasDotDot) AddDot(d, true);
  if (!ResolveIso(d) || !ResolveJoliet(d)) return false;
  for (auto& e : d->entries) {
    if (e->iso.Length() > 255 || e->joliet.Length() > 255) return false;
    if (e->directory && e->name != "." && e->name != "..") {
      const size_t n = e->iso.id.size(), j = e->joliet.id.size();
      m_isoPathSize += static_cast<uint32_t>(8 + n + (n % 2));
      m_jolietPathSize += static_cast<uint32_t>(8 + j + (j % 2));
      e->child = FindChild(d, e->name);
    }
  }
  if (d == m_root) {
    m_isoPathSize += 10;
    m_jolietPathSize += 10;
  }
  std::stable_sort(d->entries.begin(), d->entries.end(), [](const auto& a, const auto& b) {
    auto rank = [](const IsoEntry& e) { return e.iso.id == std::string(1, '\0') ? 0 : e.iso.id == "\1" ? 1 : 2; };
    if (rank(*a) != rank(*b)) return rank(*a) < rank(*b);
    return IsoBefore(a->iso.id, b->iso.id);
  });
  for (size_t i = 1; i < d->entries.size(); ++i) {
    const IsoEntry& a = *d->entries[i - 1];
    for (size_t k = i; k < d->entries.size(); ++k) {
      const IsoEntry& b = *d->entries[k];
      if (a.iso.id == b.iso.id || a.joliet.id == b.joliet.id) return false;
    }
  }
  for (bool joliet : {false, true}) {
    uint32_t off = 0;
    for (auto& e : d->entries) {
      const uint32_t len = joliet ? e->joliet.Length() : e->iso.Length();
      if (off % 2048 + len >= 2048 && off % 2048 != 0) off = (off / 2048 + 1) * 2048;
      off += len;
    }
    (joliet ? d->jolietSize : d->isoSize) = off;
  }
  for (auto& e : d->entries)
    if (e->name == ".") d->self = e.get();
  for (IsoDirectory* c : d->children)
    if (!Finish(c)) return false;
  return true;
}

void PutRecord(uint8_t* p, const IsoRecord& r) {
  const uint32_t len = r.Length();
  p[0] = static_cast<uint8_t>(len);
  p[1] = 0;
  IsoPutBoth32(p + 2, r.extent);
  IsoPutBoth32(p + 10, r.size);
  std::memcpy(p + 18, r.date, 7);
  p[25] = r.flags;
  IsoPutBoth16(p + 28, 1);
  p[32] = static_cast<uint8_t>(r.id.size());
  std::memcpy(p + 33, r.id.data(), r.id.size());
}

void Builder::PlaceRecords(IsoDirectory* d, bool joliet, std::vector<uint8_t>& out) {
  const uint32_t size = joliet ? d->jolietSize : d->isoSize;
  out.assign(static_cast<size_t>(Blocks(size)) * 2048, 0);
  uint32_t off = 0;
  for (auto& e : d->entries) {
    const IsoRecord& r = joliet ? e->joliet : e->iso;
    if (off % 2048 + r.Length() >= 2048 && off % 2048 != 0) off = (off / 2048 + 1) * 2048;
    PutRecord(out.data() + off, r);
    off += r.Length();
  }
}

bool Builder::PathTable(bool joliet, std::vector<uint8_t>& l, std::vector<uint8_t>& m, uint32_t blocks) {
  if (m_order.size() > 65534) return false;
  struct Row {
    IsoDirectory* d;
    std::string id;
  };
  std::vector<Row> rows;
  std::map<IsoDirectory*, uint16_t> number;
  for (size_t i = 0; i < m_order.size(); ++i) {
    IsoDirectory* d = m_order[i];
    std::string id = d == m_root ? std::string(1, '\0') : (joliet ? d->self->joliet.id : d->self->iso.id);
    if (d != m_root) {
      // A directory's identifier is the one its parent's record gives it.
      for (auto& e : d->parent->entries)
        if (e->child == d) id = joliet ? e->joliet.id : e->iso.id;
    }
    rows.push_back({d, id});
    number[d] = static_cast<uint16_t>(i + 1);
  }
  for (bool changed = true; changed;) {
    std::stable_sort(rows.begin() + 1, rows.end(), [&](const Row& a, const Row& b) {
      const uint16_t pa = number[a.d->parent], pb = number[b.d->parent];
      if (pa != pb) return pa < pb;
      if (joliet && a.id.size() != b.id.size()) return a.id.size() < b.id.size();
      return std::lexicographical_compare(a.id.begin(), a.id.end(), b.id.begin(), b.id.end(),
                                          [](char x, char y) { return static_cast<uint8_t>(x) < static_cast<uint8_t>(y); });
    });
    changed = false;
    for (size_t i = 0; i < rows.size(); ++i)
      if (number[rows[i].d] != i + 1) {
        number[rows[i].d] = static_cast<uint16_t>(i + 1);
        changed = true;
      }
  }
  l.assign(static_cast<size_t>(blocks) * 2048, 0);
  m.assign(l.size(), 0);
  size_t off = 0;
  for (const Row& r : rows) {
    const size_t n = r.id.size();
    if (off + 8 + n + 1 > l.size()) return false;
    const uint32_t extent = joliet ? r.d->jolietExtent : r.d->isoExtent;
    const uint16_t parent = number[r.d->parent];
    l[off] = m[off] = static_cast<uint8_t>(n);
    IsoPutLE32(l.data() + off + 2, extent);
    IsoPutBE32(m.data() + off + 2, extent);
    IsoPutLE16(l.data() + off + 6, parent);
    IsoPutBE16(m.data() + off + 6, parent);
    std::memcpy(l.data() + off + 8, r.id.data(), n);
    std::memcpy(m.data() + off + 8, r.id.data(), n);
    off += 8 + n + (n % 2);
    (joliet ? r.d->jolietNumber : r.d->isoNumber) = number[r.d];
  }
  return true;
}

void PutText(uint8_t* p, size_t width, const std::string& text) {
  std::memset(p, ' ', width);
  std::memcpy(p, text.data(), std::min(width, text.size()));
}
void PutUcs2(uint8_t* p, size_t width, const std::string& text) {
  std::memset(p, 0, width);
  // The text and one terminating character must fit the field.
  std::string t = text.substr(0, width / 2 > 0 ? width / 2 - 1 : 0);
  std::string u;
  ToUcs2(t, u);
  std::memcpy(p, u.data(), std::min(width, u.size()));
}

void Builder::RootRecord(uint8_t* b, bool joliet) {
  IsoRecord r;
  r.extent = joliet ? m_root->jolietExtent : m_root->isoExtent;
  r.size = Blocks(joliet ? m_root->jolietSize : m_root->isoSize) * 2048;
  r.flags = 2;
  r.id = std::string(1, '\0');
  BuildDate(r.date);
  PutRecord(b, r);
}

void Builder::Descriptor(uint8_t* b, bool joliet) {
  std::memset(b, 0, 2048);
  b[0] = joliet ? 2 : 1;
  std::memcpy(b + 1, "CD001", 5);
  b[6] = 1;
  const uint32_t n = m_writer->TotalSectors();
  IsoPutBoth32(b + 80, n);
  IsoPutBoth16(b + 120, 1);
  IsoPutBoth16(b + 124, 1);
  IsoPutBoth16(b + 128, 2048);
  IsoPutBoth32(b + 132, joliet ? m_jolietPathSize : m_isoPathSize);
  IsoPutLE32(b + 140, joliet ? m_jolL : m_isoL);
  IsoPutBE32(b + 148, joliet ? m_jolM : m_isoM);
  RootRecord(b + 156, joliet);
  std::memset(b + 190, ' ', 128);
  if (joliet) {
    PutUcs2(b + 8, 32, kSystemId);
    PutUcs2(b + 40, 32, g_volumeId);
    // The escape sequence of UCS-2 level 3; the rest of the field stays zero.
    std::memcpy(b + 88, "%/E", 3);
    PutUcs2(b + 318, 128, kPublisher);
    PutUcs2(b + 446, 128, kPublisher);
    PutUcs2(b + 574, 128, kApplication);
    std::memset(b + 702, 0x20, 111);
  } else {
    PutText(b + 8, 32, kSystemId);
    PutText(b + 40, 32, g_volumeId);
    PutText(b + 318, 128, kPublisher);
    PutText(b + 446, 128, kPublisher);
    PutText(b + 574, 128, kApplication);
    std::memset(b + 702, ' ', 111);
  }
  const int64_t now = GetPeriPal().Time(nullptr);
  struct tm t {};
  char stamp[32] = "0000000000000000";
  if (GetPeriPal().LocalTime(&now, &t))
    std::snprintf(stamp, sizeof(stamp), "%4.4d%2.2d%2.2d%2.2d%2.2d%2.2d00", (t.tm_year + 1900) % 10000,
                  (t.tm_mon + 1) % 100, t.tm_mday % 100, t.tm_hour % 100, t.tm_min % 100, t.tm_sec % 100);
  const uint8_t offset = GmtOffset(now);
  for (int at : {813, 830, 864}) {
    std::memcpy(b + at, stamp, 16);
    b[at + 16] = offset;
  }
  std::memcpy(b + 847, "0000000000000000", 16);
  b[881] = 1;
  std::memset(b + 883, ' ', 512);
}

uint8_t Builder::Run(const char* label, const std::vector<BurnSource>& sources, uint32_t freeKilobytes) {
  if (label) {
    if (std::strlen(label) > 64) return ISO_BAD_LABEL;
    g_volumeId = label;
  }
  m_root = NewDirectory(nullptr, "");
  const char recorder = g_recorder.load();
  for (const BurnSource& s : sources) {
    IsoDirectory* dir = m_root;
    std::string name;
    {
      size_t cut = s.source.rfind('\\');
      name = cut == std::string::npos ? s.source : s.source.substr(cut + 1);
    }
    if (!s.target.empty()) {
      if (s.target[0] != recorder) return ISO_OTHER_DRIVE;
      size_t pos = s.target.find('\\');
      const size_t last = s.target.rfind('\\');
      while (pos != std::string::npos && pos < last) {
        size_t next = s.target.find('\\', pos + 1);
        std::string part = s.target.substr(pos + 1, next - pos - 1);
        pos = next;
        if (part.empty() || part == "." || part == "..") continue;
        IsoDirectory* c = FindChild(dir, part);
        if (!c) {
          if (dir->depth + 1 > kMaxDepth) return ISO_TOO_DEEP;
          auto e = std::make_unique<IsoEntry>();
          e->name = part;
          e->source = s.target.substr(0, pos);
          e->directory = true;
          e->priority = kCreatedPriority;
          e->iso.flags = e->joliet.flags = 2;
          e->iso.size = e->joliet.size = 2048;
          e->dataSize = 2048;
          BuildDate(e->iso.date);
          std::memcpy(e->joliet.date, e->iso.date, 7);
          e->iso.id = IsoIdentifierOf(part, true);
          ToUcs2(JolietNameOf(part), e->joliet.id);
          dir->entries.push_back(std::move(e));
          c = NewDirectory(dir, s.target.substr(0, pos));
          c->name = part;
          AddDot(c, false);
          AddDot(c, true);
        }
        dir = c;
      }
      if (last != std::string::npos && last + 1 < s.target.size()) name = s.target.substr(last + 1);
    }
    HFileFind find;
    HFindRecord r;
    if (!find.FindFirst(s.source.c_str(), r)) return ISO_NO_SOURCE;
    find.Close();
    if (name.empty() || name == "." || name == "..") return ISO_BAD_TREE;
    m_failure = ISO_BAD_TREE;
    if (!Insert(dir, name, r, s.source)) return m_failure;
    if (r.attribute & 0x10) {
      IsoDirectory* c = FindChild(dir, name);
      if (!c) c = NewDirectory(dir, s.source), c->name = name;
      if (!Scan(c, s.source)) return m_failure;
    }
  }
  m_failure = ISO_BAD_TREE;
  if (!Finish(m_root)) return m_failure;
  PreOrder(m_root, m_order);
  m_p = Blocks(m_isoPathSize);
  if (m_p % 2) ++m_p;
  m_j = Blocks(m_jolietPathSize);
  if (m_j % 2) ++m_j;

  // Sizes: every structure gets its first block.
  uint32_t next = m_start;
  for (int i = 0; i < 6; ++i) Step();
  next += 16 + 3;
  m_isoL = next;
  m_isoM = next + m_p;
  next += 2 * m_p;
  m_jolL = next;
  m_jolM = next + m_j;
  next += 2 * m_j;
  Step();
  for (IsoDirectory* d : m_order) d->isoExtent = next, next += Blocks(d->isoSize);
  Step();
  for (IsoDirectory* d : m_order) d->jolietExtent = next, next += Blocks(d->jolietSize);
  Step();
  Step();  // release of entries
  // Generate: path tables, then every record's extent and the file list.
  std::vector<uint8_t> isoL, isoM, jolL, jolM;
  Step();
  Step();
  Step();
  Step();
  if (!PathTable(false, isoL, isoM, m_p)) return ISO_BAD_TREE;
  Step();
  if (!PathTable(true, jolL, jolM, m_j)) return ISO_BAD_TREE;
  Step();
  for (IsoDirectory* d : m_order) {
    for (auto& e : d->entries) {
      IsoDirectory* target = e->name == "." ? d : e->name == ".." ? d->parent : e->child;
      if (e->directory) {
        if (!target) return ISO_BAD_TREE;
        e->iso.extent = target->isoExtent;
        e->joliet.extent = target->jolietExtent;
        e->iso.size = Blocks(target->isoSize) * 2048;
        e->joliet.size = Blocks(target->jolietSize) * 2048;
      } else if (e->onMedium) {
        uint32_t extent = 0;
        if (!m_lookup || !m_lookup(e->source, extent)) return ISO_BAD_TREE;
        e->iso.extent = e->joliet.extent = e->dataSize ? extent : 0;
      } else if (e->dataSize > 0) {
        e->iso.extent = e->joliet.extent = next;
        m_pending.push_back({e->source, next, e->dataSize});
        next += Blocks(e->dataSize);
      } else {
        e->iso.extent = e->joliet.extent = 0;
      }
    }
  }
  const uint64_t sessionBlocks = next - m_start;
  if (static_cast<uint64_t>(freeKilobytes) < 2 * sessionBlocks) return ISO_NO_ROOM;

  m_writer->SetTotalSectors(static_cast<uint32_t>(sessionBlocks));
  std::vector<uint8_t> block(16 * 2048, 0);
  if (!WriteBlocks(block.data(), block.size())) return ISO_WRITE_FAILED;
  Descriptor(block.data(), false);
  if (!WriteBlocks(block.data(), 2048)) return ISO_WRITE_FAILED;
  Descriptor(block.data(), true);
  if (!WriteBlocks(block.data(), 2048)) return ISO_WRITE_FAILED;
  std::memset(block.data(), 0, 2048);
  block[0] = 255;
  std::memcpy(block.data() + 1, "CD001", 5);
  block[6] = 1;
  if (!WriteBlocks(block.data(), 2048)) return ISO_WRITE_FAILED;
  for (auto* t : {&isoL, &isoM, &jolL, &jolM})
    if (!t->empty() && !WriteBlocks(t->data(), t->size())) return ISO_WRITE_FAILED;
  for (bool joliet : {false, true})
    for (IsoDirectory* d : m_order) {
      std::vector<uint8_t> out;
      PlaceRecords(d, joliet, out);
      if (!WriteBlocks(out.data(), out.size())) return ISO_WRITE_FAILED;
    }
  std::vector<uint8_t> chunk(32768);
  for (const PendingFile& f : m_pending) {
    HFile in;
    if (!in.Open(f.source.c_str(), HFile::MODE_READ)) return ISO_WRITE_FAILED;
    uint64_t left = f.size;
    while (left > 0) {
      const size_t want = static_cast<size_t>(std::min<uint64_t>(left, chunk.size()));
      std::fill(chunk.begin(), chunk.end(), 0);
      size_t got = 0;
      while (got < want) {
        int32_t n = in.Read(chunk.data() + got, static_cast<int32_t>(want - got));
        if (n <= 0) return ISO_WRITE_FAILED;  // the file shrank or cannot be read
        got += static_cast<size_t>(n);
      }
      if (!WriteBlocks(chunk.data(), static_cast<size_t>(Blocks(want)) * 2048)) return ISO_WRITE_FAILED;
      left -= want;
    }
  }
  return ISO_OK;
}

}  // namespace

void SetIsoRecorderDrive(char letter) { g_recorder = static_cast<char>(std::toupper(static_cast<unsigned char>(letter))); }
char GetIsoRecorderDrive() { return g_recorder.load(); }

std::string IsoIdentifierOf(const std::string& source, bool directory) {
  if (source == ".") return std::string(1, '\0');
  if (source == "..") return "\1";
  const std::string name = TrailingDots(source);
  std::string id;
  bool dot = false;
  for (size_t i = 0; i < name.size() && id.size() < 30; ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (c == '#' || c == '~') continue;
    if (c == ';' && i + 1 < name.size() && !std::isdigit(static_cast<unsigned char>(name[i + 1]))) break;
    if (c == '.') {
      if (dot) break;
      dot = true;
    }
    if (c >= 0x80) id += '_';
    else id += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  }
  if (!directory) id += ";1";
  return id;
}

std::string JolietNameOf(const std::string& source) {
  std::string s = CutName(TrailingDots(source));
  for (size_t i = 0; i < s.size();) {
    const int32_t size = GetPeriPal().CharSize(s.c_str() + i);
    if (size == 1 && std::strchr("\"*/:<>?\\|", s[i]) && s[i]) s[i] = '_';
    i += size > 0 ? static_cast<size_t>(size) : 1;
  }
  return s;
}

int32_t IsoClashPriorityOf(const std::string& name) {
  if (name.find_first_of("#~") == std::string::npos) return kDefaultPriority;
  const size_t first = name.find('~');
  if (std::count(name.begin(), name.end(), '~') == 2) {
    const size_t second = name.find('~', first + 1);
    uint32_t v = 0;  // digits as the rule reads them, wrapping rather than overflowing
    for (size_t i = first + 1; i < second; ++i) v = v * 10u + static_cast<uint32_t>(static_cast<uint8_t>(name[i])) - 48u;
    return static_cast<int32_t>(v & 0x7FFFFFFFu);
  }
  return 1;
}

uint8_t buildIsoImage(const char* label, HISOWriter* writer, const std::vector<BurnSource>& sources,
                      uint32_t startBlock, uint32_t freeKilobytes, BurnProgressNotice* progress,
                      const IsoExtentLookup& onMedium) {
  if (!writer) return ISO_OTHER_DRIVE;
  Builder b(writer, startBlock, progress, onMedium);
  return b.Run(label, sources, freeKilobytes);
}
