/*
 * Writes body marks and comments into tagged groups and reads them back with checks. The Build
 * functions fill a tree of groups, carry one ok flag along and give up the whole tree when a step
 * fails. The Read functions find children by tag, take their values through Value, Int, Byte and
 * Count, and answer absent, read or bad. List items sit under consecutive tags, a base tag plus
 * the index, so the count stored beside them tells the reader how far to go. CollectBodyMarks
 * fills the block to be written, and AddUnknownDefinitions takes the definitions of a block into
 * the pool.
 */
#include "zivudid/component/patient/annotation/HAnnotationFile.h"

#include <cstring>

#include "zivudid/component/patient/annotation/HBodyMark.h"
#include "zivudid/component/patient/annotation/HBodyMarkLayer.h"
#include "zivudid/peripheral/file/HDataSet.h"
#include "zivudid/peripheral/file/HFile.h"

namespace {

using namespace HAnnotationTags;

// Low byte first, whatever the machine's own order: 0x12345678 goes out as 78 56 34 12.
void Put32(std::vector<uint8_t>& b, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  for (int32_t i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(u >> (8 * i)));
}
// Keeps the low 16 bits, so -2 becomes FE FF; a wider value would lose its upper half without
// notice.
void Put16(std::vector<uint8_t>& b, int32_t v) {
  const auto u = static_cast<uint16_t>(v);
  b.push_back(static_cast<uint8_t>(u));
  b.push_back(static_cast<uint8_t>(u >> 8));
}
int32_t Get32(const uint8_t* p) {
  // The bytes are widened to unsigned before the shift, as a top byte of 0x80 or more moved up by
  // 24 would not fit a signed int.
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}
// The cast brings the sign back: FE FF gives 0xFFFE, which is -2.
int16_t Get16(const uint8_t* p) { return static_cast<int16_t>(p[0] | p[1] << 8); }

// The new group passes to the parent once AddChild has taken it, and the pointer returned is there
// for filling it, not for deleting. With no parent, or when AddChild refuses, the group is deleted
// here and the answer is null.
HGroupElement* AddGroup(HElement* parent, int32_t tag) {
  HIntIDTag t(tag);
  auto g = std::make_unique<HGroupElement>(TAG_KIND_INT, &t);
  if (!parent || !parent->AddChild(g.get())) return nullptr;
  return g.release();
}

// An empty list counts as a failure, so a caller with nothing to store must leave the call out, as
// BuildCommentGroup does for a trace without points.
bool AddBytes(HElement* g, int32_t tag, const std::vector<uint8_t>& b) {
  return !b.empty() && AddIntTagValue(b.data(), static_cast<int32_t>(b.size()), tag, g);
}
bool AddInt(HElement* g, int32_t tag, int32_t v) {
  std::vector<uint8_t> b;
  Put32(b, v);
  return AddBytes(g, tag, b);
}
bool AddByte(HElement* g, int32_t tag, uint8_t v) { return AddIntTagValue(&v, 1, tag, g); }

// The value of a child, exactly `want` bytes long (any length up to `most`
// when want is -1); false for a missing, grouped or differently sized one.
bool Value(HElement* g, int32_t tag, HFile& file, int32_t want, int32_t most, std::vector<uint8_t>& out) {
  HElement* e = g ? g->FindChild(HIntIDTag(tag)) : nullptr;
  if (!e || e->IsGroup()) return false;
  const uint32_t n = e->GetLength();
  // With want set, most plays no part, which is why some callers pass 0 for it. The size is tested
  // before out is allocated, so a damaged length cannot ask for more memory than the caller
  // allowed.
  if (want >= 0 ? n != static_cast<uint32_t>(want) : n > static_cast<uint32_t>(most)) return false;
  out.assign(n, 0);
  // A zero length is a success with out empty, so a caller that allows it must test for empty
  // before touching the first byte.
  return n == 0 || ReadIntTagValue(out.data(), static_cast<int32_t>(n), tag, g, file) == static_cast<int32_t>(n);
}
// v keeps its old value when the child is missing or not four bytes long.
bool Int(HElement* g, int32_t tag, HFile& file, int32_t& v) {
  std::vector<uint8_t> b;
  if (!Value(g, tag, file, 4, 4, b)) return false;
  v = Get32(b.data());
  return true;
}
bool Byte(HElement* g, int32_t tag, HFile& file, uint8_t& v) {
  std::vector<uint8_t> b;
  if (!Value(g, tag, file, 1, 1, b)) return false;
  v = b[0];
  return true;
}
// A count of items that the group must really hold: at most `most`.
bool Count(HElement* g, int32_t tag, HFile& file, int32_t most, int32_t& n) {
  // A null group already fails in Value, so a missing section is treated like a bad count.
  return Int(g, tag, file, n) && n >= 0 && n <= most;
}

std::vector<uint8_t> PictureBytes(const HPointList& p) {
  std::vector<uint8_t> b;
  for (int16_t w : p) Put16(b, w);
  return b;
}

// A picture name is a plain name: no folder, drive or parent in it.
bool PlainName(const std::string& name) {
  return name.find_first_of("\\/:") == std::string::npos && name != "." && name != "..";
}

// Stops at the first fault, so d may be half filled when the answer is false; ReadBodyMarkBlock
// drops it then.
bool ReadDef(HGroupElement* g, HFile& file, HBodyMarkFileDef& d) {
  uint8_t hasName = 0, probe = 0;
  if (!Byte(g, kDefHasName, file, hasName) || hasName > 1) return false;
  if (hasName) {
    int32_t length = 0;
    std::vector<uint8_t> name;
    // length includes the NUL, so it runs from 1 to 64, and the last byte must be that NUL.
    if (!Int(g, kDefNameLength, file, length) || length < 1 || length > HBodyMarkFileDef::kMaxNameBytes ||
        !Value(g, kDefName, file, length, length, name) || name.back() != 0)
      return false;
    d.name.assign(reinterpret_cast<const char*>(name.data()), strnlen(reinterpret_cast<const char*>(name.data()), name.size()));
    // A NUL inside the name would end it early, so the two lengths must agree. "Heart" is stored
    // with length 6 and gives 5 + 1; the bytes "He", NUL, "rt", NUL also have length 6 but give 2
    // + 1 and are refused.
    if (d.name.size() + 1 != name.size() || !PlainName(d.name)) return false;
  }
  std::vector<uint8_t> position, picture;
  int32_t points = 0;
  // The order of this chain matters: Count bounds points before it sizes the picture. A picture is
  // eight header words and two words for each point, so 10 points make 16 + 40 = 56 bytes. The id
  // must fit int16_t and the direction int8_t, because AddUnknownDefinitions narrows both when it
  // makes the mark.
  if (!Int(g, kDefId, file, d.id) || d.id < INT16_MIN || d.id > INT16_MAX || !Byte(g, kDefProbe, file, probe) ||
      probe > 1 || !Value(g, kDefProbePos, file, 4, 4, position) || !Int(g, kDefDirection, file, d.direction) ||
      d.direction < 0 || d.direction > 23 || !Count(g, kDefPointCount, file, HPointListPicture::kMaxPoints, points) ||
      !Value(g, kDefPicture, file, 16 + 4 * points, 0, picture))
    return false;
  d.probe = probe != 0;
  d.probeX = Get16(position.data());
  d.probeY = Get16(position.data() + 2);
  // At least 16 bytes were read, so there are eight words or more and picture[0] below exists.
  d.picture.resize(picture.size() / 2);
  for (size_t i = 0; i < d.picture.size(); ++i) d.picture[i] = Get16(picture.data() + 2 * i);
  // The header's own count must be the one the definition gives, and every
  // point inside the picture.
  return d.picture[0] == points && HPointListPicture::IsValid(d.picture);
}

}  // namespace

// The order counts: the same placements in another sequence make the blocks unequal.
bool HBodyMarkFileBlock::operator==(const HBodyMarkFileBlock& o) const {
  if (defs != o.defs || placements.size() != o.placements.size()) return false;
  for (size_t i = 0; i < placements.size(); ++i) {
    const auto &a = placements[i], &b = o.placements[i];
    if (a.imgmode != b.imgmode || a.ctrlindex != b.ctrlindex || a.xposi != b.xposi || a.yposi != b.yposi) return false;
  }
  return true;
}

namespace HAnnotationFile {

std::unique_ptr<HGroupElement> BuildBodyMarkBlock(const HBodyMarkFileBlock& block) {
  HIntIDTag t(kBodyMarkBlock);
  auto top = std::make_unique<HGroupElement>(TAG_KIND_INT, &t);
  HGroupElement* defs = AddGroup(top.get(), kDefinitions);
  bool ok = defs && AddInt(defs, kDefCount, static_cast<int32_t>(block.defs.size()));
  for (size_t i = 0; ok && i < block.defs.size(); ++i) {
    const HBodyMarkFileDef& d = block.defs[i];
    // Definition i gets the tag 0x5c1000 + i, and ReadBodyMarkBlock looks it up by the same sum.
    HGroupElement* g = AddGroup(defs, kDefGroup + static_cast<int32_t>(i));
    ok = g != nullptr;
    // Cut to 63 bytes, so that the text and its NUL fit the 64 bytes that ReadDef accepts.
    const std::string name = d.name.substr(0, HBodyMarkFileDef::kMaxNameBytes - 1);
    if (ok && !name.empty()) {
      std::vector<uint8_t> bytes(name.begin(), name.end());
      bytes.push_back(0);
      ok = AddInt(g, kDefNameLength, static_cast<int32_t>(bytes.size())) && AddBytes(g, kDefName, bytes);
    }
    std::vector<uint8_t> position;
    Put16(position, d.probeX);
    Put16(position, d.probeY);
    ok = ok && AddByte(g, kDefHasName, name.empty() ? 0 : 1) && AddInt(g, kDefId, d.id) &&
         AddByte(g, kDefProbe, d.probe ? 1 : 0) && AddBytes(g, kDefProbePos, position) &&
         AddInt(g, kDefDirection, d.direction) && AddBytes(g, kDefPicture, PictureBytes(d.picture)) &&
         AddInt(g, kDefPointCount, HPointListPicture::Count(d.picture));
  }
  // The placement group is written even when there is nothing to place; its count is then 0.
  HGroupElement* places = ok ? AddGroup(top.get(), kPlacements) : nullptr;
  ok = places && AddInt(places, kPlacementCount, static_cast<int32_t>(block.placements.size()));
  for (size_t j = 0; ok && j < block.placements.size(); ++j) {
    const HBodyMarkPosiMng::PosiPara& p = block.placements[j];
    HGroupElement* g = AddGroup(places, kPlacementGroup + static_cast<int32_t>(j));
    std::vector<uint8_t> b;
    // Twelve bytes in the layout the reader takes apart: imgmode at 0, ctrlindex at 4, xposi at 8
    // and yposi at 10.
    Put32(b, p.imgmode);
    Put32(b, p.ctrlindex);
    Put16(b, p.xposi);
    Put16(b, p.yposi);
    ok = g && AddBytes(g, kPlacement, b);
  }
  return ok ? std::move(top) : nullptr;
}

HAnnotationRead ReadBodyMarkBlock(HElement* dataSet, HFile& file, HBodyMarkFileBlock& out) {
  out = HBodyMarkFileBlock{};
  HGroupElement* top = FindIntTagGroup(dataSet, kBodyMarkBlock);
  if (!top) return HAnnotationRead::kAbsent;
  // Placements are read, never applied; a fault there does not count.
  if (HGroupElement* places = FindIntTagGroup(top, kPlacements)) {
    int32_t k = 0;
    // Holding the count against the group's own children keeps a damaged number from driving the
    // loop far past what is there.
    if (Count(places, kPlacementCount, file, static_cast<int32_t>(places->GetChildCount()), k))
      for (int32_t j = 0; j < k; ++j) {
        std::vector<uint8_t> b;
        // The first faulty placement ends the list; those before it stay in out.
        if (!Value(FindIntTagGroup(places, kPlacementGroup + j), kPlacement, file, 12, 12, b)) break;
        out.placements.push_back({Get32(b.data()), Get32(b.data() + 4), Get16(b.data() + 8), Get16(b.data() + 10)});
      }
  }
  HGroupElement* defs = FindIntTagGroup(top, kDefinitions);
  int32_t n = 0;
  // Every definition is a group of its own: no more than the group holds.
  if (!defs || !Count(defs, kDefCount, file, static_cast<int32_t>(defs->GetChildCount()), n)) return HAnnotationRead::kBad;
  bool good = true;
  // A faulty definition does not stop the loop. With three definitions and the second damaged,
  // out.defs holds the first and the third, and the answer is kBad.
  for (int32_t i = 0; i < n; ++i) {
    HBodyMarkFileDef d;
    HGroupElement* g = FindIntTagGroup(defs, kDefGroup + i);
    if (g && ReadDef(g, file, d))
      out.defs.push_back(std::move(d));
    else
      good = false;
  }
  return good ? HAnnotationRead::kRead : HAnnotationRead::kBad;
}

// The three sections are written even when they are empty, as ReadCommentGroup calls a group that
// lacks one of them bad.
std::unique_ptr<HGroupElement> BuildCommentGroup(const HCommentRecords& records) {
  HIntIDTag t(kComments);
  auto top = std::make_unique<HGroupElement>(TAG_KIND_INT, &t);
  HGroupElement* texts = AddGroup(top.get(), kTexts);
  bool ok = texts && AddInt(texts, kTextCount, static_cast<int32_t>(records.texts.size()));
  for (size_t i = 0; ok && i < records.texts.size(); ++i) {
    const HCommentTextRecord& r = records.texts[i];
    HGroupElement* g = AddGroup(texts, kTextGroup + static_cast<int32_t>(i));
    // 255 bytes of text and the NUL make 256, the most the reader accepts. Thanks to the NUL an
    // empty text still has one byte, which AddBytes needs.
    std::vector<uint8_t> text(r.text.begin(), r.text.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(r.text.size(), 255)));
    text.push_back(0);
    ok = g && AddInt(g, kTextX, r.x) && AddInt(g, kTextY, r.y) && AddInt(g, kTextFont, r.font) && AddBytes(g, kText, text);
  }
  HGroupElement* arrows = ok ? AddGroup(top.get(), kArrows) : nullptr;
  ok = arrows && AddInt(arrows, kArrowCount, static_cast<int32_t>(records.arrows.size()));
  for (size_t i = 0; ok && i < records.arrows.size(); ++i) {
    const HCommentArrowRecord& r = records.arrows[i];
    HGroupElement* g = AddGroup(arrows, kArrowGroup + static_cast<int32_t>(i));
    ok = g && AddInt(g, kArrowX, r.x) && AddInt(g, kArrowY, r.y) && AddInt(g, kArrowSize, r.size) &&
         AddInt(g, kArrowAngle, r.angle);
  }
  HGroupElement* traces = ok ? AddGroup(top.get(), kTraces) : nullptr;
  ok = traces && AddInt(traces, kTraceCount, static_cast<int32_t>(records.traces.size()));
  for (size_t i = 0; ok && i < records.traces.size(); ++i) {
    const HCommentTraceRecord& r = records.traces[i];
    HGroupElement* g = AddGroup(traces, kTraceGroup + static_cast<int32_t>(i));
    std::vector<uint8_t> b;
    // Four bytes a point, x before y, so point k starts at byte 4 * k when it is read back.
    for (const HPatternPoint& p : r.points) {
      Put16(b, p.x);
      Put16(b, p.y);
    }
    ok = g && AddInt(g, kTracePointCount, static_cast<int32_t>(r.points.size())) &&
         (r.points.empty() || AddBytes(g, kTracePoints, b));
  }
  return ok ? std::move(top) : nullptr;
}

// Unlike the body-mark definitions, the first fault here ends the reading. out then holds the
// records before it, so the caller must go by the answer and not by what out contains.
HAnnotationRead ReadCommentGroup(HElement* dataSet, HFile& file, HCommentRecords& out) {
  out = HCommentRecords{};
  HGroupElement* top = FindIntTagGroup(dataSet, kComments);
  if (!top) return HAnnotationRead::kAbsent;
  constexpr auto kBad = HAnnotationRead::kBad;
  // A board holds at most 32 comments of all kinds.
  int32_t n = 0;
  HGroupElement* texts = FindIntTagGroup(top, kTexts);
  if (!Count(texts, kTextCount, file, COMMENT_MAX_OBJECTS, n)) return kBad;
  for (int32_t i = 0; i < n; ++i) {
    HGroupElement* g = FindIntTagGroup(texts, kTextGroup + i);
    HCommentTextRecord r;
    std::vector<uint8_t> text;
    // The text ends with its NUL within 256 bytes.
    if (!Int(g, kTextX, file, r.x) || !Int(g, kTextY, file, r.y) || !Int(g, kTextFont, file, r.font) ||
        !Value(g, kText, file, -1, 256, text) || text.empty() || !std::memchr(text.data(), 0, text.size()))
      return kBad;
    // Copies up to the first NUL, which the memchr above has found inside the buffer; bytes after
    // it are dropped.
    r.text = reinterpret_cast<const char*>(text.data());
    out.texts.push_back(std::move(r));
  }
  HGroupElement* arrows = FindIntTagGroup(top, kArrows);
  if (!Count(arrows, kArrowCount, file, COMMENT_MAX_OBJECTS, n)) return kBad;
  for (int32_t i = 0; i < n; ++i) {
    HGroupElement* g = FindIntTagGroup(arrows, kArrowGroup + i);
    HCommentArrowRecord r;
    // The angle is a step from 0 to 23 and the size one of 0, 1 and 2; x and y are taken as they
    // stand.
    if (!Int(g, kArrowX, file, r.x) || !Int(g, kArrowY, file, r.y) || !Int(g, kArrowSize, file, r.size) ||
        !Int(g, kArrowAngle, file, r.angle) || r.angle < 0 || r.angle > 23 || r.size < 0 || r.size > 2)
      return kBad;
    out.arrows.push_back(r);
  }
  HGroupElement* traces = FindIntTagGroup(top, kTraces);
  if (!Count(traces, kTraceCount, file, COMMENT_MAX_OBJECTS, n)) return kBad;
  for (int32_t i = 0; i < n; ++i) {
    HGroupElement* g = FindIntTagGroup(traces, kTraceGroup + i);
    // p is bounded before 4 * p is formed. When it is 0 the points child is not looked for,
    // because the writer leaves it out.
    int32_t p = 0;
    std::vector<uint8_t> b;
    // No more points than a trace record holds, and exactly their bytes.
    if (!Count(g, kTracePointCount, file, HCommentTraceRecord::kMaxPoints, p) ||
        (p > 0 && !Value(g, kTracePoints, file, 4 * p, 0, b)))
      return kBad;
    HCommentTraceRecord r;
    for (int32_t k = 0; k < p; ++k) r.points.push_back({Get16(b.data() + 4 * k), Get16(b.data() + 4 * k + 2)});
    out.traces.push_back(std::move(r));
  }
  return HAnnotationRead::kRead;
}

// Makes one entry for each mark shown, so a definition shown in two slots is stored twice. Empty
// slots, and marks whose definition is not in the pool, are passed over.
HBodyMarkFileBlock CollectBodyMarks(const HBodyMarkLayer& layer, const std::vector<HBodyMarkPosiMng::PosiPara>& placements) {
  HBodyMarkFileBlock block;
  block.placements = placements;
  for (int32_t i = 0; i < HBodyMarkLayer::kDocks; ++i) {
    const HBodyMarkDock* dock = layer.GetDock(i);
    if (!dock) continue;
    for (int32_t s = 0; s < HBodyMarkDock::kSlots; ++s) {
      const HBodyMarkCtrl* mark = dock->GetMark(s);
      HBodyMarkDef* def = mark ? HBodyMarkDefPool::Instance().Find(mark->BodyMarkId()) : nullptr;
      if (!def) continue;
      HBodyMarkFileDef d;
      d.id = def->Id();
      d.probe = def->HasProbe();
      def->ProbePosition(d.probeX, d.probeY);
      d.direction = def->Angle();
      d.picture = def->GetPicture();
      if (def->Name()) d.name = def->Name();
      block.defs.push_back(std::move(d));
    }
  }
  return block;
}

// A definition is in the pool before the next one is looked at, so a name or id repeated inside
// the block meets the same tests as one that was there from the start.
int32_t AddUnknownDefinitions(const HBodyMarkFileBlock& block) {
  HBodyMarkDefPool& pool = HBodyMarkDefPool::Instance();
  int32_t added = 0;
  for (const HBodyMarkFileDef& d : block.defs) {
    // Standard definitions come with every system.
    if (d.id <= 10000) continue;
    // A definition known by its name is that one, whatever its id here.
    if (!d.name.empty() && pool.FindCustomIdByName(d.name.c_str()) >= 0) continue;
    // Ids are taken over the whole pool; a clash takes the next free one.
    int32_t id = d.id;
    if (pool.Find(id)) id = pool.NextCustomId();
    // Catches both a file id above the custom range and a negative answer from NextCustomId,
    // before the id is narrowed to int16_t.
    if (id < 0 || id > HBodyMarkDefPool::kLastCustomId) continue;
    pool.Add(std::make_unique<HBodyMarkDefCustom>(static_cast<int16_t>(id), d.probe, d.probeX, d.probeY,
                                                  static_cast<int8_t>(d.direction), d.picture,
                                                  d.name.empty() ? nullptr : d.name.c_str()));
    ++added;
  }
  return added;
}

}  // namespace HAnnotationFile
