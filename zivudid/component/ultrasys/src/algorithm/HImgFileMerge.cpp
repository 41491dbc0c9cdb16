/*
 * Joins the temporary section files of a save into one image file and describes the result in a
 * table of headers, one for each group and area. HImgBlockInfo resets that table; HImgFileMerge
 * reads counts and sizes from it and writes the final offsets back. Merge lets the largest section
 * file become the target, then appends the other sections' frames, all record tables and the
 * parameter blocks in that order. The header table is encoded last, because only then is each
 * offset known.
 */
#include "zivudid/component/ultrasys/src/algorithm/HImgFileMerge.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "zivudid/component/ultrasys/src/algorithm/HBackFile.h"
#include "zivudid/component/ultrasys/src/algorithm/HFileInterface.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgFactory.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgTool.h"
#include "zivudid/component/ultrasys/src/algorithm/HScreenImg.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {

// Rows are looked up by position, so a row's index must stay equal to its first value. The four
// names belong to areas 0 to 3.
const HSaveGroup kGroups[HSaveGroups::kCount] = {
    {0, CINE_KIND_2D, {"TmpBC0.bin", "TmpBC1.bin", "TmpBC2.bin", "TmpBC3.bin"}, "BC"},
    {1, CINE_KIND_ECG, {"ECG_0.real", "ECG_1.real", "ECG_2.real", "ECG_3.real"}, "ECG"},
    {2, CINE_KIND_M, {"TmpM0.bin", "TmpM1.bin", "TmpM2.bin", "TmpM3.bin"}, "BMCM"},
    {3, CINE_KIND_PW, {"TmpPW0.bin", "TmpPW1.bin", "TmpPW2.bin", "TmpPW3.bin"}, "PW"},
    {4, CINE_KIND_CW, {"CW_0.real", "CW_1.real", "CW_2.real", "CW_3.real"}, "CW"},
    {5, CINE_KIND_AM, {"AM_0.real", "AM_1.real", "AM_2.real", "AM_3.real"}, "AM"},
    {6, CINE_KIND_4D, {"FOURD_0.real", "FOURD_1.real", "FOURD_2.real", "FOURD_3.real"}, "4D"},
};

// The order of the sections in the merged file and of "PageNum.txt".
constexpr int32_t kFileOrder[HSaveGroups::kCount] = {0, 1, 2, 5, 3, 4, 6};

// Gives null when no factory is installed or the factory makes no file object, so callers test the
// result before use.
std::unique_ptr<HFileInterface> NewFile() {
  HImgFactory* f = HImgFactory::GetInstance();
  return std::unique_ptr<HFileInterface>(f ? f->CreateFileInterface(0, 0) : nullptr);
}

// A volume section counts by its volumes: one with frames but no volumes is left out of the merge.
bool TakesPart(const HRealCineFileHeader& h, int32_t group) {
  return group == HSaveGroups::kVolume ? h.volumeCount != 0 : h.frameCount != 0;
}

// The header points into the block table itself, so offsets set through it during the merge are
// the ones Encode later writes.
struct Part {
  const char* name;
  HRealCineFileHeader* header;
  std::vector<uint8_t> params;
};

// An empty block succeeds without touching the file; a short write, or a size beyond the 32-bit
// count Write takes, fails.
bool WriteWhole(HFileInterface& f, const void* data, int64_t size) {
  return size == 0 || (size <= INT32_MAX && f.Write(data, static_cast<int32_t>(size)) == static_cast<int32_t>(size));
}

bool ReadWhole(HFileInterface& f, std::vector<uint8_t>& out, int64_t size) {
  if (size < 0 || size > INT32_MAX) return false;
  out.resize(static_cast<size_t>(size));
  return size == 0 || f.Read(out.data(), static_cast<int32_t>(size)) == static_cast<int32_t>(size);
}

// Copies bytes from the current position of one file to that of the other
// in whole chunks.
bool CopyBytes(HFileInterface& from, HFileInterface& to, int64_t bytes, std::vector<uint8_t>& buffer) {
  // With a 4-byte buffer, 10 bytes go as 4, 4 and 2. The buffer must not be empty: n would be 0
  // and the loop would not end.
  while (bytes > 0) {
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(bytes, static_cast<int64_t>(buffer.size())));
    if (from.Read(buffer.data(), n) != n || to.Write(buffer.data(), n) != n) return false;
    bytes -= n;
  }
  return true;
}

// Writes a small text file by a temporary name and a rename.
bool WriteTextReplacing(HFileInterface& fs, const std::string& path, const std::string& text) {
  const std::string temporary = path + ".new";
  std::unique_ptr<HFileInterface> f = NewFile();
  if (!f) return false;
  if (fs.IsFileExist(temporary.c_str())) fs.DeleteFile(temporary.c_str());
  if (!f->Open(temporary.c_str(), IMG_FILE_READ_WRITE_CREATE)) return false;
  const bool written = WriteWhole(*f, text.data(), static_cast<int64_t>(text.size()));
  f->Close();
  // The old file goes only after the new text was written whole, and the path must be free before
  // the rename.
  if (written && (!fs.IsFileExist(path.c_str()) || fs.DeleteFile(path.c_str())) &&
      fs.Rename(temporary.c_str(), path.c_str()))
    return true;
  fs.DeleteFile(temporary.c_str());
  return false;
}

}  // namespace

// The group is not checked, so it must lie from 0 to kCount - 1.
const HSaveGroup& HSaveGroups::Get(int32_t group) { return kGroups[group]; }

// ------------------------------------------------------------ block table

void HCineBlockTable::Clear() {
  for (auto& row : m_headers)
    for (HRealCineFileHeader& h : row) h = HRealCineFileHeader{};
  m_cineTag = 0;
}

void HCineBlockTable::Encode(uint8_t* out) const {
  // Zeroing first gives any byte not covered by a header or the tag a fixed value. Headers lie
  // group by group, four areas each: group 2, area 3 is at index 11. The tag takes the last four
  // bytes, low byte first.
  std::memset(out, 0, kBytes);
  for (int32_t g = 0; g < kGroups; ++g)
    for (int32_t a = 0; a < 4; ++a) m_headers[g][a].Encode(out + (g * 4 + a) * CINE_HEADER_BYTES);
  PutLE32(out + kBytes - 4, static_cast<uint32_t>(m_cineTag));
}

// ------------------------------------------------------------- block info

void HImgBlockInfo::InitHeader(HRealCineFileHeader& header, int32_t frameSize, int64_t dataOffset) {
  // Everything else in the header, counts included, returns to its default.
  header = HRealCineFileHeader{};
  header.frameSize = frameSize;
  header.dataOffset = dataOffset;
}

namespace {
int32_t FrameSizeOf(int32_t kind, int32_t index) {
  HCineMemoryAccess cine(kind, index);
  return cine ? cine->GetFrameSize() : -1;
}
}  // namespace

void HImgBlockInfo::ResetAll(int64_t dataOffset) {
  m_table->Clear();
  using namespace HSaveGroups;
  constexpr int32_t order[] = {kM, kAm, kPw, kCw, kEcg, kBc, kVolume};
  for (int32_t a = 0; a < kAreas; ++a)
    for (int32_t g : order) {
      // An area without a cine for the group answers -1, and its header then stays cleared.
      const int32_t size = FrameSizeOf(Get(g).cineKind, a);
      if (size >= 0) InitHeader(m_table->Header(g, a), size, dataOffset);
    }
}

void HImgBlockInfo::ResetForRanges(const int32_t* ranges, int64_t dataOffset) {
  m_table->Clear();
  if (!ranges) return;
  using namespace HSaveGroups;
  constexpr int32_t order[] = {kM, kPw, kCw, kEcg, kBc, kVolume};
  for (int32_t a = 0; a < kAreas; ++a)
    for (int32_t g : order) {
      // The ranges hold two values for each group and area, and a negative first value leaves that
      // header cleared. With four areas, group 3, area 2 starts at (3 * 4 + 2) * 2 = 28.
      if (ranges[(g * kAreas + a) * 2] < 0) continue;
      const int32_t size = FrameSizeOf(Get(g).cineKind, g == kVolume ? -1 : a);
      // Unlike in ResetAll, a missing cine still gets a header here, with frame size 0 and the
      // data offset.
      InitHeader(m_table->Header(g, a), size > 0 ? size : 0, dataOffset);
    }
}

// ------------------------------------------------------------------ merge

std::string HImgFileMerge::PathIn(const std::string& folder, const char* name) {
  std::string path = folder;
  // The separator is added only when missing: "save" gives "save\TmpM0.bin", while an empty folder
  // gives "\TmpM0.bin".
  if (path.empty() || path.back() != '\\') path += '\\';
  return path + name;
}

// Expects a bare name without its folder. Case is ignored and the ".new" form of each name counts
// too, so "tmpbc0.BIN" and "PageNum.txt.new" both match.
bool HImgFileMerge::IsTemporaryName(const char* name) {
  if (!name) return false;
  const auto is = [name](const char* temporary) {
    return strcasecmp(name, temporary) == 0 || strcasecmp(name, (std::string(temporary) + ".new").c_str()) == 0;
  };
  if (is("TmpImage.bin") || is("PageNum.txt")) return true;
  for (const HSaveGroup& g : kGroups)
    for (const char* part : g.names)
      if (is(part)) return true;
  return false;
}

// Makes one line for each section that has something to show: 120 frames of 2-D in area 0 give
// "BC0=120". Volume sections show their volume count, and need frames as well.
std::string HImgFileMerge::PageNumText(HCineBlockTable& table) {
  std::string text;
  char line[64];
  for (int32_t g : kFileOrder)
    for (int32_t a = 0; a < HSaveGroups::kAreas; ++a) {
      const HRealCineFileHeader& h = table.Header(g, a);
      if (g == HSaveGroups::kVolume) {
        if (h.frameCount <= 0 || h.volumeCount <= 0) continue;
        std::snprintf(line, sizeof line, "%s%d=%d\n", kGroups[g].pageKey, a, h.volumeCount);
      } else {
        if (h.frameCount <= 0) continue;
        std::snprintf(line, sizeof line, "%s%d=%d\n", kGroups[g].pageKey, a, h.frameCount);
      }
      text += line;
    }
  return text;
}

bool HImgFileMerge::Merge(const char* folderText) {
  std::unique_ptr<HFileInterface> fs = NewFile();
  if (!folderText || !fs) return false;
  const std::string folder = folderText;
  const std::string target = PathIn(folder, "TmpImage.bin");
  // A path that is too long is refused before any file is touched.
  if (target.size() >= BACK_FILE_PATH_MAX) return false;
  HRealImgTool* tool = HRealImgTool::GetInstance();
  m_table->SetCineTag(tool ? tool->GetCineTag() : 0);

  std::vector<Part> parts;
  for (int32_t g : kFileOrder)
    for (int32_t a = 0; a < HSaveGroups::kAreas && static_cast<int32_t>(parts.size()) < kMaxParts; ++a) {
      HRealCineFileHeader& h = m_table->Header(g, a);
      if (!TakesPart(h, g)) continue;
      Part p{kGroups[g].names[a], &h, HImgFilePara::GetInstance().Block(g, a)};
      parts.push_back(std::move(p));
    }
  // The largest part becomes the base because it is renamed rather than copied, which leaves the
  // fewest bytes to move. Sizes 50, 10 and 90 put the third part first and the first one third; on
  // a tie the earlier part wins.
  size_t best = 0;
  for (size_t i = 1; i < parts.size(); ++i)
    if (parts[i].header->totalBytes > parts[best].header->totalBytes) best = i;
  if (best != 0) std::swap(parts[0], parts[best]);

  // Without parts ok is false from here on, which keeps the later steps from reaching parts[0].
  bool ok = !parts.empty() && WriteTextReplacing(*fs, PathIn(folder, "PageNum.txt"), PageNumText(*m_table));
  std::unique_ptr<HFileInterface> out = NewFile();
  ok = ok && out && (!fs->IsFileExist(target.c_str()) || fs->DeleteFile(target.c_str())) &&
       fs->Rename(PathIn(folder, parts[0].name).c_str(), target.c_str()) && out->Open(target.c_str(), IMG_FILE_READ_WRITE);

  std::vector<uint8_t> basePages, baseVolumes;
  if (ok) {
    HRealCineFileHeader& h0 = *parts[0].header;
    h0.pageBytes = h0.frameCount * HImgDef::RECORD_BYTES;
    h0.volumeBytes = h0.volumeCount * HImgDef::RECORD_BYTES;
    // In a section file the frames follow the reserved start, then come the page records, then the
    // volume records.
    const int64_t baseEnd = BACK_FILE_RESERVE + h0.totalBytes;
    if (parts.size() == 1) {
      // The tables written after the frames stay where they are.
      if (h0.frameCount != 0) h0.pageTableOffset = baseEnd;
      if (h0.volumeCount != 0) h0.volumeTableOffset = h0.pageTableOffset + h0.pageBytes;
    } else {
      // The base's tables move behind the other parts' frames.
      ok = out->Seek(baseEnd, 0) == baseEnd && ReadWhole(*out, basePages, h0.pageBytes) &&
           (h0.volumeCount == 0 || ReadWhole(*out, baseVolumes, h0.volumeBytes)) && out->Seek(baseEnd, 0) == baseEnd;
    }
  }
  if (ok && parts.size() > 1) {
    // The lower bound of 1 keeps CopyBytes from getting an empty buffer when the base has no frame
    // bytes.
    std::vector<uint8_t> buffer(static_cast<size_t>(std::clamp<int64_t>(parts[0].header->totalBytes, 1, kChunkBytes)));
    for (size_t i = 1; i < parts.size() && ok; ++i) {
      std::unique_ptr<HFileInterface> in = NewFile();
      const std::string path = PathIn(folder, parts[i].name);
      // Only the frames are taken, without the part's own reserved start. The output already
      // stands at the end of the frames written so far, so no seek is needed there.
      ok = in && in->Open(path.c_str(), IMG_FILE_READ) && in->Seek(BACK_FILE_RESERVE, 0) == BACK_FILE_RESERVE &&
           CopyBytes(*in, *out, parts[i].header->totalBytes, buffer);
      if (in) in->Close();
      // Each part starts where the one before it ends: a base at 4096 with 1000 bytes puts the
      // next part at 5096. This relies on the base's own offset being set beforehand.
      parts[i].header->dataOffset = parts[i - 1].header->dataOffset + parts[i - 1].header->totalBytes;
    }
  }
  if (ok && parts.size() > 1) {
    HRealCineFileHeader& h0 = *parts[0].header;
    if (h0.pageBytes > 0) {
      // The base's tables were read into memory earlier, since the frames just copied were written
      // over their old place.
      h0.pageTableOffset = out->Tell();
      ok = WriteWhole(*out, basePages.data(), h0.pageBytes);
      if (ok && h0.volumeBytes > 0) {
        h0.volumeTableOffset = out->Tell();
        ok = WriteWhole(*out, baseVolumes.data(), h0.volumeBytes);
      }
    }
    std::vector<uint8_t> table;
    // A second pass over the same files is needed because all frames must lie together before the
    // first table.
    for (size_t i = 1; i < parts.size() && ok; ++i) {
      HRealCineFileHeader& h = *parts[i].header;
      h.pageBytes = h.frameCount * HImgDef::RECORD_BYTES;
      h.volumeBytes = h.volumeCount * HImgDef::RECORD_BYTES;
      const std::string path = PathIn(folder, parts[i].name);
      std::unique_ptr<HFileInterface> in = NewFile();
      const int64_t tables = BACK_FILE_RESERVE + h.totalBytes;
      // A part whose tables cannot be read whole fails the merge: its
      // header would name frames the file has no records of.
      ok = in && in->Open(path.c_str(), IMG_FILE_READ) && in->Seek(tables, 0) == tables &&
           ReadWhole(*in, table, h.pageBytes);
      if (ok) {
        h.pageTableOffset = out->Tell();
        ok = WriteWhole(*out, table.data(), h.pageBytes);
      }
      if (ok && h.volumeBytes > 0) {
        // The volume records directly follow the page records, so reading simply continues from
        // there.
        ok = ReadWhole(*in, table, h.volumeBytes);
        h.volumeTableOffset = out->Tell();
        ok = ok && WriteWhole(*out, table.data(), h.volumeBytes);
      }
      if (in) in->Close();
      // The part is now wholly in the target; failing to delete its file fails the merge.
      ok = ok && fs->DeleteFile(path.c_str());
    }
  }
  if (ok) {
    // Blocks of 300, 0 and 50 bytes from position 9000 get offsets 9000, 9300 and 9300; an empty
    // block still gets an offset, with 0 bytes.
    int64_t position = out->SeekToEnd();
    for (Part& p : parts) {
      p.header->paramOffset = position;
      p.header->paramBytes = static_cast<int32_t>(p.params.size());
      ok = ok && WriteWhole(*out, p.params.data(), static_cast<int64_t>(p.params.size()));
      position += static_cast<int64_t>(p.params.size());
    }
    uint8_t bytes[HCineBlockTable::kBytes];
    // Encoding has to wait until the parameter offsets above are set, or the file would carry old
    // values.
    m_table->Encode(bytes);
    ok = ok && out->Seek(kTableOffset, 0) == kTableOffset && WriteWhole(*out, bytes, sizeof bytes);
  }
  // The file is closed before the check below, which may still have it deleted.
  if (out) out->Close();
  // Every time-line section of an area covers the same frames as its ECG.
  for (int32_t a = 0; a < HSaveGroups::kAreas && ok; ++a) {
    const int32_t ecg = m_table->Header(HSaveGroups::kEcg, a).frameCount;
    // An area without ECG frames is not checked, nor is a section without frames. With 200 ECG
    // frames, a PW section of 198 fails the whole merge.
    if (ecg == 0) continue;
    for (int32_t g : {HSaveGroups::kM, HSaveGroups::kPw, HSaveGroups::kCw, HSaveGroups::kAm}) {
      const int32_t n = m_table->Header(g, a).frameCount;
      if (n != 0 && n != ecg) ok = false;
    }
  }
  // This runs after success and failure alike, so a failed merge leaves no section files to start
  // again from. The base's name is normally gone already through the rename.
  for (const Part& p : parts) {
    const std::string path = PathIn(folder, p.name);
    if (fs->IsFileExist(path.c_str())) fs->DeleteFile(path.c_str());
  }
  // The target and the page counts are kept or removed together, so neither stays behind from a
  // failed merge.
  if (!ok) {
    for (const char* name : {"TmpImage.bin", "PageNum.txt"}) {
      const std::string path = PathIn(folder, name);
      if (fs->IsFileExist(path.c_str())) fs->DeleteFile(path.c_str());
    }
  }
  return ok;
}
