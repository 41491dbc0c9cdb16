/*
 * Puts the measurement soft keys on the bar when a measurement starts, takes them off when it
 * ends, and answers look-ups for the screen resources of result windows and calipers. OnMail is
 * the entry for all of this: a start mail carries the record from which BuildMeasKeys makes a key
 * package, and the applicant hands that package to the bar. The applicant's request is the only
 * record of keys being up, so it is queried before it is released. Caliper marks and glyphs are
 * drawn into point sets once, on first use, and handed out as pointers into static storage.
 */
#include "zivudid/application/Gui/HMeasGUIMsgProcessor.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <set>
#include <utility>

#include "zivudid/application/Gui/HMultiButtonResApplicant.h"
#include "zivudid/application/Gui/HMultiButtonSpec.h"
#include "zivudid/component/Maintenance/HSystemDataRegistry.h"
#include "zivudid/component/measure/HMeasConverters.h"
#include "zivudid/component/measure/HMeasStartRecord.h"
#include "zivudid/framework/arch/HParamToStr.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/commontool/pictures/HDBImageList.h"

// OnMail writes this flag through the reference at each start and end mail. It is false before the
// first measurement, and a start whose record shows no keys also sets it to false.
bool& MeasKeysReleased() {
  static bool released = false;
  return released;
}

namespace {

using Points = std::set<std::pair<int16_t, int16_t>>;  // (y, x): row by row

// Eight header words, then x and y for each point. The set has already merged points where lines
// cross, so the count matches the pairs that follow: the large plus is two lines of 11 points
// sharing one, giving 21 points and 8 + 42 = 50 words.
std::vector<int16_t> MakePattern(const Points& points, int16_t kindA, int16_t kindB, int16_t offset, int16_t width,
                                 int16_t height) {
  std::vector<int16_t> out = {static_cast<int16_t>(points.size()), 0, kindA, kindB, offset, offset, width, height};
  for (const auto& [y, x] : points) {
    out.push_back(x);
    out.push_back(y);
  }
  return out;
}

// Steps along the longer extent and includes both ends; a line of no length gives its single
// point. The integer division is exact for the horizontal, vertical and 45 degree lines drawn
// here, but would truncate on other slopes.
void AddLine(Points& p, int x0, int y0, int x1, int y1) {
  const int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
  for (int i = 0; i <= n; ++i) {
    const int x = n ? x0 + (x1 - x0) * i / n : x0, y = n ? y0 + (y1 - y0) * i / n : y0;
    p.insert({static_cast<int16_t>(y), static_cast<int16_t>(x)});
  }
}

// Plus, cross and cross with bar, in the large (14 x 14) and the small
// (8 x 8) size: [style][size].
const std::vector<int16_t>& Mark(int32_t style, int32_t size) {
  using Table = std::array<std::array<std::vector<int16_t>, 2>, 3>;
  // Built once and not changed afterwards, so the data pointers given to callers stay valid.
  static const Table marks = [] {
    Table m;
    Points plus, cross, crossBar;
    AddLine(plus, 7, 2, 7, 12);
    AddLine(plus, 2, 7, 12, 7);
    AddLine(cross, 1, 1, 13, 13);
    AddLine(cross, 13, 1, 1, 13);
    // Opens the centre of the large cross: 25 points become 24. The copy below inherits the gap,
    // and its bar stops at column 5 and resumes at 9 to keep it open, which makes 34 points. The
    // small marks keep their centre.
    cross.erase({7, 7});
    crossBar = cross;
    AddLine(crossBar, 1, 7, 5, 7);
    AddLine(crossBar, 9, 7, 13, 7);
    m[0][0] = MakePattern(plus, 30, 7710, -7, 14, 14);
    m[1][0] = MakePattern(cross, 180, 180, -7, 14, 14);
    m[2][0] = MakePattern(crossBar, 180, 180, -7, 14, 14);
    Points sPlus, sCross, sCrossBar;
    AddLine(sPlus, 4, 1, 4, 7);
    AddLine(sPlus, 1, 4, 7, 4);
    AddLine(sCross, 1, 1, 7, 7);
    AddLine(sCross, 7, 1, 1, 7);
    sCrossBar = sCross;
    AddLine(sCrossBar, 1, 4, 7, 4);
    m[0][1] = MakePattern(sPlus, 180, 180, -4, 8, 8);
    m[1][1] = MakePattern(sCross, 180, 180, -4, 8, 8);
    m[2][1] = MakePattern(sCrossBar, 180, 180, -4, 8, 8);
    return m;
  }();
  // No range check here; CaliperMarkPattern brings both indices into range first.
  return marks[style][size];
}

// The position in the outer list is the row, and the numbers in it are the columns set in that
// row.
std::vector<int16_t> GlyphFromRows(const std::vector<std::vector<int16_t>>& rows) {
  Points p;
  for (size_t y = 0; y < rows.size(); ++y)
    for (int16_t x : rows[y]) p.insert({static_cast<int16_t>(y), x});
  return MakePattern(p, 180, -19276, 0, 16, 8);
}

// Widget kinds of the result windows by their local index.
constexpr std::pair<int32_t, int32_t> kWidgetKinds[] = {{0, 66},  {1, 67},  {2, 68},  {3, 69},  {4, 71},
                                                        {5, 73},  {6, 74},  {7, 75},  {8, 76},  {9, 77},
                                                        {10, 78}, {11, 79}, {12, 80}, {15, 117}};

}  // namespace

const int16_t* CaliperMarkPattern(int32_t style, int32_t size) {
  // An unknown style falls back to the plus.
  if (style < 0 || style > 2) style = 0;
  // Sizes 0 and 2 are the large mark; anything else unknown counts as 0.
  const int32_t small = size == 1 ? 1 : 0;
  return Mark(style, small).data();
}

const int16_t* GlyphPattern(int32_t index) {
  static const std::vector<int16_t> glyphs[2] = {
      GlyphFromRows({{3, 4, 7}, {2, 5, 7}, {1, 6}, {1, 6}, {1, 6}, {1, 6}, {2, 5, 7}, {3, 4, 7}}),
      GlyphFromRows({{3, 4, 5, 6}, {1, 2, 7}, {1, 6, 7}, {1, 4, 5, 6, 7}, {1, 7}, {1, 2, 7}, {1, 3, 4, 5, 6}, {1}}),
  };
  // Null for an index other than 0 or 1; OnMail then leaves the mail's result as it was.
  return index == 0 || index == 1 ? glyphs[index].data() : nullptr;
}

namespace {
constexpr int32_t kFuncKindParameter = 19;
constexpr int32_t kSideMail = 3444, kSideData = 3445;

// The keys of each calculation kind between the leading three and the tail;
// 0 stands for the side key.
const std::vector<int32_t>& KindKeys(int32_t kind) {
  static const std::vector<int32_t> kOne = {45009, 44994, 45010, 45011};
  static const std::vector<int32_t> kThree = {0, 45009, 45011, 44992, 44991, 44993, 45014};
  static const std::vector<int32_t> kOther = {0,     44978, 44979, 44980, 44990, 44995, 44996,
                                              44998, 44999, 45000, 45002, 45003};
  return kind == 1 ? kOne : kind == 3 ? kThree : kOther;
}

// The side key's function item: the side parameter of the measurement
// controller, named in the current language.
void RegisterSideItem() {
  // Made again at every start that shows keys, so the name follows a change of language.
  HFuncItem side;
  side.Set(HMeasGUIMsgProcessor::kSideFunction, kFuncKindParameter, 0, HMeasGUIMsgProcessor::kMeasControllerId,
           kSideMail, 0, kSideData, 0, Translate("Side"), 2, nullptr, 0);
  GetFuncItemCatalog().AddItems({side});
}
}  // namespace

namespace {
// The side key shows the side's word; the cursor (seek-screen) key shows
// no value.
const HParamToStr* MeasSideConverter() { return &MeasConverters().side; }
const HParamToStr* MeasCursorConverter() { return &MeasConverters().seekScreen; }
}  // namespace

std::unique_ptr<HMultiButtonPackageSpec> HMeasGUIMsgProcessor::BuildMeasKeys(const HMeasStartRecord* record) {
  if (!record || !record->showKeys) return nullptr;
  // The item's own kind takes precedence; the record's kind counts only when there is no item.
  const int32_t kind = record->item ? record->item->calcKind : record->kind;
  bool sideTool = false;
  if (record->item)
    for (int32_t tool : record->item->tools) sideTool = sideTool || tool == MEAS_TOOL_SIDE;
  auto package = std::make_unique<HMultiButtonPackageSpec>();
  auto command = [&package](int32_t function) { package->AddButton(new HCmdMultiButtonSpec(function)); };
  for (int32_t function : {45120, 45061, 45129}) command(function);
  for (int32_t function : KindKeys(kind)) {
    // A 0 becomes the side key only if the item lists the side tool. Otherwise a blank key takes
    // the place, so the keys after it do not move. Kind 1 has no 0 in its list and so never shows
    // either.
    if (function != 0)
      command(function);
    else if (sideTool)
      package->AddButton(new HParamMultiButtonSpec(kSideFunction, MeasSideConverter(), false, kMeasControllerId));
    else
      command(kBlankKey);
  }
  package->AddButton(new HParamMultiButtonSpec(kCursorFunction, MeasCursorConverter(), false, kMeasControllerId));
  // The simplest kind has no room for the pointer key.
  if (kind != 1) command(kPointerKey);
  // Kind 1 ends up with 3 + 4 + 1 = 8 keys, kind 3 with 3 + 7 + 2 = 12 and the others with 3 + 12
  // + 2 = 17.
  return package;
}

// Any tag: the one request this processor makes.
bool HMeasGUIMsgProcessor::HoldsRequest() { return m_applicant->Query(0xFFFF) != 0; }
void HMeasGUIMsgProcessor::ReleaseRequest() { m_applicant->Release(0xFFFF); }

void HMeasGUIMsgProcessor::ShowMeasKeys(const HMeasStartRecord* record) {
  // Returning before the release leaves keys from an earlier start on the bar.
  if (!record || !record->showKeys) return;
  // At most one measurement request: an older one goes first.
  if (HoldsRequest()) ReleaseRequest();
  RegisterSideItem();
  // The bar keeps its own copy of the package; "Meas" gives it two rows.
  if (std::unique_ptr<HMultiButtonPackageSpec> package = BuildMeasKeys(record))
    m_applicant->Apply(package.get(), Translate("Meas"), 0, 2);
}

HMeasGUIMsgProcessor::HMeasGUIMsgProcessor(HObject* parent, int32_t id)
    : HObject(parent, id), m_applicant(std::make_unique<HMultiButtonResApplicant>(this)) {
  SubscribeMail(MEAS_MAIL_STARTED, ANY_SENDER);
  SubscribeMail(MEAS_MAIL_ENDED, ANY_SENDER);
}

HMeasGUIMsgProcessor::~HMeasGUIMsgProcessor() {
  // The subscriptions end before the applicant is destroyed with the members, as both mails use
  // it.
  UnsubscribeMail(MEAS_MAIL_STARTED, ANY_SENDER);
  UnsubscribeMail(MEAS_MAIL_ENDED, ANY_SENDER);
}

void HMeasGUIMsgProcessor::OnMail(HMessage& record) {
  switch (record.mailId) {
    case MEAS_MAIL_STARTED:
      MeasKeysReleased() = false;
      ShowMeasKeys(reinterpret_cast<const HMeasStartRecord*>(record.data));
      return;
    case MEAS_MAIL_ENDED:
      MeasKeysReleased() = true;
      // A measurement that showed no keys may have left nothing to release.
      if (HoldsRequest()) ReleaseRequest();
      return;
    case MEAS_GUI_MAIL_GLYPH:
      if (const int16_t* glyph = GlyphPattern(static_cast<int32_t>(record.data)))
        record.result = reinterpret_cast<intptr_t>(glyph);
      return;
    case MEAS_GUI_MAIL_WIDGET_KIND:
      // A table because the kinds do not run evenly with the index: 3 gives 69, but 4 gives 71 and
      // 15 gives 117. An index not listed leaves the result untouched.
      for (const auto& [index, kind] : kWidgetKinds)
        if (index == record.data) record.result = kind;
      return;
    case MEAS_GUI_MAIL_SYSTEM_DATA:
      record.result = reinterpret_cast<intptr_t>(HSystemDataManager::Instance().GetData(MEAS_SYSTEM_DATA_ID));
      return;
    case MEAS_GUI_MAIL_THUMB_LIST:
      // Every request makes a new list, and no pointer to it is kept here.
      record.result = reinterpret_cast<intptr_t>(new HDBImageList(false));
      return;
    case MEAS_GUI_MAIL_CALIPER_MARK: {
      // Limited before the narrowing cast, so that a wide value cannot be cut down to a valid
      // size.
      const intptr_t size = record.data < 0 || record.data > 2 ? 0 : record.data;
      record.result = reinterpret_cast<intptr_t>(CaliperMarkPattern(record.param, static_cast<int32_t>(size)));
      return;
    }
    default:
      return;
  }
}
