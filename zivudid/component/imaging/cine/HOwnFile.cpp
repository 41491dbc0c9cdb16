#include "zivudid/component/imaging/cine/HOwnFile.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "zivudid/application/UltraSys/SysCtrl/HCineInterface.h"
#include "zivudid/application/shellbase/HSysFileHeader.h"
#include "zivudid/component/imaging/image/HUsRegion.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgFileMerge.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"
#include "zivudid/framework/commontool/tasks/HFileTool.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/file/HDataSet.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HFileError.h"
#include "zivudid/peripheral/file/HFileFind.h"

namespace HOwnFile {

namespace {

constexpr uint32_t kPatientGroup = 2;
constexpr uint32_t kDateGroup = 6;
constexpr uint32_t kCoverGroup = 5;
constexpr int32_t kCoverBits = 24;
constexpr uint32_t kResultWindowGroup = 0x56012D;
constexpr uint32_t kContainerGroup = 1;
constexpr int32_t kPwNameBytes = 256;
constexpr int32_t kPwEntryBytes = 8 + kPwNameBytes;
// Deepest nesting a reader follows inside the application data.
constexpr int32_t kMaxDepth = 32;

// --- writing ---

void PutLE64(uint8_t* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

bool AddNumber(int32_t value, int32_t tag, HElement* group) {
  uint8_t b[4];
  PutLE32(b, static_cast<uint32_t>(value));
  return AddIntTagValue(b, 4, tag, group);
}

bool AddNumbers(const int32_t* values, int32_t n, int32_t tag, HElement* group) {
  std::vector<uint8_t> b(static_cast<size_t>(n) * 4);
  for (int32_t i = 0; i < n; ++i) PutLE32(b.data() + i * 4, static_cast<uint32_t>(values[i]));
  return AddIntTagValue(b.data(), static_cast<int32_t>(b.size()), tag, group);
}

std::unique_ptr<HGroupElement> NewGroup(uint32_t tag) {
  HIntIDTag t(static_cast<int32_t>(tag));
  return std::make_unique<HGroupElement>(TAG_KIND_INT, &t);
}

std::unique_ptr<HGroupElement> PatientGroup(const HOwnFilePatient& p) {
  auto g = NewGroup(kPatientGroup);
  const std::string* texts[] = {&p.patientId, &p.studyId, &p.firstName, &p.lastName, &p.middleName, &p.accession};
  // Keys 6..12: the sex code, then the text lengths; the first two always,
  // the others only for texts that are there.
  int32_t numbers[7] = {p.sex, -1, -1, -1, -1, -1, -1};
  for (int32_t i = 0; i < 6; ++i)
    if (i < 2 || !texts[i]->empty()) numbers[i + 1] = static_cast<int32_t>(texts[i]->size());
  bool ok = true;
  for (int32_t k = 0; k < 7; ++k)
    if (numbers[k] >= 0) ok = ok && AddNumber(numbers[k], 6 + k, g.get());
  for (int32_t i = 0; i < 6; ++i)
    if (!texts[i]->empty()) ok = ok && AddIntTagValue(texts[i]->data(), static_cast<int32_t>(texts[i]->size()), i, g.get());
  return ok ? std::move(g) : nullptr;
}

std::unique_ptr<HGroupElement> DateGroup(const HOwnFileDate& d) {
  auto g = NewGroup(kDateGroup);
  const int32_t values[] = {d.year, d.month, d.day, d.hour, d.minute, d.second};
  for (int32_t k = 0; k < 6; ++k)
    if (values[k] != -1 && !AddNumber(values[k], k, g.get())) return nullptr;
  return g;
}

// A cover that is not a sane 24-bit picture is not written at all.
std::unique_ptr<HGroupElement> CoverGroup(const HOwnFileCover& c) {
  const int64_t n = int64_t{c.width} * c.height * 3;
  if (c.width < 1 || c.height < 1 || c.width > HOwnFileCover::kMaxSide || c.height > HOwnFileCover::kMaxSide ||
      static_cast<int64_t>(c.pixels.size()) != n)
    return nullptr;
  auto g = NewGroup(kCoverGroup);
  const int32_t values[] = {c.width, c.height, kCoverBits, static_cast<int32_t>(n)};
  for (int32_t k = 0; k < 4; ++k)
    if (!AddNumber(values[k], k, g.get())) return nullptr;
  if (!AddIntTagValue(c.pixels.data(), static_cast<int32_t>(n), 4, g.get())) return nullptr;
  return g;
}

std::unique_ptr<HGroupElement> ResultWindowGroup(const HOwnFileResultWindow& w) {
  auto g = NewGroup(kResultWindowGroup);
  const auto n = static_cast<int32_t>(std::min<size_t>(w.map.size(), kMaxPwMapEntries));
  std::vector<uint8_t> map(static_cast<size_t>(n) * kPwEntryBytes, 0);
  for (int32_t i = 0; i < n; ++i) {
    uint8_t* e = map.data() + static_cast<size_t>(i) * kPwEntryBytes;
    PutLE32(e, static_cast<uint32_t>(w.map[static_cast<size_t>(i)].item));
    PutLE32(e + 4, static_cast<uint32_t>(w.map[static_cast<size_t>(i)].parameter));
    const std::string& name = w.map[static_cast<size_t>(i)].name;
    std::memcpy(e + 8, name.data(), std::min<size_t>(name.size(), kPwNameBytes - 1));
  }
  bool ok = AddNumber(1, 0x560064, g.get()) && AddNumbers(w.layout, 5, 0x560193, g.get()) &&
            AddNumber(w.setting, 0x560194, g.get()) && AddNumber(w.flag, 0x560194, g.get()) &&
            AddNumbers(w.pwValues, 6, 0x560196, g.get()) && AddNumber(n, 0x560197, g.get());
  if (ok && n > 0) ok = AddIntTagValue(map.data(), static_cast<int32_t>(map.size()), 0x560198, g.get());
  return ok ? std::move(g) : nullptr;
}

// --- reading ---

// Longest patient text a reader takes.
constexpr uint32_t kMaxPatientText = 4096;
// Most elements a reader walks through a file's container and application
// data together; a real file has a few hundred.
constexpr int64_t kMaxElements = int64_t{1} << 20;

// The bytes of a file, whole in memory or read from the file a window at a
// time: a walk through a file holds no more of it than it looks at.
class Source {
 public:
  explicit Source(uint64_t size) : m_size(size) {}
  virtual ~Source() = default;
  uint64_t Size() const { return m_size; }
  // n bytes at `at`, whole or not at all.
  bool Read(uint64_t at, void* to, size_t n) {
    if (at > m_size || n > m_size - at) return false;
    return n == 0 || Copy(at, static_cast<uint8_t*>(to), n);
  }

 private:
  virtual bool Copy(uint64_t at, uint8_t* to, size_t n) = 0;
  uint64_t m_size;
};

class MemorySource final : public Source {
 public:
  MemorySource(const uint8_t* bytes, size_t size) : Source(size), m_bytes(bytes) {}

 private:
  bool Copy(uint64_t at, uint8_t* to, size_t n) override {
    std::memcpy(to, m_bytes + at, n);
    return true;
  }
  const uint8_t* m_bytes;
};

class FileSource final : public Source {
 public:
  FileSource(HFile& file, uint64_t size) : Source(size), m_file(file) {}

 private:
  static constexpr size_t kWindow = 64 << 10;
  bool Copy(uint64_t at, uint8_t* to, size_t n) override {
    if (n > kWindow) return Direct(at, to, n);
    if (at < m_windowAt || at + n > m_windowAt + m_window.size()) {
      m_window.resize(static_cast<size_t>(std::min<uint64_t>(kWindow, Size() - at)));
      m_windowAt = at;
      if (!Direct(at, m_window.data(), m_window.size())) {
        m_window.clear();
        return false;
      }
    }
    std::memcpy(to, m_window.data() + (at - m_windowAt), n);
    return true;
  }
  bool Direct(uint64_t at, uint8_t* to, size_t n) {
    if (m_file.Seek(static_cast<int64_t>(at), 0) != static_cast<int64_t>(at)) return false;
    for (size_t done = 0; done < n;) {
      const auto chunk = static_cast<int32_t>(std::min<size_t>(n - done, size_t{1} << 30));
      if (m_file.Read(to + done, chunk) != chunk) return false;
      done += static_cast<size_t>(chunk);
    }
    return true;
  }
  HFile& m_file;
  std::vector<uint8_t> m_window;
  uint64_t m_windowAt = 0;
};

// A value element of a group: where its bytes lie.
struct Element {
  uint32_t tag = 0;
  uint64_t at = 0;
  uint32_t length = 0;
};

// The value elements each application group's reader asks for.
constexpr uint32_t kPatientTags[] = {0, 1, 2, 3, 4, 5, 6};
constexpr uint32_t kDateTags[] = {0, 1, 2, 3, 4, 5};
constexpr uint32_t kCoverTags[] = {0, 1, 2, 3, 4};
constexpr uint32_t kResultWindowTags[] = {0x560193, 0x560194, 0x560196, 0x560197, 0x560198};

std::span<const uint32_t> WantedTags(uint32_t group) {
  switch (group) {
    case kPatientGroup: return kPatientTags;
    case kDateGroup: return kDateTags;
    case kCoverGroup: return kCoverTags;
    case kResultWindowGroup: return kResultWindowTags;
    default: return {};
  }
}

// Elements walked through without being kept: only the value elements a
// reader asks for are noted, so a file of many tiny elements costs time up
// to the element limit and no memory. Every length is checked against the
// region's bytes before it is used.
class Walker {
 public:
  explicit Walker(Source& source) : m_source(source) {}

  // The element header at pos; all of it must lie before end.
  bool Header(uint64_t& pos, uint64_t end, uint32_t& tag, uint32_t& length) {
    uint8_t h[8];
    if (pos > end || end - pos < 8 || --m_left < 0 || !m_source.Read(pos, h, 8)) return false;
    tag = GetBE32(h);
    length = GetBE32(h + 4);
    pos += 8;
    return true;
  }

  // A group's elements up to its end element (its tag with length 0),
  // nested groups walked through; of the value elements whose tags are
  // wanted, the first two of each tag are kept (no reader asks for a later one).
  bool Group(uint64_t& pos, uint64_t end, uint32_t groupTag, int32_t depth, std::span<const uint32_t> wanted,
             std::vector<Element>& kept) {
    if (depth > kMaxDepth) return false;
    for (;;) {
      uint32_t tag = 0, length = 0;
      if (!Header(pos, end, tag, length)) return false;
      if (length == 0 && tag == groupTag) return true;
      if (length == kGroupLength) {
        std::vector<Element> none;
        if (!Group(pos, end, tag, depth + 1, {}, none)) return false;
        continue;
      }
      if (length > end - pos) return false;
      if (std::find(wanted.begin(), wanted.end(), tag) != wanted.end() &&
          std::count_if(kept.begin(), kept.end(), [tag](const Element& e) { return e.tag == tag; }) < 2)
        kept.push_back({tag, pos, length});
      pos += length;
    }
  }

 private:
  Source& m_source;
  int64_t m_left = kMaxElements;
};

const Element* Find(const std::vector<Element>& elements, uint32_t tag, int32_t nth = 0) {
  for (const Element& e : elements)
    if (e.tag == tag && nth-- == 0) return &e;
  return nullptr;
}

// Numbers are exactly four bytes each; anything else is not taken.
bool Numbers(Source& s, const std::vector<Element>& elements, uint32_t tag, int32_t* values, int32_t n,
             int32_t nth = 0) {
  const Element* e = Find(elements, tag, nth);
  uint8_t b[6 * 4];
  if (!e || n > 6 || e->length != static_cast<uint32_t>(n) * 4 || !s.Read(e->at, b, e->length)) return false;
  for (int32_t i = 0; i < n; ++i) values[i] = static_cast<int32_t>(GetLE32(b + i * 4));
  return true;
}

bool Number(Source& s, const std::vector<Element>& elements, uint32_t tag, int32_t& value, int32_t nth = 0) {
  return Numbers(s, elements, tag, &value, 1, nth);
}

std::string Text(const uint8_t* p, size_t max) {
  const auto* nul = static_cast<const uint8_t*>(std::memchr(p, 0, max));
  return std::string(reinterpret_cast<const char*>(p), nul ? static_cast<size_t>(nul - p) : max);
}

bool ReadPatient(Source& s, const std::vector<Element>& g, HOwnFilePatient& p) {
  std::string* texts[] = {&p.patientId, &p.studyId, &p.firstName, &p.lastName, &p.middleName, &p.accession};
  for (int32_t i = 0; i < 6; ++i) {
    const Element* e = Find(g, static_cast<uint32_t>(i));
    if (!e) continue;
    if (e->length > kMaxPatientText) return false;
    texts[i]->resize(e->length);
    if (!s.Read(e->at, texts[i]->data(), e->length)) return false;
  }
  if (Find(g, 6) && !Number(s, g, 6, p.sex)) return false;
  return true;
}

bool ReadDate(Source& s, const std::vector<Element>& g, HOwnFileDate& d) {
  int32_t* values[] = {&d.year, &d.month, &d.day, &d.hour, &d.minute, &d.second};
  for (int32_t k = 0; k < 6; ++k)
    if (Find(g, static_cast<uint32_t>(k)) && !Number(s, g, static_cast<uint32_t>(k), *values[k])) return false;
  return true;
}

// Only a sane 24-bit picture whose bytes are all there is taken.
bool ReadCover(Source& s, const std::vector<Element>& g, HOwnFileCover& c) {
  int32_t bits = 0, count = 0;
  if (!Number(s, g, 0, c.width) || !Number(s, g, 1, c.height) || !Number(s, g, 2, bits) || !Number(s, g, 3, count) ||
      bits != kCoverBits || c.width < 1 || c.height < 1 || c.width > HOwnFileCover::kMaxSide ||
      c.height > HOwnFileCover::kMaxSide || int64_t{count} != int64_t{c.width} * c.height * 3)
    return false;
  const Element* pixels = Find(g, 4);
  if (!pixels || pixels->length != static_cast<uint32_t>(count)) return false;
  c.pixels.resize(static_cast<size_t>(count));
  return s.Read(pixels->at, c.pixels.data(), c.pixels.size());
}

bool ReadResultWindow(Source& s, const std::vector<Element>& g, HOwnFileResultWindow& w) {
  int32_t n = 0;
  // The setting and the flag share a tag: the second one is the flag.
  if (!Numbers(s, g, 0x560193, w.layout, 5) || !Number(s, g, 0x560194, w.setting, 0) ||
      !Number(s, g, 0x560194, w.flag, 1) || !Numbers(s, g, 0x560196, w.pwValues, 6) || !Number(s, g, 0x560197, n) ||
      n < 0 || n > kMaxPwMapEntries)
    return false;
  const Element* map = Find(g, 0x560198);
  const uint32_t bytes = map ? map->length : 0;
  if (bytes != static_cast<uint32_t>(n) * kPwEntryBytes) return false;
  std::vector<uint8_t> entries(bytes);
  if (map && !s.Read(map->at, entries.data(), entries.size())) return false;
  w.map.clear();
  for (int32_t i = 0; i < n; ++i) {
    const uint8_t* e = entries.data() + static_cast<size_t>(i) * kPwEntryBytes;
    w.map.push_back({static_cast<int32_t>(GetLE32(e)), static_cast<int32_t>(GetLE32(e + 4)), Text(e + 8, kPwNameBytes)});
  }
  return true;
}

// The fixed bytes of the header around its three fields.
bool ReadHeader(const uint8_t* h, HOwnFileInfo& info) {
  static constexpr uint32_t kFrame[][3] = {{0, 0, kGroupLength}, {8, 0, 32}, {48, 1, 32}, {88, 2, 32}, {128, 0, 0}};
  for (const auto& f : kFrame)
    if (GetBE32(h + f[0]) != f[1] || GetBE32(h + f[0] + 4) != f[2]) return false;
  info.kind = Text(h + 16, 32);
  info.frameWord = Text(h + 56, 32);
  info.product = Text(h + 96, 32);
  return info.product == kProduct;
}

uint64_t GetLE64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

// The container, which must fill its region exactly, and the application
// data behind it up to the end of the file.
bool ReadTail(Source& s, HOwnFileInfo& info) {
  Walker walk(s);
  uint64_t pos = info.dataStart;
  uint32_t tag = 0, length = 0;
  std::vector<Element> none;
  if (!walk.Header(pos, info.appStart, tag, length) || tag != kContainerGroup || length != kGroupLength ||
      !walk.Group(pos, info.appStart, tag, 1, {}, none) || pos != info.appStart)
    return false;
  while (pos < s.Size()) {
    if (!walk.Header(pos, s.Size(), tag, length)) return false;
    if (length != kGroupLength) {
      if (length > s.Size() - pos) return false;
      pos += length;
      continue;
    }
    std::vector<Element> g;
    if (!walk.Group(pos, s.Size(), tag, 1, WantedTags(tag), g)) return false;
    if (tag == kPatientGroup) {
      info.hasPatient = ReadPatient(s, g, info.patient);
      if (!info.hasPatient) return false;
    } else if (tag == kDateGroup) {
      info.hasDate = ReadDate(s, g, info.date);
      if (!info.hasDate) return false;
    } else if (tag == kCoverGroup) {
      info.hasCover = ReadCover(s, g, info.cover);
      if (!info.hasCover) return false;
    } else if (tag == kResultWindowGroup) {
      info.hasResultWindow = ReadResultWindow(s, g, info.resultWindow);
      if (!info.hasResultWindow) return false;
    }
  }
  return true;
}

bool ReadOffsets(const uint8_t* o, uint64_t fileSize, HOwnFileInfo& info) {
  info.dataStart = GetLE64(o);
  info.appStart = GetLE64(o + 8);
  return info.dataStart >= kOffsetsAt + 16 && info.dataStart <= info.appStart && info.appStart <= fileSize;
}

bool WriteLE64(HFile& f, uint64_t v) {
  uint8_t b[8];
  PutLE64(b, v);
  return f.Write(b, 8) == 8;
}

}  // namespace

std::string FrameFilePath(const std::string& folder) {
  std::string path = folder;
  if (!path.empty() && path.back() != '\\') path += '\\';
  return path + kFrameFileName;
}

bool WriteFrameSections(const std::string& framePath, const std::vector<HOwnFileSection>& sections, int32_t* error) {
  HCineInterface& cine = HCineInterface::GetInstance();
  if (sections.empty()) return false;
  for (const HOwnFileSection& s : sections)
    if (s.first < 1 || s.last < s.first || s.last > cine.GetFrozenRange(HCineFamily::Bc, s.channel).count)
      return false;
  HFile f;
  if (!f.Open(framePath.c_str(), HFile::MODE_CREATE_TRUNCATE)) {
    if (error) *error = f.GetError();
    return false;
  }
  const std::vector<uint8_t> reserved(static_cast<size_t>(kFrameRegionAt), 0);
  bool ok = f.Write(reserved.data(), static_cast<int32_t>(reserved.size())) == static_cast<int32_t>(reserved.size());
  std::vector<uint8_t> frame;
  for (const HOwnFileSection& s : sections)
    for (int32_t p = s.first; ok && p <= s.last; ++p)
      ok = cine.CopyFrame(s.channel, p, frame) &&
           f.Write(frame.data(), static_cast<int32_t>(frame.size())) == static_cast<int32_t>(frame.size());
  if (!ok && error) *error = f.GetError();
  ok = f.Close() && ok;
  // A frame file cut short by a full disk is never left to be finished.
  if (!ok) HFsObj().DeleteFile(framePath.c_str());
  return ok;
}

bool WriteFrameFile(const std::string& framePath, int32_t channel, int32_t first, int32_t last, int32_t* error) {
  return WriteFrameSections(framePath, {{channel, first, last}}, error);
}

bool WriteContainer(const std::string& framePath, const char* kind, const char* frameWord, HGroupElement& container,
                    int32_t* error) {
  HFile f;
  if (!f.Open(framePath.c_str(), HFile::MODE_READ_WRITE_EXISTING)) {
    if (error) *error = f.GetError();
    return false;
  }
  const int64_t size = f.GetSize();
  HSysFileHeader header;
  header.Init(kProduct);
  bool ok = size >= kFrameRegionAt && f.SeekToBegin() == 0 && header.Write(f, kind, frameWord) &&
            f.Seek(kOffsetsAt, 0) == kOffsetsAt && WriteLE64(f, static_cast<uint64_t>(size));
  const int64_t offsetsEnd = kOffsetsAt + 8;
  ok = ok && f.Seek(size, 0) == size && container.Write(f);
  const int64_t end = ok ? f.Seek(0, 1) : -1;
  ok = ok && end > size && f.Seek(offsetsEnd, 0) == offsetsEnd && WriteLE64(f, static_cast<uint64_t>(end));
  if (!ok && error) *error = f.GetError();
  return f.Close() && ok;
}

bool AppendApplicationData(const std::string& path, const HOwnFileAppData& data, int32_t* error) {
  // Patient, date and (when given) cover must all be there; the result
  // window only for a cine that has one.
  std::unique_ptr<HGroupElement> groups[] = {PatientGroup(data.patient), DateGroup(data.date),
                                             data.hasCover ? CoverGroup(data.cover) : nullptr,
                                             data.hasResultWindow ? ResultWindowGroup(data.resultWindow) : nullptr};
  const bool needed[] = {true, true, data.hasCover, false};
  HFile f;
  bool ok = f.Open(path.c_str(), HFile::MODE_READ_WRITE_EXISTING) && f.SeekToEnd() >= 0;
  for (int32_t i = 0; i < 4 && ok; ++i) {
    if (needed[i] && !groups[i]) ok = false;
    if (groups[i]) ok = ok && groups[i]->Write(f);
  }
  for (const std::shared_ptr<HGroupElement>& g : data.annotations) ok = ok && g && g->Write(f);
  if (!ok && error) *error = f.GetError();
  return f.Close() && ok;
}

bool PublishFrameFile(const std::string& framePath, const std::string& target, int32_t* error) {
  HFile f;
  bool ok = f.Open(framePath.c_str(), HFile::MODE_READ_WRITE_EXISTING) && f.Flush();
  int32_t code = ok ? FILE_ERR_NONE : f.GetError();
  ok = f.Close() && ok;
  if (ok) {
    // The replace flushes the folder once the new name is in it.
    HFsObj fs;
    ok = fs.ReplaceFile(framePath.c_str(), target.c_str());
    if (!ok) code = fs.GetError();
  }
  if (!ok && error) *error = code == FILE_ERR_NONE ? FILE_ERR_GENERAL : code;
  return ok;
}

bool Save(const std::string& folder, const std::string& target, bool multiFrame, int32_t channel, int32_t first,
          int32_t last, HGroupElement& container, const HOwnFileAppData& data) {
  const std::string frames = FrameFilePath(folder);
  HFsObj fs;
  bool ok = fs.MakeParentFolders(frames.c_str()) && WriteFrameFile(frames, channel, first, last) &&
            WriteContainer(frames, multiFrame ? kMultiFrameKind : kSingleFrameKind,
                           multiFrame ? kFrozenCineWord : kSingleFrameWord, container) &&
            AppendApplicationData(frames, data);
  if (ok) ok = PublishFrameFile(frames, target);
  // A half-made file never stays behind under the temporary name.
  if (!ok) fs.DeleteFile(frames.c_str());
  return ok;
}

int32_t ClearStaleSaveFiles(const std::string& folder, int32_t depth) {
  if (folder.empty() || depth < 0) return 0;
  int32_t cleared = 0;
  std::vector<std::string> below;
  HFsObj fs;
  ForEachFoundEntry((folder + "\\*.*").c_str(), [&](const HFindRecord& r) {
    if (IsDotEntry(r.name)) return;
    const std::string path = folder + "\\" + r.name;
    if (r.attribute & FILE_ATTR_DIRECTORY)
      below.push_back(path);
    else if (HImgFileMerge::IsTemporaryName(r.name) && fs.DeleteFile(path.c_str()))
      ++cleared;
  });
  for (const std::string& sub : below) cleared += ClearStaleSaveFiles(sub, depth - 1);
  return cleared;
}

bool Parse(const uint8_t* bytes, size_t size, HOwnFileInfo& info) {
  info = HOwnFileInfo{};
  if (!bytes || size < static_cast<size_t>(kOffsetsAt + 16) || !ReadHeader(bytes, info) ||
      !ReadOffsets(bytes + kOffsetsAt, size, info))
    return false;
  MemorySource source(bytes, size);
  return ReadTail(source, info);
}

bool ReadTailGroups(HFile& file, uint64_t appStart, int32_t lazyBytes, HDataSet& groups) {
  const int64_t size = file.GetSize();
  if (size < 0 || appStart > static_cast<uint64_t>(size) ||
      file.Seek(static_cast<int64_t>(appStart), 0) != static_cast<int64_t>(appStart))
    return false;
  groups.SetLazyLoadThreshold(lazyBytes);
  groups.SetReadEnd(size);
  return groups.Read(file);
}

int32_t ReadUsRegions(const std::string& path, HUsRegion* regions, int32_t capacity) {
  HOwnFileInfo info;
  HFile file;
  HDataSet groups(TAG_KIND_INT);
  if (!Load(path, info) || !file.Open(path.c_str(), HFile::MODE_READ) ||
      !ReadTailGroups(file, info.appStart, HUsRegion::kTextBytes + 1, groups))
    return 0;
  return ::ReadUsRegions(&groups, kUsRegionFileTag, regions, capacity, &file);
}

bool Load(const std::string& path, HOwnFileInfo& info) {
  info = HOwnFileInfo{};
  HFile f;
  if (!f.Open(path.c_str(), HFile::MODE_READ)) return false;
  const int64_t size = f.GetSize();
  uint8_t head[kOffsetsAt + 16];
  bool ok = size >= static_cast<int64_t>(sizeof head) && f.Read(head, sizeof head) == static_cast<int32_t>(sizeof head) &&
            ReadHeader(head, info) && ReadOffsets(head + kOffsetsAt, static_cast<uint64_t>(size), info);
  // The frames stay on file, and of the rest only what is read is held.
  if (ok) {
    FileSource source(f, static_cast<uint64_t>(size));
    ok = ReadTail(source, info);
  }
  f.Close();
  return ok;
}

namespace {

// The bytes [at, at + count) of a file, whole or not at all.
bool ReadAt(HFile& f, int64_t at, void* to, int32_t count) {
  return at >= 0 && f.Seek(at, 0) == at && f.Read(to, count) == count;
}

constexpr int32_t kRecordedAreas = kSavedAreas, kPageBytes = 32;
// Save groups of a recorded region's section table (B/colour, ECG, M, PW, ...).
constexpr int32_t kSectionGroups = 9;
constexpr int64_t kRecordedFramesAt = 8192;

// How a frame region is laid out, for a container that counts totalFrames
// B/colour frames.
enum class RegionLayout { kRecorded, kFrameByFrame, kBroken };

// The B/colour sections of a recorded region hold frames, each section with
// a page table of its frames and its data behind the reserve. A region that
// has that shape but other counts than its container is not read as plain
// frames: those would be cut at the wrong places.
RegionLayout ClassifyRegion(HFile& f, uint64_t regionEnd, int64_t totalFrames, std::vector<uint8_t>& table) {
  if (regionEnd <= static_cast<uint64_t>(kRecordedFramesAt) || table.size() < kRecordedAreas * CINE_HEADER_BYTES ||
      !ReadAt(f, kFrameRegionAt, table.data(), static_cast<int32_t>(table.size())))
    return RegionLayout::kFrameByFrame;
  int64_t frames = 0;
  for (int32_t area = 0; area < kRecordedAreas; ++area) {
    const HRealCineFileHeader h = HRealCineFileHeader::Decode(table.data() + area * CINE_HEADER_BYTES);
    if (h.frameCount < 0 || int64_t{h.pageBytes} != int64_t{h.frameCount} * kPageBytes ||
        (h.frameCount > 0 && h.dataOffset < kRecordedFramesAt))
      return RegionLayout::kFrameByFrame;
    frames += h.frameCount;
  }
  if (frames == 0) return RegionLayout::kFrameByFrame;
  return frames == totalFrames ? RegionLayout::kRecorded : RegionLayout::kBroken;
}

// Frame `index` of a region written frame by frame: totalFrames frames of
// one size back to back.
bool ReadPlainFrame(HFile& f, uint64_t regionEnd, int64_t totalFrames, int64_t index, std::vector<uint8_t>& frame) {
  const uint64_t region = regionEnd - static_cast<uint64_t>(kFrameRegionAt);
  const uint64_t bytes = region / static_cast<uint64_t>(totalFrames);
  if (bytes == 0 || bytes * static_cast<uint64_t>(totalFrames) != region || bytes > static_cast<uint64_t>(kMaxFrameBytes))
    return false;
  frame.resize(static_cast<size_t>(bytes));
  return ReadAt(f, static_cast<int64_t>(static_cast<uint64_t>(kFrameRegionAt) + bytes * static_cast<uint64_t>(index)),
                frame.data(), static_cast<int32_t>(bytes));
}

// Header values are outside bytes: bounded before any sum is made.
bool InsideRegion(int64_t at, int64_t bytes, uint64_t regionEnd) {
  return at >= kFrameRegionAt && bytes >= 0 && static_cast<uint64_t>(at) <= regionEnd &&
         static_cast<uint64_t>(bytes) <= regionEnd - static_cast<uint64_t>(at);
}

// Frame `index` of one recorded section, found through its page table.
bool ReadSectionFrame(HFile& f, const HRealCineFileHeader& h, uint64_t regionEnd, int64_t index,
                      std::vector<uint8_t>& frame) {
  uint8_t page[kPageBytes];
  if (index < 0 || index >= h.frameCount || !InsideRegion(h.pageTableOffset, int64_t{h.frameCount} * kPageBytes, regionEnd) ||
      !ReadAt(f, h.pageTableOffset + index * kPageBytes, page, kPageBytes))
    return false;
  const auto size = static_cast<int32_t>(GetLE32(page + 4));
  const auto offset = static_cast<int64_t>(GetLE64(page + 8));
  if (size != h.frameSize || size <= 0 || size > kMaxFrameBytes || !InsideRegion(h.dataOffset, 0, regionEnd) ||
      offset < 0 || static_cast<uint64_t>(offset) > regionEnd || !InsideRegion(h.dataOffset + offset, size, regionEnd))
    return false;
  frame.resize(static_cast<size_t>(size));
  return ReadAt(f, h.dataOffset + offset, frame.data(), size);
}

// The volume table of one recorded section: every volume a run of the
// section's frames.
bool ReadSectionVolumes(HFile& f, const HRealCineFileHeader& h, uint64_t regionEnd,
                        std::vector<HImgDef::VolumeInfo>& volumes) {
  if (h.volumeCount < 0 || int64_t{h.volumeBytes} != int64_t{h.volumeCount} * kPageBytes ||
      (h.volumeCount > 0 && !InsideRegion(h.volumeTableOffset, h.volumeBytes, regionEnd)))
    return false;
  uint8_t record[kPageBytes];
  for (int32_t i = 0; i < h.volumeCount; ++i) {
    if (!ReadAt(f, h.volumeTableOffset + int64_t{i} * kPageBytes, record, kPageBytes)) return false;
    const HImgDef::VolumeInfo v = HImgDef::VolumeInfo::Decode(record);
    if (v.frameCount < 1 || v.firstFrame < 0 || v.firstFrame > h.frameCount - v.frameCount) return false;
    volumes.push_back(v);
  }
  return true;
}

// Frame `index` of a frame region the imaging engine recorded: its section
// table at the region's start, the B/colour sections of areas 0..3 first.
bool ReadRecordedFrame(HFile& f, const uint8_t* table, uint64_t regionEnd, int64_t index, std::vector<uint8_t>& frame) {
  for (int32_t area = 0; area < kRecordedAreas; ++area) {
    const HRealCineFileHeader h = HRealCineFileHeader::Decode(table + area * CINE_HEADER_BYTES);
    if (index < h.frameCount) return ReadSectionFrame(f, h, regionEnd, index, frame);
    index -= h.frameCount;
  }
  return false;
}

}  // namespace

bool ReadFrame(const std::string& path, const HOwnFileInfo& info, int64_t totalFrames, int64_t index,
               std::vector<uint8_t>& frame) {
  frame.clear();
  if (totalFrames <= 0 || index < 0 || index >= totalFrames || info.dataStart <= static_cast<uint64_t>(kFrameRegionAt))
    return false;
  HFile f;
  if (!f.Open(path.c_str(), HFile::MODE_READ)) return false;
  bool ok = f.GetSize() >= static_cast<int64_t>(info.dataStart);
  // A region the engine recorded starts with its section table (B/colour
  // areas first), its frames behind the engine's reserve; the controller's
  // own region is the frames alone.
  std::vector<uint8_t> table(kRecordedAreas * CINE_HEADER_BYTES);
  switch (ok ? ClassifyRegion(f, info.dataStart, totalFrames, table) : RegionLayout::kBroken) {
    case RegionLayout::kRecorded: ok = ReadRecordedFrame(f, table.data(), info.dataStart, index, frame); break;
    case RegionLayout::kFrameByFrame: ok = ReadPlainFrame(f, info.dataStart, totalFrames, index, frame); break;
    case RegionLayout::kBroken: ok = false; break;
  }
  f.Close();
  if (!ok) frame.clear();
  return ok;
}

bool ReadChannelFrames(const std::string& path, const HOwnFileInfo& info, int32_t group, int32_t area,
                       const std::array<int32_t, kSavedAreas>& bcCounts, std::vector<std::vector<uint8_t>>& frames,
                       std::vector<HImgDef::VolumeInfo>* volumes) {
  frames.clear();
  if (volumes) volumes->clear();
  int64_t bcTotal = 0, before = 0;
  for (int32_t a = 0; a < kRecordedAreas; ++a) {
    if (bcCounts[static_cast<size_t>(a)] < 0) return false;
    bcTotal += bcCounts[static_cast<size_t>(a)];
    if (a < area) before += bcCounts[static_cast<size_t>(a)];
  }
  if (group < 0 || group >= kSectionGroups || area < 0 || area >= kRecordedAreas ||
      info.dataStart <= static_cast<uint64_t>(kFrameRegionAt))
    return false;
  HFile f;
  if (!f.Open(path.c_str(), HFile::MODE_READ)) return false;
  const uint64_t regionEnd = info.dataStart;
  // Frames never share bytes, so all of them together fit in the region:
  // a file whose tables claim more is not believed.
  const uint64_t budget = regionEnd - static_cast<uint64_t>(kFrameRegionAt);
  uint64_t taken = 0;
  std::vector<uint8_t> table(static_cast<size_t>(kSectionGroups) * kRecordedAreas * CINE_HEADER_BYTES);
  bool ok = f.GetSize() >= static_cast<int64_t>(regionEnd);
  const RegionLayout layout = ok ? ClassifyRegion(f, regionEnd, bcTotal, table) : RegionLayout::kBroken;
  if (layout == RegionLayout::kRecorded) {
    const HRealCineFileHeader h =
        HRealCineFileHeader::Decode(table.data() + (group * kRecordedAreas + area) * CINE_HEADER_BYTES);
    ok = h.frameCount >= 0 && int64_t{h.frameCount} * kPageBytes <= static_cast<int64_t>(budget);
    for (int32_t i = 0; ok && i < h.frameCount; ++i) {
      std::vector<uint8_t> frame;
      ok = ReadSectionFrame(f, h, regionEnd, i, frame) && (taken += frame.size()) <= budget;
      if (ok) frames.push_back(std::move(frame));
    }
    if (ok && volumes) ok = ReadSectionVolumes(f, h, regionEnd, *volumes);
  } else if (volumes) {
    // Only the engine's sections keep volumes.
    ok = false;
  } else {
    // A region written frame by frame holds the B/colour parts alone.
    ok = layout == RegionLayout::kFrameByFrame && group == HOwnFile::kSavedBc && bcTotal > 0;
    for (int64_t i = 0; ok && i < bcCounts[static_cast<size_t>(area)]; ++i) {
      std::vector<uint8_t> frame;
      ok = ReadPlainFrame(f, regionEnd, bcTotal, before + i, frame);
      if (ok) frames.push_back(std::move(frame));
    }
  }
  f.Close();
  if (!ok) {
    frames.clear();
    if (volumes) volumes->clear();
  }
  return ok;
}

}  // namespace HOwnFile

HOwnFileCover HOwnFileCover::FromScreen(const uint32_t* pixels, int32_t width, int32_t height) {
  HOwnFileCover c;
  if (!pixels || width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return c;
  c.width = width;
  c.height = height;
  c.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  uint8_t* out = c.pixels.data();
  for (size_t i = 0; i < static_cast<size_t>(width) * static_cast<size_t>(height); ++i) {
    // The screen pixel's first three bytes as they lie in memory.
    uint8_t b[4];
    std::memcpy(b, pixels + i, 4);
    out[0] = b[0];
    out[1] = b[1];
    out[2] = b[2];
    out += 3;
  }
  return c;
}
