#pragma once
// The body marks and comments of a saved image, as groups of the image
// file's tagged data: the body-mark block (0x5b0000: the definitions of the
// marks shown and the stored placements) and the comment group (0x520000:
// texts, arrows, traces). Values inside are little-endian, written field by
// field. A reader takes nothing it has not checked: counts against what the
// group holds, sizes exactly, directions, points and texts in range.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/component/patient/annotation/HBodyMarkPosiMng.h"
#include "zivudid/component/patient/annotation/HCommentBoard.h"
#include "zivudid/component/patient/annotation/HPointListPicture.h"

class HElement;
class HFile;
class HGroupElement;
class HBodyMarkLayer;

constexpr int32_t BODYMARK_MAIL_STORE_DEFS = 27495;
constexpr int32_t BODYMARK_MAIL_RESTORE_DEFS = 27496;
constexpr int32_t COMMENT_MAIL_WRITE_FILE = 27920;
constexpr int32_t COMMENT_MAIL_READ_FILE = 27921;

namespace HAnnotationTags {
constexpr int32_t kBodyMarkBlock = 0x5b0000, kDefinitions = 0x5b1000, kDefCount = 0x5c0000, kDefGroup = 0x5c1000;
constexpr int32_t kDefId = 0x5c0002, kDefProbe = 0x5c0003, kDefProbePos = 0x5c0004, kDefDirection = 0x5c0005;
constexpr int32_t kDefPicture = 0x5c0006, kDefName = 0x5c0007, kDefPointCount = 0x5c0008, kDefHasName = 0x5c0009;
constexpr int32_t kDefNameLength = 0x5c000a;
constexpr int32_t kPlacements = 0x5d0000, kPlacementCount = 0x5e0000, kPlacementGroup = 0x5e1000;
constexpr int32_t kPlacement = 0x5e0002;
constexpr int32_t kComments = 0x520000, kTexts = 0x530000, kTextCount = 0x540000, kTextGroup = 0x541000;
constexpr int32_t kTextX = 0x530002, kTextY = 0x530003, kTextFont = 0x530004, kText = 0x530005;
constexpr int32_t kArrows = 0x550000, kArrowCount = 0x560000, kArrowGroup = 0x561000;
constexpr int32_t kArrowX = 0x550002, kArrowY = 0x550003, kArrowSize = 0x550004, kArrowAngle = 0x550005;
constexpr int32_t kTraces = 0x590000, kTraceCount = 0x5a0000, kTraceGroup = 0x5a1000;
constexpr int32_t kTracePointCount = 0x5a0002, kTracePoints = 0x5a0003;
}  // namespace HAnnotationTags

// One definition of a shown body mark as the file keeps it.
struct HBodyMarkFileDef {
  static constexpr int32_t kMaxNameBytes = 64;  // with its NUL
  int32_t id = 0;
  bool probe = false;
  int16_t probeX = 0, probeY = 0;
  int32_t direction = 0;
  HPointList picture;
  std::string name;  // empty: none
  bool operator==(const HBodyMarkFileDef&) const = default;
};

struct HBodyMarkFileBlock {
  std::vector<HBodyMarkFileDef> defs;
  std::vector<HBodyMarkPosiMng::PosiPara> placements;
  bool operator==(const HBodyMarkFileBlock& o) const;
};

enum class HAnnotationRead { kAbsent, kRead, kBad };
// What the read mails answer: the group read back, none in the file, or a
// damaged one (the opener then says the file is damaged).
constexpr intptr_t ANNOTATION_READ_DONE = 1, ANNOTATION_READ_NONE = 0, ANNOTATION_READ_DAMAGED = -1;
inline intptr_t AnnotationReadResult(HAnnotationRead read, bool applied = true) {
  if (read == HAnnotationRead::kAbsent) return ANNOTATION_READ_NONE;
  return read == HAnnotationRead::kRead && applied ? ANNOTATION_READ_DONE : ANNOTATION_READ_DAMAGED;
}

// What the read mails carry: the data set and the file its large values
// stay in.
struct HAnnotationSource {
  HElement* dataSet = nullptr;
  HFile* file = nullptr;
};

namespace HAnnotationFile {
// Null only when an element could not be made.
std::unique_ptr<HGroupElement> BuildBodyMarkBlock(const HBodyMarkFileBlock& block);
// The block in `dataSet`; kBad for anything not laid out and checked as
// above (what was read before the fault is in `out`).
HAnnotationRead ReadBodyMarkBlock(HElement* dataSet, HFile& file, HBodyMarkFileBlock& out);
std::unique_ptr<HGroupElement> BuildCommentGroup(const HCommentRecords& records);
HAnnotationRead ReadCommentGroup(HElement* dataSet, HFile& file, HCommentRecords& out);

// The definitions of the marks on the layer's docks, and the stored
// placements.
HBodyMarkFileBlock CollectBodyMarks(const HBodyMarkLayer& layer, const std::vector<HBodyMarkPosiMng::PosiPara>& placements);
// Adds the custom definitions the pool does not know by name, each under
// its own id or, when that id is taken, the next free one; none once the
// ids run out. The number added.
int32_t AddUnknownDefinitions(const HBodyMarkFileBlock& block);
}  // namespace HAnnotationFile
