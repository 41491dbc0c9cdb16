
/*
 * Serves the exam-mode presets: a manager keeps one node per exam mode, each with image, probe
 * map, comment, body mark and measurement stores, plus one node of shared data. Mail arrives at
 * the manager, which acts on it, routes it by exam mode id to a node, or passes it to the image
 * proxy. Proxies point at the current node's stores, so they must be detached before the tree is
 * torn down and set again after it is rebuilt. Import, copy and family restore write files first
 * and then rebuild the tree. Adapters for the measurement code are installed when the shared data
 * is built.
 */
#include "zivudid/component/ultrasys/src/algorithm/HAppImgSet.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/application/preset/HExamModeStore.h"

#include "zivudid/application/preset/HCaliperPromptTable.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/component/ultrasys/src/algorithm/IMeasImgFacade.h"
#include "zivudid/component/ultrasys/src/algorithm/HDispModeInfo.h"
#include "zivudid/application/preset/HCommentExamModes.h"
#include "zivudid/application/preset/HExamModeConfigLibServer.h"
#include "zivudid/application/preset/HExamPodMap.h"
#include "zivudid/application/preset/HMeasImgAdapter.h"
#include "zivudid/application/preset/HLocalePresetServer.h"
#include "src/kernel/HPowerIds.h"
#include "zivudid/application/preset/HPresetFramworkInterfaceImp.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/HPresetPaths.h"
#include "zivudid/application/preset/HPresetTransfer.h"
#include "zivudid/application/preset/HSetupPages.h"
#include "zivudid/application/preset/HSiteStores.h"
#include "zivudid/component/imaging/presets/HExamImgPresetServer.h"
#include "zivudid/component/VolumeImaging/HVolumeRenderMails.h"
#include "zivudid/component/VolumeImaging/HVolumeRenderPackages.h"
#include "zivudid/component/measure/presets/HBorderRecords.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "zivudid/component/measure/presets/HMeasPresetStores.h"
#include "zivudid/component/measure/presets/HPWParameterServices.h"
#include "zivudid/component/patient/annotation/HAnnotationPresets.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmUID.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/tasks/HFileTool.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/commontool/HShape.h"
#include "zivudid/framework/simulator/HAbstractScreen.h"
#include "zivudid/framework/simulator/HDisplayDevice.h"
#include "zivudid/framework/simulator/HDisplayStartup.h"
#include "zivudid/framework/simulator/HRegion.h"
#include "zivudid/peripheral/file/HFileFind.h"
#include "zivudid/application/preset/keypresets/HImgKPMPreset.h"
#include "zivudid/component/report/presets/HReportTemplatePresetServer.h"

namespace {

// A non-zero answer to this mail from the restore data set makes the image proxy ask that set
// before the live store.
constexpr int32_t kRestoreActive = MAIL_RESTORE_PHASE;

// The blood-flow states' colour rows until the image presets store their
// own: per state (low, medium, high flow) the colour scale level and the
// wall filter, the same for every colour kind; medium flow to start with.
constexpr uint8_t kPresetDefaultQuery = 24;
// Rows are pairs, so state n starts at index 2(n - 1): state 3 reads entries 4 and 5, which are 24
// and 5.
constexpr int16_t kShippedBloodRows[6] = {12, 1, 19, 3, 24, 5};
// States count from 1, so 2 names the second pair above, 19 and 3.
constexpr int32_t kShippedBloodStatus = 2;
// The colour image-processing sets' rows, the same for every colour kind:
// per set 1 to 8 the smoothing and the frame correlation, from none at all
// (the set a kind starts in) to the most of both.
constexpr int16_t kShippedIpRows[16] = {0, 0, 1, 0, 1, 1, 2, 1, 2, 2, 3, 2, 3, 3, 4, 4};
// The contrast processing sets 1 to 8, the same for every exam mode: per set
// the dynamic range (dB), smoothing, a value not used, one not loaded, the
// enhancement and the noise resistance. Set 1 is the one a preset without
// rows gives; each later set widens the range, smooths and enhances more
// and rejects less noise.
constexpr int32_t kShippedContrastIpRows[48] = {
    65, 1, 0, 0, 0, 2,  70, 1, 0, 0, 1, 2,  75, 2, 0, 0, 1, 1,  80, 2, 0, 0, 2, 1,
    90, 3, 0, 0, 2, 1,  100, 3, 0, 0, 3, 0, 110, 4, 0, 0, 3, 0, 120, 4, 0, 0, 4, 0};
// Contrast's dual live (both pictures side by side) has no word in the
// image preset record: every exam mode starts with it on, as the switch
// itself does.
constexpr int32_t kShippedContrastDualLive = 1;

// A shipped value for an image-preset mail the store does not know; false
// when there is none.
bool ShippedImageDefault(int32_t mailId, intptr_t& value) {
  // The value travels as a mail result. For the three row tables it is the address of a constant
  // array that lives as long as the program, so a receiver may keep it but must not write through
  // it. The other two are plain numbers.
  switch (mailId) {
    case IMG_PRESET_BLOOD_ROWS_MAIL: value = reinterpret_cast<intptr_t>(kShippedBloodRows); return true;
    case IMG_PRESET_IP_ROWS_MAIL: value = reinterpret_cast<intptr_t>(kShippedIpRows); return true;
    case IMG_PRESET_CONTRAST_IP_ROWS_MAIL: value = reinterpret_cast<intptr_t>(kShippedContrastIpRows); return true;
    case IMG_PRESET_BLOOD_STATUS_MAIL: value = kShippedBloodStatus; return true;
    case CONTRAST_DUAL_LIVE_MAIL: value = kShippedContrastDualLive; return true;
    default: return false;
  }
}

// The application's implementations of the measurement interfaces. Their
// operations come with the measurement runtime; the preset-information
// accessor already reaches the report template of each exam mode.
class HMeasImgInterfaceImp : public HMeasImgInterface {
 public:
  // The manager is looked up at each call instead of being kept, because the preset tree can be
  // rebuilt at run time. Without a manager or a current exam mode the answer is -1.
  int32_t GetExamModeId() override {
    auto* modes = dynamic_cast<HExamModeServerMng*>(FindObjectById(EXAM_MODE_MANAGER_ID));
    const HExamModeServer* node = modes ? modes->GetNode(modes->GetCurrentPosition()) : nullptr;
    return node ? node->GetExamModeId() : -1;
  }
  // The areas are the images of the imaging proxy's set, which lists the
  // pictures that stopped (and both sides of a combined layout); a live
  // screen is no area to measure: only a frozen one counts. A display the
  // set does not describe is one area of its display mode's family (the
  // mode's top digit: 1 B, 2 M, 4 the spectrum).
  int32_t GetImageAreaCount() override {
    if (!ImagingStopped()) return 0;
    if (const HAppImgSet* set = ImageSet(); set && set->count > 0) return set->count;
    return DisplayMode() != 0 ? 1 : 0;
  }
  // The result is a bit set, not a number: bit 0 for two-dimensional images, bit 1 for time lines,
  // bit 3 for PW and CW spectra. A set with one B image and one CW spectrum gives 1 | 8 = 9.
  // Several images of one kind set their bit once.
  uint32_t GetAreaKindMask() override {
    if (const HAppImgSet* set = ImageSet(); set && set->count > 0) {
      uint32_t kinds = 0;
      // The set's count can exceed the part of the array that holds single images, so the walk
      // also ends at kFirstGroup, and empty places are passed over.
      for (int32_t i = 0; i < set->count && i < HAppImgSet::kFirstGroup; ++i) {
        if (!set->items[i]) continue;
        switch (set->items[i]->type) {
          case APP_IMG_REC_TIME_LINE: kinds |= 1u << 1; break;
          case APP_IMG_REC_PW:
          case APP_IMG_REC_CW: kinds |= 1u << 3; break;
          default: kinds |= 1u << 0;
        }
      }
      return kinds;
    }
    // Only the top hexadecimal digit counts here: a mode of 0x4000 shifts down to 4 and gives bit
    // 3, while 0x1000 gives 1 and falls to the default, bit 0. A mode whose digit is 0 has no
    // area.
    switch (DisplayMode() >> 12) {
      case 0: return 0;
      case 2: return 1u << 1;
      case 4: return 1u << 3;
      default: return 1u << 0;
    }
  }
  uint8_t GetDisplayModeSummary(HMeasDisplayModeSummary& out) override {
    // The summary is cleared before the question, so a display that gives no record leaves an
    // empty summary and not the caller's old values.
    out = HMeasDisplayModeSummary();
    HObject asker;
    const auto* info = reinterpret_cast<const HDispModeInfo*>(asker.SendMail(DISP_MODE_CONTEXT_ID, DISP_MODE_MAIL_RECORD, 0, 0));
    if (!info) return 0;
    out.count2D = info->shown2DCount;
    out.mode = info->modeId;
    out.m = info->shownMCount > 0 ? 1 : 0;
    out.mActive = info->activeMCount > 0 ? 1 : 0;
    out.pw = info->pwShown;
    out.pwActive = info->pwActive;
    out.cw = info->cwShown;
    out.cwActive = info->cwActive;
    return out.cwActive;
  }
  // Only the first entry of columns is used, as the start of a run of count neighbouring columns.
  // The caller provides room for count values in rows.
  void ReadTraceRows(int32_t kind, const std::vector<int32_t>& columns, int32_t count, int16_t* rows) override {
    if (!rows || count <= 0) return;
    HAppTraceRowsRequest request;
    request.kind = kind;
    request.firstColumn = columns.empty() ? 0 : columns.front();
    request.count = count;
    request.rows = rows;
    // The rows are zeroed before the request goes out, so columns the proxy does not fill read as
    // 0.
    std::fill_n(rows, count, static_cast<int16_t>(0));
    HObject asker;
    asker.SendMail(APP_IMG_PROXY_ID, APP_IMG_QUERY_TRACE_ROWS, 0, reinterpret_cast<intptr_t>(&request));
  }
  void TraceZivudidEnvelope(int32_t mode, int32_t source, int32_t count, int16_t* output, int32_t, bool) override {
    // The source is taken as the first column, and the mode is passed on as the kind of trace.
    ReadTraceRows(mode, {source}, count, output);
  }
  // The columns' envelopes as the strip keeps them: the PW strip's, else
  // the CW strip's.
  bool ReadEnvelopeColumns(int32_t first, int32_t last, int32_t kind, std::vector<int16_t>& out) override {
    // The output is emptied first, so without an engine the caller gets false and no columns left
    // from an earlier call.
    out.clear();
    IMeasImgFacade* engine = GetMeasImgFacade();
    return engine && engine->ReadEnvelopeColumns(ShownStrip(*engine), first, last, kind, out);
  }
  bool IsColumnAvailable(int32_t column) override {
    HObject asker;
    return asker.SendMail(APP_IMG_PROXY_ID, APP_IMG_QUERY_COLUMN_HELD, 0, column) != 0;
  }
  bool IsAutoCalcOn() override {
    HObject asker;
    return asker.SendMail(APP_IMG_PROXY_ID, APP_IMG_QUERY_AUTO_CALC, 0, 0) != 0;
  }
  HPWAutoTraceSegment GetAutoTraceSegment() override { return SegmentOfShownStrip(false); }
  HPWAutoTraceSegment GetPeakVelocitySegment() override { return SegmentOfShownStrip(true); }
  void RedrawSpectrum() override {
    if (IMeasImgFacade* engine = GetMeasImgFacade()) engine->RedrawStrip(kPwStrip);
  }
  void* GetAutoTraceParams() override {
    IMeasImgFacade* engine = GetMeasImgFacade();
    return engine ? engine->GetAutoTraceParams() : nullptr;
  }
  // The strip that holds envelopes: the PW strip's, else the CW strip's.
  static int16_t ShownStrip(IMeasImgFacade& engine) { return engine.FirstHeldColumn(kPwStrip) >= 0 ? kPwStrip : kCwStrip; }
  // The cycle the PW strip's calculation marked, else the CW strip's.
  static HPWAutoTraceSegment SegmentOfShownStrip(bool peakVelocity) {
    IMeasImgFacade* engine = GetMeasImgFacade();
    if (!engine) return HPWAutoTraceSegment();
    const int16_t strip = ShownStrip(*engine);
    // The mark must come from the same strip that later decides the record type, so the strip is
    // chosen once and kept for both steps.
    const HSpecCycleMark mark = engine->GetCycleMark(strip);
    HPWAutoTraceSegment segment =
        MakeAutoTraceSegment(mark.valid, mark.measured, mark.startColumn, mark.endColumn, mark.side, peakVelocity);
    // Only a valid segment gets screen coordinates; an invalid one goes back as
    // MakeAutoTraceSegment made it.
    if (segment.valid) PlaceOnShownStrip(segment, strip == kPwStrip ? APP_IMG_REC_PW : APP_IMG_REC_CW);
    return segment;
  }
  // A strip column is a pixel column of the spectrum's area on screen; the
  // cycle's ends stand on its zero line. A strip the set does not list (a
  // live spectrum alone on the screen) keeps its columns only.
  static void PlaceOnShownStrip(HPWAutoTraceSegment& segment, int32_t recordType) {
    const HAppImgSet* set = ImageSet();
    if (!set) return;
    for (int32_t i = 0; i < std::min(set->count, HAppImgSet::kFirstGroup); ++i) {
      const HAppImgRec* item = set->items[i];
      // The item has to be the set's own spectrum record and of the wanted type. The address test
      // matters because the zero line is read from that record below.
      if (item != &set->zivudid || item->type != recordType) continue;
      // The end column must lie inside the area: with a width of 400, column 399 is placed and
      // column 400 is not. In the second case the segment keeps its columns but gets no screen
      // position.
      if (segment.end.column >= item->width) return;
      // Columns count from the area's left edge. With left at 100, a cycle from column 20 to 80
      // stands at x 120 to 180.
      segment.start.x = item->left + segment.start.column;
      segment.end.x = item->left + segment.end.column;
      segment.start.y = segment.end.y = set->zivudid.baselineRow;
      return;
    }
  }
  // The border tools' requests go to the 2-D thread's post-processor, which
  // searches the frozen picture of the image area the points lie in: the
  // redrawn images held (1067) and let go (1068), the cardiac border's
  // start (1051), apex (1052), detection (1053) and smoothing (1054), the
  // intima-media borders (1055) and results (1056).
  int32_t RunImageAlgorithm(int32_t command, void* block) override {
    // The one gate for border commands. Callers that prepare a block keep it alive on their stack
    // for the call, and the engine writes its findings into it.
    IMeasImgFacade* engine = GetMeasImgFacade();
    if (!engine) return kCommandNotAvailable;
    // Holding and releasing answer 1 or 0 and use no block. They are tested before the range check
    // because 1067 and 1068 lie outside 1051 to 1056 and would be turned away by it.
    if (command == kHoldImages) return engine->BeginImageData(kImageAccessTicks) ? 1 : 0;
    if (command == kReleaseImages) return engine->EndImageData(kImageAccessTicks) ? 1 : 0;
    if (command < kCardiacInitial || command > kImtResults) return kCommandNotAvailable;
    return static_cast<int32_t>(engine->RunImageAlgorithm(static_cast<uint32_t>(command), block));
  }
  // Opens the bracket around border work: the images held here stay held until EndBorderDetection,
  // so each begin needs its end. The result is dropped, so a caller is not told here when holding
  // failed.
  void BeginBorderDetection() override { RunImageAlgorithm(kHoldImages, nullptr); }
  void EndBorderDetection() override { RunImageAlgorithm(kReleaseImages, nullptr); }
  void InitBorderDetection(HBorderContour& contour) override {
    // The start values are built from the contour into a local block and nothing is copied back,
    // so the contour is unchanged by this call.
    HCardiacInitial init = CardiacInitialOf(contour);
    RunImageAlgorithm(kCardiacInitial, &init);
  }
  // Each point comes back marked whether the wall was found there; the
  // border holds when at least half of them found it.
  bool DetectCardiacBorder(HBorderContour& contour) override {
    // Old marks are cleared before the search, so a point marked by an earlier run cannot count as
    // found in this one.
    for (HBorderPoint& p : contour.points) p.valid = 0;
    CardiacRequest(kCardiacDetection, contour);
    const auto found = std::count_if(contour.points.begin(), contour.points.end(),
                                     [](const HBorderPoint& p) { return p.valid == 1; });
    // Doubling the number found avoids rounding: of 5 points, 3 found gives 6 >= 5 and the border
    // holds, while 2 found gives 4 and it does not. Fewer than three points never make a border,
    // which also keeps an empty contour from passing as 0 >= 0.
    return contour.points.size() >= 3 && 2 * static_cast<size_t>(found) >= contour.points.size();
  }
  // The offered apex comes back as the third point, marked.
  bool SearchCardiacApex(HBorderContour& contour) override {
    // The apex is read and written at index 2, so a contour with fewer than three points is turned
    // away before that place is touched.
    if (contour.points.size() < 3) return false;
    contour.points[2].valid = 0;
    CardiacRequest(kCardiacApex, contour);
    return contour.points[2].valid == 1;
  }
  void InterpolateCardiacBorder(HBorderContour& contour) override { CardiacRequest(kCardiacSmoothing, contour); }
  bool DetectIMTBorders(HIMTBorderRecord& record) override { return ImtRequest(kImtDetection, record); }
  void InterpolateIMTBorders(HIMTBorderRecord& record) override { ImtRequest(kImtResults, record); }
  // Shared path of detection, apex search and smoothing: the contour is put into the block form
  // the engine works on, the command runs, and the block's contents are written back to the same
  // contour. The command's own result is not looked at, so success is judged from the point marks.
  void CardiacRequest(int32_t command, HBorderContour& contour) {
    HCardiacBlock block(contour);
    RunImageAlgorithm(command, &block.list);
    block.CopyBack(contour);
  }
  // Same route as CardiacRequest for the intima-media record. The answer comes from the block
  // after the run; for smoothing the caller ignores it.
  bool ImtRequest(int32_t command, HIMTBorderRecord& record) {
    HImtBlock block(record);
    RunImageAlgorithm(command, &block.record);
    block.CopyBack(record);
    return block.Searched();
  }
  // The main layer holds the image; the calipers draw on the layers above.
  bool GetWorkingImage(std::vector<uint32_t>& pixels, int32_t& width, int32_t& height) override {
    // Width and height are set only after the surface has been read, so on failure both stay 0
    // whatever the pixel vector holds by then.
    width = height = 0;
    HDisplayDevice* d = GetDisplayDevice(0);
    if (!d || MainLayerHandle() == SURFACE_HANDLE_NULL) return false;
    const int32_t w = d->GetWidth(), h = d->GetHeight();
    if (w <= 0 || h <= 0) return false;
    // Each factor is widened before multiplying, so the product is not formed in 32-bit signed
    // arithmetic. The rows are stored without gaps, with the width passed as the line pitch.
    pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    if (!d->ReadSurface(MainLayerHandle(), pixels.data(), w, nullptr)) return false;
    width = w;
    height = h;
    return true;
  }

  // The imaging proxy's image set is the description of what the display
  // shows; it is rebuilt at each question.
  bool GetImageList(HMeasImageList& list, const void* source) override {
    // The list is reset first, so a false answer always comes with an empty list. A null source
    // means that the proxy's current set is used.
    list = HMeasImageList();
    const auto* set = static_cast<const HAppImgSet*>(source);
    if (!set) {
      HObject asker;
      set = reinterpret_cast<const HAppImgSet*>(asker.SendMail(APP_IMG_PROXY_ID, APP_IMG_QUERY_SET, 0, 0));
      if (!set) return false;
    }
    ConvertImageSet(*set, list);
    return true;
  }
  // The areas of the stopped screen, from the set a notice carries or else
  // the proxy's current one; a live screen and an empty set describe none.
  // A notice about one image names it by its place in the set.
  bool GetImageAreas(HMeasAreaList& list, const void* message, int32_t* changedArea) override {
    list = HMeasAreaList();
    // -1 stands for no particular image. It is set before the early returns, so a caller can read
    // it even when the answer is false.
    if (changedArea) *changedArea = -1;
    const auto* record = static_cast<const HMessage*>(message);
    // Only these notices carry the set; the others are answered from the
    // proxy's.
    const bool carriesSet = record && (record->mailId == APP_IMG_SET_CHANGED || record->mailId == APP_IMG_ONE_CHANGED ||
                                       record->mailId == APP_IMG_MODE_CHANGED);
    // The mail's data word is read as a set only for the three notices above. For other mail it
    // could be something else entirely, and using it as a pointer would read foreign memory.
    const auto* set = carriesSet ? reinterpret_cast<const HAppImgSet*>(record->data) : nullptr;
    if (!set) set = ImageSet();
    // The stop is checked for a carried set as well, so a notice that arrives after imaging has
    // started again describes no areas.
    if (!set || !ImagingStopped()) return false;
    DescribeImageAreas(*set, list);
    if (list.count == 0) return false;
    // The mail's parameter is a position in the set, while the caller gets the image's id. With
    // two images, place 1 yields the id of the second and place 2 is out of range, leaving -1.
    const auto place = static_cast<int32_t>(record ? record->param : 0);
    if (record && changedArea && record->mailId == APP_IMG_ONE_CHANGED && place >= 0 &&
        place < std::min(set->count, HAppImgSet::kFirstGroup) && set->items[place])
      *changedArea = set->items[place]->imageId;
    return true;
  }
  // Unlike GetImageAreas this does not ask whether imaging has stopped, so it also describes the
  // areas of a live screen when the set lists them.
  bool GetShownAreas(HMeasAreaList& list) override {
    list = HMeasAreaList();
    const HAppImgSet* set = ImageSet();
    if (!set) return false;
    DescribeImageAreas(*set, list);
    return list.count > 0;
  }
  // The list is filled whenever a description is given, even if the index is out of range; only
  // the returned id then becomes -1.
  int32_t GetImageListOfMail(HMeasImageList& list, const void* description, int32_t index) override {
    list = HMeasImageList();
    const auto* set = static_cast<const HAppImgSet*>(description);
    if (!set) return -1;
    ConvertImageSet(*set, list);
    const bool inside = index >= 0 && index < std::min(set->count, HAppImgSet::kFirstGroup) && set->items[index];
    return inside ? set->items[index]->imageId : -1;
  }
  // What the display shows, from its list of images; without one (the set
  // lists only images that can be measured on, and a live single B image is
  // not), from the areas' kinds.
  DisplayLayout GetDisplayLayout() override {
    HMeasImageList list;
    if (!GetImageList(list, nullptr) || list.count == 0) return HMeasImgInterface::GetDisplayLayout();
    DisplayLayout layout;
    for (int32_t i = 0; i < list.count; ++i) {
      const HMeasImageInfo& r = list.images[i];
      if (r.kind == HMeasImageInfo::kTwoD) ++layout.images2D;
      if (r.kind == HMeasImageInfo::kM) layout.m = true;
      // Both spectrum kinds share one image kind, and the sub-kind tells them apart: 5 is CW and
      // everything else counts as PW.
      if (r.kind == HMeasImageInfo::kSpectrum) (r.subKind == 5 ? layout.cw : layout.pw) = true;
    }
    return layout;
  }
  // The imaging proxy converts the points through the image's scan geometry.
  int32_t IsPointInImage(int32_t image, HPoint* point) override {
    if (!point) return -1;
    HObject asker;
    return static_cast<int32_t>(
        asker.SendMail(APP_IMG_PROXY_ID, APP_IMG_QUERY_LINE_START, image, reinterpret_cast<intptr_t>(point)));
  }
  void MoveLineStartToImage(int32_t image, HPoint& lineStart) override {
    // Both coordinates travel in one 32-bit word, x in the low half and y in the high half. The
    // cast to 16 bits comes first because a negative x would otherwise spread its sign bits over
    // y: x = -1 and y = 2 pack to 0x0002FFFF.
    uint32_t packed = static_cast<uint16_t>(lineStart.x) | static_cast<uint32_t>(static_cast<uint16_t>(lineStart.y)) << 16;
    HObject asker;
    // A non-zero answer means that no new start was given, so the caller's point stays as it was.
    if (asker.SendMail(APP_IMG_PROXY_ID, APP_IMG_QUERY_LINE_START_PACKED, image, reinterpret_cast<intptr_t>(&packed)) != 0)
      return;
    // Going back through a signed 16-bit type restores negative values: 0xFFFF becomes -1 again.
    // Coordinates must therefore fit into 16 bits.
    lineStart.x = static_cast<int16_t>(packed & 0xFFFF);
    lineStart.y = static_cast<int16_t>(packed >> 16);
  }
  bool ArePointsInImage(int32_t image, const std::vector<HPoint>& points) override {
    // No points counts as not inside, so a shape without points is never taken to lie in an image.
    if (points.empty()) return false;
    // The list only points into the caller's vector. That is enough because the answer is back
    // before this function returns.
    const HAppPointList list{points.data(), static_cast<int32_t>(points.size())};
    HObject asker;
    return asker.SendMail(APP_IMG_PROXY_ID, APP_IMG_QUERY_INSIDE_SCAN, image, reinterpret_cast<intptr_t>(&list)) != 0;
  }
  int32_t GetPhysioState() override {
    HObject asker;
    return static_cast<int32_t>(asker.SendMail(PHYSIO_FUNC_MONITOR_ID, kPhysioStateMail, 0, 0));
  }
  int32_t GetMBLayoutCode() override { return LayoutCodeOf(MB_FORMAT_PARA_ID, MB_FORMAT_MAIL); }
  int32_t GetPwBLayoutCode() override { return LayoutCodeOf(PWB_FORMAT_PARA_ID, PWB_FORMAT_MAIL); }
  int32_t GetCwBLayoutCode() override { return LayoutCodeOf(CWB_FORMAT_PARA_ID, CWB_FORMAT_MAIL); }
  // The 2-D thread redraws into its buffer and holds it until the end; a
  // thread that does not answer in time leaves the reader without data.
  bool BeginImageDataAccess(const uint8_t** data, int32_t* word1, int32_t* word2) override {
    HMeasImgInterface::BeginImageDataAccess(data, word1, word2);
    IMeasImgFacade* engine = GetMeasImgFacade();
    // A true answer means that the images are held and EndImageDataAccess has to follow. The
    // buffer is asked for only after the hold succeeded.
    if (!engine || !engine->BeginImageData(kImageAccessTicks)) return false;
    engine->GetDisplayBuffer(data, word1, word2);
    return true;
  }
  bool EndImageDataAccess() override {
    IMeasImgFacade* engine = GetMeasImgFacade();
    return engine && engine->EndImageData(kImageAccessTicks);
  }

 private:
  static constexpr int16_t kPwStrip = 4, kCwStrip = 5;
  static constexpr uint16_t kFormatQuery = 9;
  // The physiological-signal monitor answers its state word.
  static constexpr int32_t kPhysioStateMail = PHYSIO_MAIL_LAST_VALUE;
  // Three seconds: the 2-D thread answers between two frames.
  static constexpr int32_t kImageAccessTicks = 300;
  static constexpr int32_t kCardiacInitial = 1051, kCardiacApex = 1052, kCardiacDetection = 1053,
                           kCardiacSmoothing = 1054, kImtDetection = 1055, kImtResults = 1056, kHoldImages = 1067,
                           kReleaseImages = 1068;
  // Turns a format store's answer into a layout code. The three callers differ only in the store
  // and mail they name.
  static int32_t LayoutCodeOf(int32_t objectId, int32_t mailId) {
    HObject asker;
    return LayoutCodeOfFormat(asker.SendMail(objectId, mailId, kFormatQuery, 0));
  }
  static intptr_t DisplayMode() {
    HObject asker;
    return asker.SendMail(DISP_MODE_CONTEXT_ID, DISP_MODE_MAIL_CODE, 0, 0);
  }
  static const HAppImgSet* ImageSet() {
    HObject asker;
    return reinterpret_cast<const HAppImgSet*>(asker.SendMail(APP_IMG_PROXY_ID, APP_IMG_QUERY_SET, 0, 0));
  }
  static bool ImagingStopped() {
    HObject asker;
    return asker.SendMail(IMAGING_SYSTEM_ID, MAIL_IMAGING_STOPPED, 0, 0) != 0;
  }
};
// The drawers' knob and the prompts of their states whose [Change] key
// switches the moving point on this machine.
class HShapeDrawerInterfaceImp : public HShapeDrawerInterface {
 public:
  int32_t GetDrawerEncoderId() override { return 11; }
  // A table is built for each question: cheap, and always in the current
  // language.
  const char* GetDrawerPrompt(const char* key) override { return CaliperPromptTable().Find(key); }
};
// The patient application's check of an exam's data.
class HMeasPatientInfoAccessorImp : public HMeasPatientInfoAccessor {
 public:
  HDataBase* GetMeasDataStore() override {
    HObject asker;
    return reinterpret_cast<HDataBase*>(asker.SendMail(kMeasPatientAppObjectId, MEAS_MAIL_EXAM_DATA_STORE, 0, 0));
  }
  void NotifyPatient(void* data) override {
    HObject sender;
    sender.SendMail(kMeasPatientAppObjectId, MEAS_MAIL_EXAM_NOTICE, 0, reinterpret_cast<intptr_t>(data));
  }
  bool CheckExamData(void* data) override {
    constexpr int32_t kCheckExamDataMail = 26521;
    HObject asker;
    return asker.SendMail(kMeasPatientAppObjectId, kCheckExamDataMail, 0, reinterpret_cast<intptr_t>(data)) != 0;
  }
};
// Until the exam's measurement data carries its dates, every exam dates with
// the GA tables.
class HMeasPatientInterfaceImp : public HMeasPatientInterface {
 public:
  bool IsExamDateMissing() override { return true; }
};

// The general presets' fields the measurement side asks about.
constexpr int32_t kGeneralUnitSystemMail = MAIL_GENERAL_UNIT_SYSTEM;
constexpr int32_t kGeneralScreenLayoutMail = MAIL_GENERAL_SCREEN_LAYOUT;

// Answers the measurement side from two sources: the list of exam modes is read directly from the
// library object, while everything else goes by mail to the stores. The library is not owned, and
// each new shared-data manager installs a new accessor together with its new library.
class HMeasPresetInfoAccessorImp : public HMeasPresetInfoAccessor {
 public:
  explicit HMeasPresetInfoAccessorImp(const HExamModeConfigLibServer* library) : m_library(library) {}
  void GetExamModeIds(std::vector<int32_t>& ids) override {
    ids.clear();
    for (const ExamModeRecord* mode : m_library->Library().modes) ids.push_back(mode->id);
  }
  void GetExamReportTemplateId(int32_t examModeId, std::string& id) override {
    // A mail's parameter has 16 bits, so the exam mode id is cut to that width here and the
    // manager compares ids in 16 bits too. The store writes the template's id into the caller's
    // string.
    HObject sender;
    sender.SendMail(EXAM_MODE_MANAGER_ID, MEAS_MAIL_GET_REPORT_TEMPLATE, static_cast<uint16_t>(examModeId),
                    reinterpret_cast<intptr_t>(&id));
  }
  void SaveMeasPresets() override {
    HObject sender;
    sender.SendMail(EXAM_MODE_MANAGER_ID, MEAS_MAIL_SAVE, 0, 0);
  }
  void ReloadMeasPresets() override {
    HObject sender;
    sender.SendMail(EXAM_MODE_MANAGER_ID, MEAS_MAIL_RELOAD, 0, 0);
  }
  // The report template store answers these once it exists.
  HReportTemplate* GetReportTemplate(const std::string& id) override {
    // The template handed out belongs to the caller, who must delete it; the export and import
    // code below do so through a list or a unique_ptr.
    HObject sender;
    return reinterpret_cast<HReportTemplate*>(sender.SendMail(REPORT_TEMPLATE_STORE_ID, RPT_TEMPLATE_MAIL_COPY_OF_KEY, 0, reinterpret_cast<intptr_t>(&id)));
  }
  void GetReportTemplates(HReportTemplateList& list) override {
    // Fills the list with templates the caller then owns and frees with DeleteReportTemplates.
    HObject sender;
    sender.SendMail(REPORT_TEMPLATE_STORE_ID, RPT_TEMPLATE_MAIL_COPY_WORKING, 0, reinterpret_cast<intptr_t>(&list));
  }
  bool SaveReportTemplates(const HReportTemplateList& list) override {
    HObject sender;
    return sender.SendMail(REPORT_TEMPLATE_STORE_ID, MEAS_PRESET_MAIL_PUT_DATA, 0, reinterpret_cast<intptr_t>(&list)) != 0;
  }
  // The exam-mode manager routes these blocks to the stores of the exam
  // mode the kind names.
  int32_t PutExamModePresetData(int32_t kind, void* block) override {
    return static_cast<int32_t>(
        Send(EXAM_MODE_MANAGER_ID, PW_MAIL_STORE_PRESET, static_cast<uint16_t>(kind), reinterpret_cast<intptr_t>(block)));
  }
  int32_t GetExamModePresetData(int32_t kind, void* block) override {
    return static_cast<int32_t>(
        Send(EXAM_MODE_MANAGER_ID, PW_MAIL_FETCH_PRESET, static_cast<uint16_t>(kind), reinterpret_cast<intptr_t>(block)));
  }
  void SetExamReportTemplateName(int32_t examModeId, const std::string& name) override {
    // The mail carries a plain pointer without const, so a local copy is sent and the caller's
    // name cannot be changed through it.
    std::string text = name;
    Send(EXAM_MODE_MANAGER_ID, MEAS_MAIL_SET_REPORT_TEMPLATE, static_cast<uint16_t>(examModeId),
         reinterpret_cast<intptr_t>(&text));
  }
  int32_t QueryExamModeConfig(int32_t examModeId) override {
    return static_cast<int32_t>(Send(EXAM_LIBRARY_ID, MAIL_EXAM_APPLICATION, 24, examModeId));
  }
  int32_t QueryExamModeConfigValue() override {
    return static_cast<int32_t>(Send(EXAM_LIBRARY_ID, MAIL_EXAM_CURRENT, 0, 0));
  }
  int32_t QueryLocaleValue() override { return static_cast<int32_t>(Send(LOCALE_STORE_ID, MAIL_LOCALE_DATE_FORMAT, 9, 0)); }
  const char* QueryLocaleText() override {
    const auto* text = reinterpret_cast<const char*>(Send(LOCALE_STORE_ID, MAIL_LOCALE_HOSPITAL_NAME, 9, 0));
    return text ? text : "";
  }
  int32_t QueryLocaleCode() override {
    return static_cast<int32_t>(Send(LOCALE_STORE_ID, MAIL_LOCALE_LANGUAGE_FIELD, 24, 0));
  }
  int32_t QueryUnitSystem() override { return static_cast<int32_t>(Send(GENERAL_STORE_ID, kGeneralUnitSystemMail, 24, 0)); }
  void NotifyGeneralPreset(int32_t value) override { Send(GENERAL_STORE_ID, kGeneralScreenLayoutMail, 9, value); }
  intptr_t QueryExamMode26607(int32_t examMode, void* data) override { return ToExamMode(26607, examMode, data); }
  intptr_t QueryExamMode26608(int32_t examMode, void* data) override { return ToExamMode(26608, examMode, data); }
  void SendExamMode26494(int32_t examMode, void* data) override { ToExamMode(26494, examMode, data); }
  void SendExamMode26495(int32_t examMode, void* data) override { ToExamMode(26495, examMode, data); }
  // A user's exam mode shows the name the user gave it.
  void GetConfigLibList(std::vector<std::pair<int32_t, std::string>>& list) override {
    list.clear();
    for (const ExamModeRecord* mode : m_library->Library().modes) {
      // The user's name is taken only when the mode is user defined and the name is not empty;
      // otherwise the short name is used. A missing short name becomes an empty text, because
      // building a string from null is not allowed.
      const char* name = mode->userDefined && mode->userName[0] ? mode->userName : mode->shortName;
      list.emplace_back(mode->id, name ? name : "");
    }
  }
  void GetResultWindowRect(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) override {
    HRect rect;
    // For a screen layout without a known rectangle the four outputs are not touched, so callers
    // should preset them.
    if (!ResultWindowRectOfScreen(static_cast<int32_t>(Send(GENERAL_STORE_ID, kGeneralScreenLayoutMail, 9, 0)), rect))
      return;
    left = rect.left;
    top = rect.top;
    right = rect.right;
    bottom = rect.bottom;
  }
  void SetPresetChangedFlag() override { Send(PRESET_MANAGER_ID, MAIL_MEAS_PRESETS_CHANGED, 0, 1); }
  void MarkPresetsChanged() override { Send(PRESET_MANAGER_ID, MAIL_MARK_EXAM_MODES_CHANGED, 0, 0); }

 private:
  // Common path for the numbered mails: the manager gets the exam mode in the mail's parameter and
  // the data as a bare pointer.
  static intptr_t ToExamMode(int32_t mail, int32_t examMode, void* data) {
    return Send(EXAM_MODE_MANAGER_ID, mail, static_cast<uint16_t>(examMode), reinterpret_cast<intptr_t>(data));
  }
  const HExamModeConfigLibServer* m_library;
};

// Tells data stores from other child objects, so a broadcast reaches only objects that understand
// preset mail.
bool IsPresetServer(HObject* o) { return o && o->GetObjectKind() == kDataServerKind; }

// Gives a store's full path. For a node without a file name of its own this serves as its folder,
// to which file names are appended directly. The buffer starts zeroed, so the text is terminated
// even if nothing is written.
std::string DataPathOf(HDataServerBase& s) {
  char path[kPresetPathBuffer] = {};
  s.GetDataFilePath(path, sizeof path);
  return path;
}

}  // namespace

// ------------------------------------------------------------------ proxies

void HImgPresetProxy::OnMail(HMessage& r) {
  // The volume preview's render packages are the shipped ones until the
  // image presets store their own.
  if (r.mailId == VolumePackageMail::kPackages && (r.param & 0xFF) == VolumePackageMail::kQueryOp) {
    // This test comes first, so the query is answered even when the proxy has no target store.
    r.result = reinterpret_cast<intptr_t>(ShippedVolumeRenderPackages().data());
    return;
  }
  if ((r.param & 0xFF) == VolumePackageMail::kDefaultOp) {
    // A slot of 0 or more means the mail has a shipped default. For a negative slot the mail goes
    // on through the steps below, which is why this branch does not return in every case.
    if (const int32_t slot = ShippedVolumeDefaultSlot(r.mailId); slot >= 0) {
      r.result = slot;
      return;
    }
  }
  // The 3D view's texture record is the store's to fill: its data is the
  // record, no start-value flag a reviewed file could answer.
  if (r.mailId == VolumeRenderMail::kTextureRecord) {
    // This must stay above the restore step: there the first word of the data is read as a flag,
    // and a record's first word could look like a set flag and end the mail too early.
    HPresetProxy::OnMail(r);
    return;
  }
  // During a restore the data set under review answers first. It shows that it had a value by
  // making the first word of the caller's block non-zero; when the word is still 0 the mail goes
  // on to the store, whose result replaces this one.
  if (SendMail(RESTORE_DATA_SET_ID, kRestoreActive, 24, 0) != 0) {
    r.result = SendMail(RESTORE_DATA_SET_ID, r.mailId, r.param, r.data);
    const auto* block = reinterpret_cast<const int32_t*>(r.data);
    if (block && *block != 0) return;
  }
  HPresetProxy::OnMail(r);
  // The same first word now tells whether the store knew the value. A caller has to start it at 0,
  // since any other start value looks like an answer and hides both the store's value and the
  // shipped one.
  auto* confirmed = reinterpret_cast<int32_t*>(r.data);
  intptr_t shipped = 0;
  if ((r.param & 0xFF) == kPresetDefaultQuery && ShippedImageDefault(r.mailId, shipped) && confirmed && *confirmed == 0) {
    *confirmed = 1;
    // The flag is set along with the result, so the caller cannot tell a shipped value from a
    // stored one.
    r.result = shipped;
  }
}

// ------------------------------------------------------------ common data

HExammodeCommonDataMng::HExammodeCommonDataMng(HObject* parent, int32_t objectId, int32_t serverId)
    : HPlainDataServer(parent, objectId, serverId, "EXAM_COMMON_DATA", "CommonData\\", nullptr) {
  // The library is made first because the accessor installed below keeps a pointer to it.
  m_library = new HExamModeConfigLibServer(this, EXAM_LIBRARY_ID, 1032);
  m_podMap = new HExamPodMapCommonServer(this, EXAM_POD_MAP_COMMON_ID, 1104);
  // The adapters are put into their global holders before the measurement stores are made.
  GetMeasImgInterfaceHolder().Set(new HMeasImgInterfaceImp);
  GetShapeDrawerInterfaceHolder().Set(new HShapeDrawerInterfaceImp);
  GetMeasDataSourceHolder().Set(new HMeasPatientInfoAccessorImp);
  GetMeasPatientInterfaceHolder().Set(new HMeasPatientInterfaceImp);
  AskGACalculatorThroughPatientInterface();
  GetMeasPresetInfoAccessorHolder().Set(new HMeasPresetInfoAccessorImp(m_library));
  m_measCustom = new HMeasCustomPresetSvr(this, 2155, 1102);
  m_measCommon = new HMeasPresetCommonSvr(this, 2150, 1099);
  m_measReport = new HMeasReportPresetSvr(this, 2157, 1103);
  InstallCommentExamModes();
  m_comment = new HCommentPresetCommonSvr(this, 2901, 2052);
  m_bodyMark = new HBodyMarkPresetCommonSvr(this, 1354, 2053);
  m_appTemp = new HAppPresetSvr4tmpData(this, APP_TEMP_STORE_ID, 2057);
}

// Empties the holders for images, drawers, patient data and patient interface and withdraws the
// comment exam modes. The next shared-data manager fills them again in its constructor, so the old
// manager must be gone before the new one is made.
HExammodeCommonDataMng::~HExammodeCommonDataMng() {
  RemoveCommentExamModes();
  GetMeasImgInterfaceHolder().DeleteHeld();
  GetShapeDrawerInterfaceHolder().DeleteHeld();
  GetMeasDataSourceHolder().DeleteHeld();
  GetMeasPatientInterfaceHolder().DeleteHeld();
}

void HExammodeCommonDataMng::OnMail(HMessage& r) {
  // Only a reload is handled; any other mail leaves the record as it came.
  if (r.mailId != MAIL_PRESET_RELOAD) return;
  for (HObject* store : {static_cast<HObject*>(m_library), static_cast<HObject*>(m_podMap), static_cast<HObject*>(m_bodyMark),
                         static_cast<HObject*>(m_comment)}) {
    // Each store gets its own copy, so whatever one store writes into the record is not seen by
    // the next or by the sender.
    HMessage copy = r;
    store->OnMail(copy);
  }
  m_measCustom->ReloadPreset();
  m_measCommon->ReloadPreset();
}

namespace {
// Being a global, it starts with all runners null until the application sets them, and it outlives
// each rebuild of the tree.
HExamModeDialogRunners g_dialogRunners;
}  // namespace

// The whole set is replaced at once, so a runner left empty in the new set is switched off.
void SetExamModeDialogRunners(const HExamModeDialogRunners& runners) { g_dialogRunners = runners; }

void HExammodeCommonDataMng::OnChildNotify(HChildMessage& r) {
  switch (r.mailId) {
    // The exam-mode preset panel opens from the Setup tree's entry.
    case NOTIFY_OPEN_MODE_PANEL: return;
    case NOTIFY_OPEN_TYPES:
      if (g_dialogRunners.types) g_dialogRunners.types();
      return;
    case NOTIFY_SAVE_AS: {
      const auto* config = reinterpret_cast<const ExamModeConfigLib*>(r.data);
      // The result is 1 only if a runner is set, a configuration came with the notice and the
      // dialog reports success. A missing runner gives 0, the same as a dialog that did not
      // succeed.
      r.result = g_dialogRunners.saveAs && config && g_dialogRunners.saveAs(*config) ? 1 : 0;
      return;
    }
    default: HPlainDataServer::OnChildNotify(r); return;
  }
}

// --------------------------------------------------------------- exam mode

HExamModeServer::HExamModeServer(HObject* parent, int32_t objectId, int32_t examModeId)
    : HPlainDataServer(parent, objectId, 1037, "EXAM_DATA", nullptr, nullptr), m_examMode(examModeId) {
  // The folder depends on the id, so it is set here and not through the base constructor: id 12
  // gives the folder Exam12 with its trailing backslash.
  SetFolderName(("Exam" + std::to_string(examModeId) + "\\").c_str());
  // The stores get object id 0 because a set of them exists for each exam mode. The fixed ids
  // belong to the manager's proxies, which point at the current mode's stores.
  m_image = new HExamImgPresetServer(this, 0, 1033);
  m_podMap = new HExamPodMapServer(this, 0, 1105, examModeId);
  m_comment = new HCommentPresetSvrEx(this, 0, 2052, examModeId);
  m_bodyMark = new HBodyMarkPresetSvrEx(this, 0, 2053, examModeId);
  m_meas = new HMeasPresetSvr(this, 0, 2048);
}

// Picks the store by mail id and, for the mails meant for one family, replaces the id with the
// general one the store knows. For example EXAM_MAIL_SAVE_COMMENT reaches the comment store as
// MAIL_PRESET_SAVE. An unlisted mail is dropped with its result unchanged.
void HExamModeServer::OnMail(HMessage& r) {
  HObject* target = nullptr;
  int32_t mail = r.mailId;
  switch (r.mailId) {
    case MAIL_KPM_LAYOUTS_CHANGED: case MEAS_MAIL_GET_REPORT_TEMPLATE: case MEAS_MAIL_SET_REPORT_TEMPLATE:
    case PW_MAIL_STORE_PRESET: case PW_MAIL_FETCH_PRESET: target = m_meas; break;
    case MAIL_RELOAD_EXAM_IMAGE: target = m_image; mail = MAIL_PRESET_RELOAD; break;
    case MAIL_PRESET_RESTORE_BLOCK: case IMG_PRESET_MAIL_EXAM_ENTRY_CHANGED: case IMG_PRESET_MAIL_FETCH:
    case IMG_PRESET_MAIL_STORE: case IMG_PRESET_MAIL_END_FACTORY: case IMG_PRESET_MAIL_TAKE_LIVE:
      target = m_image; break;
    case MAIL_POD_SET: case MAIL_POD_RELOAD_DEFAULTS: case MAIL_POD_SET_MAP: case MAIL_POD_GET_MAP:
    case EXAM_MAIL_POD_GET: target = m_podMap; break;
    case EXAM_MAIL_SAVE_BODYMARK: target = m_bodyMark; mail = MAIL_PRESET_SAVE; break;
    case EXAM_MAIL_RELOAD_BODYMARK: target = m_bodyMark; mail = MAIL_PRESET_RELOAD; break;
    case EXAM_MAIL_FACTORY_BODYMARK: target = m_bodyMark; mail = MAIL_PRESET_RESTORE_BLOCK; break;
    case EXAM_MAIL_RELOAD_COMMENT: target = m_comment; mail = MAIL_PRESET_RELOAD; break;
    case EXAM_MAIL_FACTORY_COMMENT: target = m_comment; mail = MAIL_PRESET_RESTORE_BLOCK; break;
    case EXAM_MAIL_SAVE_COMMENT: target = m_comment; mail = MAIL_PRESET_SAVE; break;
    default: return;
  }
  // The mail is changed on a copy, so the sender's record keeps its id; only the result is carried
  // back.
  HMessage routed = r;
  routed.mailId = mail;
  target->OnMail(routed);
  r.result = routed.result;
}

void HExamModeServer::OnChildNotify(HChildMessage& r) {
  if (r.mailId == NOTIFY_EXAM_MODE_ID) {
    // Stores below this node have no id of their own to go by and learn their exam mode by asking
    // upwards.
    r.result = m_examMode;
  } else if (r.mailId == IMG_PRESET_NOTIFY_OPEN_PANEL) {
    // The panel opens in the Setup tree's page area, only while Setup runs;
    // the page it replaces the tree has closed before asking.
    OpenSetupPage(SETUP_FUNC_IMAGE);
  } else {
    HPlainDataServer::OnChildNotify(r);
  }
}

// ----------------------------------------------------------------- manager

HExamModeServerMng::HExamModeServerMng(HObject* parent, int32_t objectId, int32_t serverId)
    : HPlainDataServer(parent, objectId, serverId, "EXAM_MNG_DATA", "ExamMode\\", nullptr) {
  // The tree must stand before the proxies are made, since they start on the first exam mode's
  // stores. With an empty library they start without a target.
  BuildPresetTempExportPath();
  BuildTree();
  HExamModeServer* first = GetNode(0);
  m_imgProxy = new HImgPresetProxy(this, IMG_PRESET_PROXY_ID, first ? first->GetImagePresets() : nullptr);
  m_commentProxy = new HCommentPresetProxy(this, COMMENT_PRESET_PROXY_ID, first ? first->GetCommentPresets() : nullptr);
  m_bodyMarkProxy = new HBodymarkPresetProxy(this, BODYMARK_PRESET_PROXY_ID, first ? first->GetBodyMarkPresets() : nullptr);
  m_measProxy = new HMeasPresetProxy(this, MEAS_PRESET_PROXY_ID, first ? first->GetMeasPresets() : nullptr);
}

HExamModeServerMng::~HExamModeServerMng() = default;

HExamModeServer* HExamModeServerMng::GetNode(int32_t position) const {
  // Accepting any number, including the -1 of FindExamModeIndex, lets callers chain the two calls
  // and test only for null.
  return position >= 0 && position < m_nodeCount ? m_nodes[position] : nullptr;
}

void HExamModeServerMng::BuildTree() {
  // The shared data comes first because its constructor creates the library object that answers
  // the copy mail below.
  m_common = new HExammodeCommonDataMng(this, EXAM_COMMON_DATA_ID, 1036);
  SendMail(SCREEN_OBJECT_ID, SCREEN_MAIL_STARTUP_STATUS, 2, 0);
  ExamModeConfigLib library;
  // A copy of the library is walked, and only the ids are taken from it into the nodes.
  SendMail(EXAM_LIBRARY_ID, MAIL_EXAM_COPY_LIBRARY, 0, reinterpret_cast<intptr_t>(&library));
  m_nodeCount = 0;
  for (const ExamModeRecord* r : library.modes) {
    // The node array has kMaxExamModes places; further records of the library get no node and
    // cannot be selected.
    if (m_nodeCount == kMaxExamModes) break;
    m_nodes[m_nodeCount++] = new HExamModeServer(this, 0, r->id);
  }
}

// Undoes BuildTree in reverse, exam modes first and shared data last. The places are set to null
// and the count to 0, so GetNode finds nothing until the tree is built again.
void HExamModeServerMng::DestroyTree() {
  for (int32_t i = 0; i < m_nodeCount; ++i) {
    delete m_nodes[i];
    m_nodes[i] = nullptr;
  }
  m_nodeCount = 0;
  delete m_common;
  m_common = nullptr;
}

// Every pointer to a node or store obtained before this call is invalid afterwards; callers have
// to look nodes up again by id.
void HExamModeServerMng::Rebuild() {
  const HExamModeServer* current = GetNode(m_current);
  // The id is remembered and not the position, because the new library may list the modes in
  // another order or without this one.
  const int32_t currentId = current ? current->GetExamModeId() : -1;
  // The proxies still point at stores that are about to be deleted, so they are detached first.
  // Mail that reaches them in between then finds no target instead of a deleted store.
  if (m_imgProxy) m_imgProxy->SetTarget(nullptr);
  if (m_commentProxy) m_commentProxy->SetTarget(nullptr);
  if (m_bodyMarkProxy) m_bodyMarkProxy->SetTarget(nullptr);
  if (m_measProxy) m_measProxy->SetTarget(nullptr);
  DestroyTree();
  BuildTree();
  // The old position may lie beyond the new node count, so it is reset before a selection that can
  // fail.
  m_current = 0;
  // If the former mode is gone the first one becomes current. With no nodes at all, 0 is passed,
  // SelectExamMode finds no match and the proxies stay without a target.
  if (currentId >= 0 && FindExamModeIndex(static_cast<int16_t>(currentId)) >= 0) SelectExamMode(static_cast<uint16_t>(currentId));
  else SelectExamMode(GetNode(0) ? static_cast<uint16_t>(GetNode(0)->GetExamModeId()) : 0);
}

int32_t HExamModeServerMng::FindExamModeIndex(int16_t id) const {
  // Ids arrive in a 16-bit mail parameter, so both sides are compared as signed 16-bit numbers. An
  // id sent as 65535 thus matches one kept as -1.
  for (int32_t i = 0; i < m_nodeCount; ++i)
    if (static_cast<int16_t>(m_nodes[i]->GetExamModeId()) == id) return i;
  return -1;
}

void HExamModeServerMng::SelectExamMode(uint16_t id) {
  // An id that names no exam mode leaves the current one as it is.
  const int32_t position = FindExamModeIndex(static_cast<int16_t>(id));
  if (position < 0) return;
  // The position and all four proxies change together. If one proxy were left out, its mail would
  // go on to the previous exam mode's store.
  m_current = position;
  HExamModeServer* node = m_nodes[position];
  m_imgProxy->SetTarget(node->GetImagePresets());
  m_commentProxy->SetTarget(node->GetCommentPresets());
  m_bodyMarkProxy->SetTarget(node->GetBodyMarkPresets());
  m_measProxy->SetTarget(node->GetMeasPresets());
}

void HExamModeServerMng::ReloadAll() {
  for (int32_t i = 0; i < m_nodeCount; ++i) {
    HExamModeServer* n = m_nodes[i];
    for (HObject* store : {static_cast<HObject*>(n->GetImagePresets()), static_cast<HObject*>(n->GetPodMap()),
                           static_cast<HObject*>(n->GetCommentPresets()), static_cast<HObject*>(n->GetBodyMarkPresets()),
                           static_cast<HObject*>(n->GetMeasPresets())}) {
      // A new message is made for each store, so a result or change written by one does not reach
      // the next.
      HMessage reload(this, 0, MAIL_PRESET_RELOAD, 0, 0);
      store->OnMail(reload);
    }
  }
  HMessage reload(this, 0, MAIL_PRESET_RELOAD, 0, 0);
  m_common->OnMail(reload);
}

// Sends a mail to the direct children of the shared node and of every exam mode, leaving out
// children that are not data stores. Results are not collected.
void HExamModeServerMng::BroadcastToPresetServers(int32_t mailId, uint16_t param) {
  auto relay = [&](HObject* node) {
    for (HObject* child = node->GetFirstChild(); child;) {
      if (IsPresetServer(child)) {
        HMessage m(this, 0, mailId, param, 0);
        child->OnMail(m);
      }
      child = child->NextSibling();
      // The sibling list may lead from the last child back to the first, so arriving at the first
      // again ends the walk as null does. Without this a closed ring would be walked forever.
      if (child == node->GetFirstChild()) break;
    }
  };
  relay(m_common);
  for (int32_t i = 0; i < m_nodeCount; ++i) relay(m_nodes[i]);
}

// Reading the path needs a non-const object, hence the cast; nothing in the manager is changed.
std::string HExamModeServerMng::DataFolder() const { return DataPathOf(*const_cast<HExamModeServerMng*>(this)); }

std::string HExamModeServerMng::FactoryPathOf(HDataServerBase& store) const {
  // The store's place below the working root, taken below the factory root.
  return GetPresetFactoryPath() + PathBelow(GetPresetCurrentPath(), DataPathOf(store));
}

// The paths are listed whether or not the files exist, in a fixed order: image presets of all
// modes, the library, probe maps of all modes, the common probe map.
void HExamModeServerMng::CollectDataFiles(std::vector<std::string>& files) const {
  for (int32_t i = 0; i < m_nodeCount; ++i) files.push_back(DataPathOf(*m_nodes[i]->GetImagePresets()));
  files.push_back(DataPathOf(*m_common->GetExamTypeLibrary()));
  for (int32_t i = 0; i < m_nodeCount; ++i) files.push_back(DataPathOf(*m_nodes[i]->GetPodMap()));
  files.push_back(DataPathOf(*m_common->GetExamPodMapCommon()));
}

void HExamModeServerMng::CollectFactoryFiles(std::vector<std::string>& files) const {
  std::vector<std::string> current;
  CollectDataFiles(current);
  for (const std::string& path : current) {
    std::string factory = GetPresetFactoryPath() + PathBelow(GetPresetCurrentPath(), path);
    // Files without a factory counterpart are left out, so this list can be shorter than the one
    // it is built from.
    if (PresetFileExists(factory)) files.push_back(factory);
  }
}

// Lists one file per exam mode followed by the shared files of the family. With three exam modes
// the measurement pack has 3 + 2 = 5 files, the others 3 + 1 = 4. Export uses it to choose what to
// pack and import to decide what may be unpacked, so both sides change together.
std::vector<std::string> HExamModeServerMng::PackFiles(int32_t pack) const {
  std::vector<std::string> files;
  for (int32_t i = 0; i < m_nodeCount; ++i) {
    HExamModeServer* n = m_nodes[i];
    HDataServerBase* store = pack == PACK_IMAGE     ? static_cast<HDataServerBase*>(n->GetImagePresets())
                             : pack == PACK_COMMENT ? static_cast<HDataServerBase*>(n->GetCommentPresets())
                             : pack == PACK_BODYMARK ? static_cast<HDataServerBase*>(n->GetBodyMarkPresets())
                                                     : static_cast<HDataServerBase*>(n->GetMeasPresets());
    files.push_back(DataPathOf(*store));
  }
  switch (pack) {
    case PACK_IMAGE: files.push_back(DataPathOf(*m_common->GetExamTypeLibrary())); break;
    case PACK_COMMENT: files.push_back(DataPathOf(*m_common->GetCommentCommon())); break;
    case PACK_BODYMARK: files.push_back(DataPathOf(*m_common->GetBodyMarkCommon())); break;
    default:
      files.push_back(DataPathOf(*m_common->GetMeasPresetCommon()));
      files.push_back(DataPathOf(*m_common->GetMeasReportPreset()));
      break;
  }
  return files;
}

// ---------------------------------------------------------------- transfers

namespace {

// Indexed by the pack number, 0 to 3. The text is written to the export as its kind and compared
// on import, so changing one makes existing exports of that family fail the kind check.
const char kPresetPackNameTable[4][32] = {"IMG_PARA_PACK", "COMMENT_PACK", "BODYMARK_PACK", "MEAS_PACK"};
constexpr const char* kCommonConfigKind = "ExamMode_Common_Config";
constexpr const char* kExamModeKind = "ExamMode";
// Names under which the shared measurement export files travel in an
// exam-mode file, inside the exam mode's own folder.
constexpr const char* kMeasCommonName = "MeasCommonExport.PSD";
// This is the name inside the package. On disk the same data has the name below, beside the common
// measurement file, and import moves it from one to the other.
constexpr const char* kMeasReportName = "MeasReportExport.PSD";
constexpr const char* kReportExportFile = "MeasReportExprotModePreset.PSD";

std::string NewTemplateUid() {
  char uid[65] = {};
  DcmUID::GenerateUID(uid);
  // The text is cut to 63 characters at most, whatever length was generated.
  uid[63] = '\0';
  return uid;
}

bool ShowPresetConfirm(const char* text) {
  return ShowConfirmBoxUi(text, Translate("Confirm"), Translate("OK"), Translate("Cancel"));
}

void ShowPresetWarning(const char* text) { ShowWarningBoxUi(text); }

std::string ReplaceFileName(const std::string& path, const char* name) {
  size_t slash = path.rfind('\\');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1) + name;
}

bool MoveFile(const std::string& from, const std::string& to) {
  HFsObj fs;
  // The parts run in order and stop at the first failure, so no folder is made for a source that
  // does not exist.
  return PresetFileExists(from) && fs.MakeParentFolders(to.c_str()) && fs.ReplaceFile(from.c_str(), to.c_str());
}

// Unpacks an exam-mode file over base, taking only the allowed files.
bool UnpackAllowed(const std::string& base, HFile& file, const std::vector<std::string>& allowed,
                   const PresetProgressCallback& progress) {
  HUnpackOptions options;
  // The options only point to the list, so it must live until the unpacking is done; a list built
  // in the call's own argument does.
  options.allowed = &allowed;
  options.progress = progress.progress;
  options.user = progress.user;
  const bool ok = UnpackPackage(base.c_str(), file, options);
  // The file is closed on success and failure alike, before the caller rebuilds the tree.
  file.Close();
  return ok;
}

void DeleteFiles(const std::vector<std::string>& files) {
  HFsObj fs;
  for (const std::string& f : files)
    if (PresetFileExists(f)) fs.DeleteFile(f.c_str());
}

}  // namespace

int32_t HExamModeServerMng::ExportPack(int32_t pack, const char* target) {
  if (pack < 0 || pack > 3 || !target) return EXPORT_FAILED;
  HExportJob job;
  job.version = kExamPresetDataVersion;
  job.kind = kPresetPackNameTable[pack];
  // The files lie below the manager's folder, which is also the base, so names in the package are
  // relative and fit another machine's folder.
  job.files = PackFiles(pack);
  job.base = DataFolder();
  job.target = target;
  job.progress = m_progress;
  return ExportPresetFiles(job);
}

int32_t HExamModeServerMng::ExportCommonConfig(const char* target) {
  if (!target) return EXPORT_FAILED;
  HExportJob job;
  job.version = kExamPresetDataVersion;
  job.kind = kCommonConfigKind;
  job.files = {DataPathOf(*m_common->GetExamTypeLibrary())};
  job.base = DataFolder();
  job.target = target;
  job.progress = m_progress;
  return ExportPresetFiles(job);
}

int32_t HExamModeServerMng::ExportExamMode(uint16_t id, const char* target) {
  HExamModeServer* node = GetNode(FindExamModeIndex(static_cast<int16_t>(id)));
  if (!node || !target) return EXPORT_FAILED;
  HExportJob job;
  job.version = kExamPresetDataVersion;
  job.kind = kExamModeKind;
  // The base is the exam mode's own folder, not the manager's. The package therefore holds no exam
  // mode number in its paths and can be imported into a different mode.
  job.base = DataPathOf(*node);
  job.files = {DataPathOf(*node->GetImagePresets()), DataPathOf(*node->GetPodMap())};
  std::vector<std::string> meas;
  // This writes temporary files that exist only for the export. They must stay until
  // ExportPresetFiles has read them and are removed right after.
  CollectMeasExportFiles(id, meas);
  // meas: the common file, the report template file when it was written, the exam file.
  for (const std::string& f : meas) {
    // Files inside the exam mode's folder go in under their own path. Those outside have no
    // relative name and get a fixed one: the first in the list is the common file, any other is
    // the report file.
    if (!PathBelow(job.base, f).empty()) job.files.push_back(f);
    else job.extra.push_back({f, std::string("\\") + (f == meas.front() ? kMeasCommonName : kMeasReportName)});
  }
  job.target = target;
  job.progress = m_progress;
  // The result is kept in a variable so that the temporary files are deleted after a failed export
  // too.
  const int32_t result = ExportPresetFiles(job);
  DeleteFiles(meas);
  return result;
}

// Writes the measurement side of one exam mode into export files and appends their paths.
// ExportExamMode relies on the order: the common file is always first, and the report file is
// present only if it was written.
void HExamModeServerMng::CollectMeasExportFiles(uint16_t id, std::vector<std::string>& files) {
  HExamModeServer* node = GetNode(FindExamModeIndex(static_cast<int16_t>(id)));
  if (!node) return;
  std::string commonPath;
  {
    auto* common = new HMeasCommonExportModeDataSvr(m_common, 0, 1099, id);
    // The server exists just long enough to write its file. Its path is taken before the delete,
    // as the object is needed to form it.
    common->Save();
    commonPath = DataPathOf(*common);
    delete common;
  }
  files.push_back(commonPath);
  const std::string reportPath = ReplaceFileName(commonPath, kReportExportFile);
  if (!reportPath.empty()) {
    HReportTemplateList list;
    if (HMeasPresetInfoAccessor* a = GetMeasPresetInfoAccessorHolder().Get())
      if (HReportTemplate* t = a->GetReportTemplate(ExamReportTemplateId(id))) list.push_back(t);
    HReportTemplateExportService service(list, reportPath);
    // An empty list means the exam mode has no template to take along; the export then goes on
    // without a report file.
    if (!list.empty() && RunPresetService(service)) files.push_back(reportPath);
    // The list owns the template copy fetched above, so it is freed here whether or not the
    // service succeeded.
    DeleteReportTemplates(list);
  }
  // The null in place of an id map marks the export direction; the import passes a filled map to
  // the same class.
  auto* exam = new HMeasExportModeDataSvr(node, 0, 2048, nullptr);
  exam->Save();
  files.push_back(DataPathOf(*exam));
  delete exam;
}

int32_t HExamModeServerMng::ImportPack(int32_t pack, const char* source) {
  HFile file;
  std::string kind = pack >= 0 && pack <= 3 ? kPresetPackNameTable[pack] : "";
  // Version and kind are checked before anything is unpacked, so a file of another family is
  // refused with its own code and the presets stay as they are.
  switch (OpenPresetDataFile(file, source, kExamPresetDataVersion, kind)) {
    case IMPORT_CANNOT_OPEN: return IMPORT_NOT_OPENED;
    case IMPORT_NOT_PRESET_DATA: return IMPORT_WRONG_FORMAT;
    case IMPORT_OTHER_KIND: return IMPORT_WRONG_KIND;
    case IMPORT_OK: break;
  }
  // Importing needs the progress callback, which must have been set earlier with
  // MAIL_SET_PROGRESS.
  if (!m_progress) return IMPORT_UNPACK_FAILED;
  const std::string base = DataFolder();
  // The allowed names come from the exam modes present here, so entries for modes this library
  // does not have are not unpacked.
  if (!UnpackAllowed(base, file, RelativePaths(PackFiles(pack), base), *m_progress)) return IMPORT_UNPACK_FAILED;
  // The stores in memory still hold the old data, so the tree is made anew from the files just
  // written.
  Rebuild();
  return IMPORT_DONE;
}

int32_t HExamModeServerMng::ImportCommonConfig(const char* source) {
  HFile file;
  if (OpenPresetDataFile(file, source, kExamPresetDataVersion, kCommonConfigKind) != IMPORT_OK || !m_progress) return 0;
  const std::string base = DataFolder();
  // Only the library file may be taken from the package. The rebuild that follows also creates and
  // drops exam modes to match it.
  if (!UnpackAllowed(base, file, RelativePaths({DataPathOf(*m_common->GetExamTypeLibrary())}, base), *m_progress)) return 0;
  Rebuild();
  return 1;
}

int32_t HExamModeServerMng::ImportExamMode(uint16_t id, const char* source) {
  HExamModeServer* node = GetNode(FindExamModeIndex(static_cast<int16_t>(id)));
  HFile file;
  // The conditions are tested left to right, so the file is not opened when the id names no exam
  // mode.
  if (!node || OpenPresetDataFile(file, source, kExamPresetDataVersion, kExamModeKind) != IMPORT_OK || !m_progress) return 0;
  const std::string base = DataPathOf(*node);
  std::vector<std::string> allowed = RelativePaths({DataPathOf(*node->GetImagePresets()), DataPathOf(*node->GetPodMap())}, base);
  {
    // This server is made only to learn its file path, which then joins the allowed names.
    auto* temp = new HMeasExportModeDataSvr(node, 0, 2048, nullptr);
    allowed.push_back(PackageRelativePath(DataPathOf(*temp), base));
    delete temp;
  }
  allowed.push_back(std::string("\\") + kMeasCommonName);
  allowed.push_back(std::string("\\") + kMeasReportName);
  if (!UnpackAllowed(base, file, allowed, *m_progress)) return 0;
  // The node found above is deleted by the rebuild, which is why the measurement step gets the id
  // and looks the node up again.
  Rebuild();
  ImportExamModeMeasurement(id);
  return 1;
}

void HExamModeServerMng::ImportExamModeMeasurement(uint16_t id) {
  HExamModeServer* node = GetNode(FindExamModeIndex(static_cast<int16_t>(id)));
  if (!node) return;
  const std::string nodeBase = DataPathOf(*node);
  std::string commonPath;
  {
    // Made only for its path and deleted before the file is moved there. The server made further
    // down then meets the imported file.
    HMeasCommonExportModeDataSvr* probe = new HMeasCommonExportModeDataSvr(m_common, 0, 1099, id);
    commonPath = DataPathOf(*probe);
    delete probe;
  }
  const std::string reportPath = ReplaceFileName(commonPath, kReportExportFile);
  // The shared files travelled inside the exam mode's folder; they go back to
  // where the measurement side reads them.
  MoveFile(nodeBase + kMeasCommonName, commonPath);
  if (!reportPath.empty()) MoveFile(nodeBase + kMeasReportName, reportPath);

  HMeasIdMap ids;
  auto* common = new HMeasCommonExportModeDataSvr(m_common, 0, 1099, id);
  // Loading tells whether the common file came with the package. The id map it yields is needed
  // for the exam's own data, so the common part has to be read before the exam part.
  const bool loaded = common->IsLoaded();
  if (loaded) common->TakeIdMap(ids);
  delete common;
  DeleteFiles({commonPath});
  // Without the common data there is no id map, so neither the exam data nor the template is taken
  // over.
  if (!loaded) return;
  // Unlike the export, this passes the map, so that ids in the exam's file can be matched to the
  // ones of this system. Its file is deleted once the object is gone.
  auto* exam = new HMeasExportModeDataSvr(node, 0, 2048, &ids);
  const std::string examPath = DataPathOf(*exam);
  delete exam;
  DeleteFiles({examPath});

  // The report template the exam mode uses comes along unless it is built in.
  HMeasPresetInfoAccessor* accessor = GetMeasPresetInfoAccessorHolder().Get();
  HReportTemplateList imported;
  HReportTemplateImportService service(imported, reportPath);
  // Any of these failing only skips the template; the steps after the block still free the list,
  // save the stores and delete the file.
  if (accessor && !reportPath.empty() && RunPresetService(service) && !imported.empty()) {
    // Only the first template is taken over, which fits the export, where the list holds one at
    // most.
    HReportTemplate* t = imported.front();
    static const char* const kBuiltIn[] = {"EM_FAST", "EM_ABD", "EM_SF", "EM_VAS", "EM_OB", "IMTReportTemplate"};
    const bool builtIn = std::any_of(std::begin(kBuiltIn), std::end(kBuiltIn), [&](const char* b) { return t->id == b; });
    if (!builtIn) {
      HReportTemplateList all;
      accessor->GetReportTemplates(all);
      std::vector<size_t> same;
      // Templates are matched by name and not by id, since the imported one gets a new id anyway.
      // Positions are gathered so that the question and the limit can be settled before anything
      // changes.
      for (size_t i = 0; i < all.size(); ++i)
        if (all[i]->name == t->name) same.push_back(i);
      bool go = same.empty() || ShowPresetConfirm((t->name + " " + Translate("report template exists already. Are you sure to cover it?")).c_str());
      // The limit counts the list as it would be after replacing. With 50 templates, one of the
      // same name and one imported, 50 - 1 + 1 = 50 passes; without the same name it is 51 and the
      // import of the template is refused.
      if (go && all.size() - same.size() + imported.size() > 50) {
        ShowPresetWarning(Translate("Template data cann't be saved when exceeding max templates number defined!"));
        go = false;
      }
      if (go) {
        const std::string newId = NewTemplateUid();
        // Other exam modes that use a template of this name are moved to the new id before the old
        // ones are removed; otherwise they would name a template that no longer exists.
        if (!same.empty()) {
          for (int32_t i = 0; i < m_nodeCount; ++i) {
            const auto other = static_cast<uint16_t>(m_nodes[i]->GetExamModeId());
            // The importing mode itself gets its id at the end, after the list has been saved.
            if (other == id) continue;
            // The accessor hands over a copy, and the unique_ptr frees it in each round.
            std::unique_ptr<HReportTemplate> used(accessor->GetReportTemplate(ExamReportTemplateId(other)));
            if (used && used->name == t->name) {
              std::string text = newId;
              HMessage m(this, 0, MEAS_MAIL_SET_REPORT_TEMPLATE, other, reinterpret_cast<intptr_t>(&text));
              m_nodes[i]->OnMail(m);
            }
          }
          // Removing from the back keeps the gathered positions right: for 2 and 5, taking 2 first
          // would move the other one to 4. The object is deleted before its pointer leaves the
          // list.
          for (auto it = same.rbegin(); it != same.rend(); ++it) {
            delete all[*it];
            all.erase(all.begin() + static_cast<std::ptrdiff_t>(*it));
          }
        }
        t->id = newId;
        all.push_back(t);
        // The template now belongs to the full list. It is taken out of the imported one, because
        // both lists are freed below and it would otherwise be deleted twice.
        imported.erase(imported.begin());
        // The list is saved before the exam mode is pointed at the new id, so that id already
        // names a stored template.
        accessor->SaveReportTemplates(all);
        std::string text = newId;
        HMessage m(this, 0, MEAS_MAIL_SET_REPORT_TEMPLATE, id, reinterpret_cast<intptr_t>(&text));
        node->OnMail(m);
      }
      // This frees the copies on every path. When the user declined or the limit was hit, the
      // imported template is still in its own list and is freed there.
      DeleteReportTemplates(all);
    }
  }
  DeleteReportTemplates(imported);
  // All stores are told to save, because the id map and the new template id may have changed modes
  // other than the imported one.
  BroadcastToPresetServers(MEAS_MAIL_SAVE, 0);
  DeleteFiles({reportPath});
}

int32_t HExamModeServerMng::CopyExamModeData(int32_t source, int32_t target) {
  HExamModeServer* from = GetNode(source);
  HExamModeServer* to = GetNode(target);
  // Both numbers are positions in the node list, not exam mode ids. Copying a mode onto itself is
  // refused before any file is touched.
  if (!from || !to || from == to) return 0;
  const std::string fromBase = DataPathOf(*from), toBase = DataPathOf(*to);
  // The exam mode's files, named below its folder, land below the other's.
  std::vector<std::string> files;
  for (HDataServerBase* s : {static_cast<HDataServerBase*>(from->GetImagePresets()), static_cast<HDataServerBase*>(from->GetPodMap()),
                             static_cast<HDataServerBase*>(from->GetCommentPresets()),
                             static_cast<HDataServerBase*>(from->GetBodyMarkPresets()),
                             static_cast<HDataServerBase*>(from->GetMeasPresets())}) {
    const std::string path = DataPathOf(*s);
    // A store without a file is left out, so the target keeps its own file for that family.
    if (PresetFileExists(path)) files.push_back(path);
  }
  const std::string temp = GetPresetTempDir() + "tmp.bak";
  CreateParentFolder(temp.c_str());
  HFile out;
  // The names are stored relative to the source folder, and unpacking them below the target folder
  // does the copying.
  bool ok = out.Open(temp.c_str(), HFile::MODE_CREATE_TRUNCATE) && PackFilesToDataSet(files, out, fromBase.c_str(), nullptr, 0);
  // Close stands first so that it runs even after a failed pack; the file has to be closed before
  // it is read or deleted, and a failing close counts as a failed copy.
  ok = out.Close() && ok;
  if (ok) {
    HFile in;
    HUnpackOptions options;
    ok = in.Open(temp.c_str(), HFile::MODE_READ) && UnpackPackage(toBase.c_str(), in, options);
    in.Close();
  }
  HFsObj fs;
  // The temporary file goes away in every case, after the reader has been closed.
  fs.DeleteFile(temp.c_str());
  if (ok) Rebuild();
  return ok ? 1 : 0;
}

// The family numbers are 2 for image, 3 for measurement, 4 for body marks, and anything else for
// comments; OnMail lets only 2 to 5 through. Exam mode files and the family's shared files are
// restored together.
int32_t HExamModeServerMng::RestoreFamilyFromFactory(int32_t param, bool restore) {
  std::vector<std::string> list;
  auto add = [&](HDataServerBase* store) {
    std::string path = FactoryPathOf(*store);
    // Only factory files that exist are listed, so a mode the factory does not know keeps its
    // present data.
    if (PresetFileExists(path)) list.push_back(path);
  };
  for (int32_t i = 0; i < m_nodeCount; ++i) {
    HExamModeServer* n = m_nodes[i];
    add(param == 2 ? static_cast<HDataServerBase*>(n->GetImagePresets())
        : param == 3 ? static_cast<HDataServerBase*>(n->GetMeasPresets())
        : param == 4 ? static_cast<HDataServerBase*>(n->GetBodyMarkPresets())
                     : static_cast<HDataServerBase*>(n->GetCommentPresets()));
  }
  switch (param) {
    case 2: add(m_common->GetExamTypeLibrary()); break;
    case 3:
      add(m_common->GetMeasPresetCommon());
      add(m_common->GetMeasReportPreset());
      break;
    case 4: add(m_common->GetBodyMarkCommon()); break;
    default: add(m_common->GetCommentCommon()); break;
  }
  // The order of these two tests lets a caller ask without changing anything: with restore false,
  // RESTORE_NO_FACTORY_DATA means there is nothing to restore from, and RESTORE_FAILED means files
  // were found but left alone.
  if (list.empty()) return RESTORE_NO_FACTORY_DATA;
  if (!restore) return RESTORE_FAILED;
  HUnpackOptions options;
  if (!RestoreFilesFromFactory(list, GetPresetFactoryPath(), GetPresetCurrentPath(), options)) return RESTORE_FAILED;
  // This manager's own tree is brought up to date at once; the full rebuild requested next happens
  // only after this mail has ended.
  Rebuild();
  RebuildPresetTree();
  return RESTORE_DONE;
}

int32_t HExamModeServerMng::RestoreLibraryFromFactory(bool restore) {
  if (!restore) return RESTORE_FAILED;
  const std::vector<std::string> list{FactoryPathOf(*m_common->GetExamTypeLibrary())};
  HUnpackOptions options;
  if (!RestoreFilesFromFactory(list, GetPresetFactoryPath(), GetPresetCurrentPath(), options)) return RESTORE_FAILED;
  // The library is read again by the posted rebuild; until that runs, the exam modes in memory are
  // still the former ones.
  RebuildPresetTree();
  return RESTORE_DONE;
}

void HExamModeServerMng::RebuildPresetTree() {
  // The preset manager's rebuild deletes this manager too, so it runs after
  // the mail that asked for it has returned.
  PostMail(PRESET_MANAGER_ID, MAIL_REBUILD_PRESETS, 0, 0);
  // Sent and not posted, so the mark is set before this function returns, ahead of the rebuild
  // waiting in the queue.
  SendMail(PRESET_MANAGER_ID, MAIL_MARK_EXAM_MODES_CHANGED, 0, 0);
}

void HExamModeServerMng::OnMail(HMessage& r) {
  // The data word means different things per mail. This reading as a path is used only by the
  // export and import cases; others take it as positions, a flag or a callback.
  const auto target = reinterpret_cast<const char*>(r.data);
  switch (r.mailId) {
    case MAIL_COPY_EXAM_MODE: {
      // The data points to two numbers, first the source position and then the target position.
      const auto* positions = reinterpret_cast<const int32_t*>(r.data);
      r.result = positions ? CopyExamModeData(positions[0], positions[1]) : 0;
      return;
    }
    case MAIL_EXPORT_IMAGE: r.result = ExportPack(r.param, target); return;
    case MAIL_EXPORT_COMMON_CONFIG: r.result = ExportCommonConfig(target); return;
    case MAIL_EXPORT_EXAM_MODE: r.result = ExportExamMode(r.param, target); return;
    case MAIL_IMPORT_IMAGE: r.result = ImportPack(r.param, target); return;
    case MAIL_IMPORT_COMMON_CONFIG: r.result = ImportCommonConfig(target); return;
    case MAIL_IMPORT_EXAM_MODE: r.result = ImportExamMode(r.param, target); return;
    case MAIL_RESTORE_FACTORY:
      // The data word acts as the flag here: 0 only asks, anything else restores. Parameters other
      // than 2 to 5 and 9 leave the result as it was.
      if (r.param >= 2 && r.param <= 5) r.result = RestoreFamilyFromFactory(r.param, r.data != 0);
      else if (r.param == 9) r.result = RestoreLibraryFromFactory(r.data != 0);
      return;
    case MAIL_RELOAD_IMAGE_PRESETS:
      for (int32_t i = 0; i < m_nodeCount; ++i) {
        // The node turns this mail into a plain reload for its image store alone, so the other
        // families keep what they hold in memory.
        HMessage m(this, 0, MAIL_RELOAD_EXAM_IMAGE, 0, 0);
        m_nodes[i]->OnMail(m);
      }
      return;
    // Only the pointer is kept, so the callback must stay alive until another is set. Setting null
    // is allowed and makes later imports fail.
    case MAIL_SET_PROGRESS: m_progress = reinterpret_cast<const PresetProgressCallback*>(r.data); return;
    case MAIL_POD_SET: case MAIL_POD_RELOAD_DEFAULTS: case MAIL_POD_SET_MAP: case MAIL_POD_GET_MAP:
    case MAIL_PRESET_RESTORE_BLOCK: case IMG_PRESET_MAIL_EXAM_ENTRY_CHANGED: case EXAM_MAIL_POD_GET:
    case MEAS_MAIL_GET_REPORT_TEMPLATE: case MEAS_MAIL_SET_REPORT_TEMPLATE:
    case PW_MAIL_STORE_PRESET: case PW_MAIL_FETCH_PRESET:
    case EXAM_MAIL_SAVE_BODYMARK: case EXAM_MAIL_RELOAD_BODYMARK: case EXAM_MAIL_FACTORY_BODYMARK:
    case EXAM_MAIL_RELOAD_COMMENT: case EXAM_MAIL_FACTORY_COMMENT: case EXAM_MAIL_SAVE_COMMENT:
    case IMG_PRESET_MAIL_FETCH: case IMG_PRESET_MAIL_STORE: case IMG_PRESET_MAIL_END_FACTORY:
    case IMG_PRESET_MAIL_TAKE_LIVE:
      // The parameter is the exam mode id, and the node passes its result back in the same record.
      // For an unknown id nothing is sent and the result stays as the sender set it.
      if (HExamModeServer* node = GetNode(FindExamModeIndex(static_cast<int16_t>(r.param)))) node->OnMail(r);
      return;
    case MAIL_PRESET_RELOAD: ReloadAll(); return;
    // Selecting changes only the current position and the proxies' targets; no file is read or
    // written.
    case MAIL_EXAM_SELECT: SelectExamMode(r.param); return;
    case MEAS_MAIL_SAVE:
    case MEAS_MAIL_RELOAD: BroadcastToPresetServers(r.mailId, r.param); return;
    // Answered here with 0, so this mail does not fall through to the image proxy below.
    case 31137: r.result = 0; return;
    default:
      // Mail not listed above is taken as a question to the current exam mode's image presets,
      // with the proxy's restore and shipped values applied. The test covers mail that arrives
      // before the proxy has been made.
      if (m_imgProxy) m_imgProxy->OnMail(r);
      return;
  }
}
