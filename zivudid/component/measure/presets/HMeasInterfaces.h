#pragma once
// The interfaces through which the measurement side reaches the application,
// each kept in a process-wide holder; the exam-mode store installs the
// application's implementations.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "src/kernel/HUiObjectIds.h"
#include "zivudid/component/measure/presets/HBorderContour.h"
#include "zivudid/component/measure/presets/HMeasAreaList.h"
#include "zivudid/component/measure/presets/HEnvelopeCurve.h"
#include "zivudid/component/measure/presets/HIMTBorders.h"
#include "zivudid/component/report/presets/HReportTemplate.h"

template <class T>
class HInterfaceHolder {
 public:
  bool Has() const { return m_held != nullptr; }
  bool IsSet() const { return Has(); }
  void Reset() { DeleteHeld(); }
  T* Get() const { return m_held; }
  // Setting another implementation deletes the one held before.
  void Set(T* impl) {
    if (impl != m_held) delete m_held;
    m_held = impl;
  }
  void DeleteHeld() { Set(nullptr); }
  void Install(T* impl) { Set(impl); }
  ~HInterfaceHolder() { delete m_held; }

 private:
  T* m_held = nullptr;
};

// One image on screen as the measurement side knows it: its area, its state
// and, for a spectrum, the velocity scale its rows show. In memory only.
struct HMeasImageInfo {
  // The measurement side's kinds (volume images are never listed); a
  // spectrum's sub-kind is 4 for PW, 5 for CW.
  enum Kind : int32_t { kTwoD = 0, kM = 1, kSpectrum = 2, kExternal = 3, kVolume = 4 };
  int32_t imageId = 0;
  int32_t kind = 0;
  int32_t x = 0, y = 0, width = 0, height = 0;
  // Shown, live (not frozen), frozen.
  uint8_t flags[3] = {};
  int32_t subKind = 0;
  // Spectrum only: cm/s per row, the zero line's row from the strip's top,
  // the spectrum shown upside down.
  float velocityPerPixel = 0.0f;
  int32_t baselineRow = 0;
  uint8_t inverted = 0;
  bool IsLive() const { return flags[1] != 0; }
};
struct HMeasImageList {
  static constexpr int32_t kMaxImages = 4;
  int32_t source = 0;
  int32_t count = 0;
  HMeasImageInfo images[kMaxImages];
  int32_t extra = 0;
};

// What the display mode shows, as the result layer reads it: the 2-D images,
// the mode, whether an M image, a PW and a CW spectrum are shown and acted
// on.
struct HMeasDisplayModeSummary {
  int32_t count2D = 0;
  int32_t mode = 0;
  uint8_t m = 0, mActive = 0;
  uint8_t pw = 0, pwActive = 0;
  uint8_t cw = 0, cwActive = 0;
};

struct HPoint;

// The built-in package an exam-mode category (0 to 9) starts with; 9 for
// any other category.
int32_t GetDefaultPackageOfCategory(int32_t category);
// The emergency exam modes (22, 31 to 34), which keep their own templates.
bool IsSpecialCategory(int32_t value);
// The fixed emergency template of an exam mode, as the image side names it,
// for an exam mode of the emergency application (or one the exam-mode
// library does not know); null for every other exam mode.
const char* EmergencyTemplateOfExamMode(int32_t examModeId);

// The cycle the automatic spectral trace found last, as the imaging side
// describes it: start and end (screen x, y and strip column), three points
// of the imaging side's own use, whether to draw the envelope curve, the
// cycle's columns and the envelope it is read along (1 upper, 2 lower, 3
// dominant). A fresh record holds no cycle: zeros, every column -1.
struct HPWAutoTracePoint {
  int32_t x = 0, y = 0, column = -1;
};
struct HPWAutoTraceSegment {
  uint8_t valid = 0;
  HPWAutoTracePoint start, end;
  HPWAutoTracePoint further[3];
  int32_t drawCurve = 0;
  int32_t sampleCount = 0;
  int32_t envelopeKind = 0;
};
// The segment of a strip's cycle mark (columns start to end, the side the
// calculation followed, whether the cycle was measured). The peak-velocity
// segment reads the same cycle along its side's outer envelope (the lower
// one for a lower trace, else the upper one). A mark without a cycle, or
// with columns that run backwards, gives the fresh record.
HPWAutoTraceSegment MakeAutoTraceSegment(bool valid, bool measured, int32_t startColumn, int32_t endColumn,
                                         int32_t side, bool peakVelocity);

// What the measurement side asks of the image on screen.
class HMeasImgInterface {
 public:
  virtual ~HMeasImgInterface() = default;
  // The images on screen, in the display's order (source null: the current
  // ones); false when the imaging side answered nothing.
  virtual bool GetImageList(HMeasImageList& list, const void* source) {
    (void)source;
    list = HMeasImageList();
    return false;
  }
  // The images a mail's description carries; the image id at the mail's
  // index (-1 when there is none).
  virtual int32_t GetImageListOfMail(HMeasImageList& list, const void* description, int32_t index) {
    (void)description;
    (void)index;
    list = HMeasImageList();
    return -1;
  }
  // The areas of the display as the measurement views read them: those on
  // the screen now (message null) or those an imaging notice describes, with
  // the id of the area the notice is about (-1 when none); false when the
  // image side describes none.
  virtual bool GetImageAreas(HMeasAreaList& list, const void* message, int32_t* changedArea) {
    (void)message;
    list = HMeasAreaList();
    if (changedArea) *changedArea = -1;
    return false;
  }
  // The areas of what the display shows, running or stopped: the automatic
  // calculation follows a running spectrum, where there is nothing to
  // measure on. False when the display shows none.
  virtual bool GetShownAreas(HMeasAreaList& list) {
    list = HMeasAreaList();
    return false;
  }
  // The M+B, PW+B and CW+B layouts' codes: 5 or 6 for the imaging side's
  // formats 1 and 2, else 4.
  virtual int32_t GetMBLayoutCode() { return 4; }
  virtual int32_t GetPwBLayoutCode() { return 4; }
  virtual int32_t GetCwBLayoutCode() { return 4; }
  static int32_t LayoutCodeOfFormat(intptr_t format);
  // The image data stays still for reading between these two calls; false
  // when the imaging thread did not answer in time.
  virtual bool BeginImageDataAccess(const uint8_t** data, int32_t* word1, int32_t* word2) {
    if (data) *data = nullptr;
    if (word1) *word1 = 0;
    if (word2) *word2 = 0;
    return false;
  }
  virtual bool EndImageDataAccess() { return false; }
  // The imaging side's image-algorithm commands (1051 to 1056 with the
  // border tools' blocks, 1067 and 1068 without): its answer; without an
  // imaging side each answers that it is not available.
  static constexpr int32_t kCommandNotAvailable = -1;
  virtual int32_t RunImageAlgorithm(int32_t command, void* block) {
    (void)command;
    (void)block;
    return kCommandNotAvailable;
  }
  // Fixed tables of the measurement packages and exam modes.
  virtual int32_t MapPackageCode(int32_t code);
  virtual bool IsTypeOneOrTwo(int32_t type) { return type == 1 || type == 2; }
  virtual bool IsTypeThree(int32_t type) { return type == 3; }
  virtual bool IsType27(int32_t type) { return type == 27; }
  virtual bool HasExamModeName(int32_t examModeId) { return IsSpecialCategory(examModeId); }
  virtual const char* GetExamModeName(int32_t examModeId);
  // The exam mode of the image; -1 when none is known.
  virtual int32_t GetExamModeId() { return -1; }
  // Whether a screen point lies in the scan of an image (as the image list
  // names it): 1 yes, 0 no, -1 no such image or no point.
  virtual int32_t IsPointInImage(int32_t image, HPoint* point) {
    (void)image;
    (void)point;
    return -1;
  }
  // Moves a line's start onto the start of the scan line under it; the
  // point stays as it was without such an image.
  virtual void MoveLineStartToImage(int32_t image, HPoint& lineStart) {
    (void)image;
    (void)lineStart;
  }
  // Whether every point lies in the image's scan; false for none.
  virtual bool ArePointsInImage(int32_t image, const std::vector<HPoint>& points) {
    (void)image;
    (void)points;
    return false;
  }
  // The display mode's summary; answers whether the CW spectrum is acted on.
  virtual uint8_t GetDisplayModeSummary(HMeasDisplayModeSummary& out) {
    out = HMeasDisplayModeSummary();
    return 0;
  }
  // The imaging side's automatic envelope trace of the shown spectrum: count
  // levels of the envelope kind the mode names (0 upper, 1 lower, 2 the side
  // with more flow, as ReadTraceRows) from the strip's column
  // source on, -1 where a column holds none. Without a spectrum whose trace
  // is kept the output is cleared.
  virtual void TraceZivudidEnvelope(int32_t mode, int32_t source, int32_t count, int16_t* output, int32_t extra,
                                    bool flag) {
    (void)mode;
    (void)source;
    (void)extra;
    (void)flag;
    for (int32_t i = 0; i < count && output; ++i) output[i] = 0;
  }
  // count envelope rows of a kind (0 upper, 1 lower, 2 dominant peak, bins)
  // of the shown spectrum from the list's first column on: -1 where a
  // column holds none, 0 in every row without a spectrum.
  virtual void ReadTraceRows(int32_t kind, const std::vector<int32_t>& columns, int32_t count, int16_t* rows) {
    (void)kind;
    (void)columns;
    for (int32_t i = 0; i < count && rows; ++i) rows[i] = 0;
  }
  // The envelope rows of a kind of the columns first to last; false for an
  // empty, negative or too long range.
  virtual bool ReadEnvelopeColumns(int32_t first, int32_t last, int32_t kind, std::vector<int16_t>& out) {
    (void)first;
    (void)last;
    (void)kind;
    out.clear();
    return false;
  }
  // Whether the shown spectrum still holds the column (yes without one).
  virtual bool IsColumnAvailable(int32_t column) {
    (void)column;
    return true;
  }
  // The shown spectrum's automatic calculation switch.
  virtual bool IsAutoCalcOn() { return false; }
  // The automatic calculation's last cycle on the shown spectrum, and the
  // same cycle for its peak velocity; a record without a cycle when none
  // was found.
  virtual HPWAutoTraceSegment GetAutoTraceSegment() { return HPWAutoTraceSegment(); }
  virtual HPWAutoTraceSegment GetPeakVelocitySegment() { return HPWAutoTraceSegment(); }
  // The spectrum's time-line display drawn again (after its region moved).
  virtual void RedrawSpectrum() {}
  // The front end's record of the automatic border tools' angles, sizes and
  // factors, which they read and write in place; null without a front end.
  virtual void* GetAutoTraceParams() { return nullptr; }
  // The physiological-signal monitor's state word (0 without one).
  virtual int32_t GetPhysioState() { return 0; }
  // The image areas a measurement can be made in.
  virtual int32_t GetImageAreaCount() { return 0; }
  // Bit k set for each image area of measurement kind k (0 B, 1 M, 2 color,
  // 3 Doppler).
  virtual uint32_t GetAreaKindMask() { return 0; }
  // What the display layout shows: 2-D images, an M image, a PW or CW
  // spectrum. Without more to go on, the areas' kinds tell it.
  struct DisplayLayout {
    int32_t images2D = 0;
    bool m = false;
    bool pw = false;
    bool cw = false;
  };
  virtual DisplayLayout GetDisplayLayout();
  // The cavity's border in the frozen B image from the circle seeded in
  // the contour's first two entries; false when nothing was detected.
  virtual bool DetectCardiacBorder(HBorderContour& contour) {
    (void)contour;
    return false;
  }
  // The apex offered for the annulus whose ends are the contour's first
  // two entries, written into its third.
  virtual bool SearchCardiacApex(HBorderContour& contour) { return OfferApexAboveAnnulus(contour); }
  // An edited border smoothed in place.
  virtual void InterpolateCardiacBorder(HBorderContour& contour) { SmoothBorderContour(contour); }
  // Prepares a search on the area the contour's seeds lie in.
  virtual void InitBorderDetection(HBorderContour& contour) { (void)contour; }
  // The front end's block the border searches read their settings from.
  virtual HBorderDetectParams* GetBorderDetectParams() { return &m_borderParams; }
  // One measurement's border searches lie between these two calls.
  virtual void BeginBorderDetection() {}
  virtual void EndBorderDetection() {}
  // The borders of the wall in the region the record's seeded traces span;
  // false, the record as it was, when nothing was searched.
  virtual bool DetectIMTBorders(HIMTBorderRecord& record) {
    (void)record;
    return false;
  }
  // The results from the record's traces as they stand (after a search or
  // an edit).
  virtual void InterpolateIMTBorders(HIMTBorderRecord& record) { ComputeIMTResults(record); }
  // Whether images of a scan shape (the view's answer: 0 fan, 1
  // parallelogram, 2 trapezium) come from an array the wall search reads:
  // the linear ones.
  virtual bool IsIMTProbeType(int32_t scanShape) const { return scanShape == 1 || scanShape == 2; }
  // A working copy of the frozen display frame, the image without the
  // calipers over it: width x height pixels, 0x00RRGGBB, row after row;
  // false when there is none.
  // Drops the working copy a sampler borrowed; the copies handed out here
  // are the caller's own, so there is nothing to let go of.
  virtual void ReleaseWorkingImage() {}
  virtual bool GetWorkingImage(std::vector<uint32_t>& pixels, int32_t& width, int32_t& height) {
    (void)pixels;
    width = height = 0;
    return false;
  }

 private:
  HBorderDetectParams m_borderParams;
};
// The grey level a frame pixel shows (the image's grey map already applied).
inline int32_t MeasGreyOfPixel(uint32_t p) {
  return static_cast<int32_t>(((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) / 3);
}
// What the calipers' drawers ask of the application: the knob they apply
// for and the prompts of their states by key (null: the state keeps its own).

// Whoever a drawer reports to: the ruler, and above it the view that knows
// the scan geometry under a screen point.
class HShapeDrawerOwner {
 public:
  virtual ~HShapeDrawerOwner() = default;
  // Whether the point lies on the scanned image (1) or not (0), rewriting it
  // to where the scan counts its depth from; -1 when nobody can tell.
  virtual int32_t QueryPointOnImage(HPoint* point) {
    (void)point;
    return -1;
  }
};

class HShapeDrawerInterface {
 public:
  virtual ~HShapeDrawerInterface() = default;
  // The multi-encoder the drawer states apply for: the installed
  // implementation answers it, the drawers ask through the framework's name.
  virtual int32_t GetDrawerEncoderId() { return 11; }
  int32_t GetEncoderResourceId() { return GetDrawerEncoderId(); }
  // Passes the point up from the drawer to its owner, which may rewrite it;
  // true only when the owner answers that it lies on the scanned image.
  virtual bool AskOwnerAboutPoint(HPoint& point, HShapeDrawerOwner& owner) {
    return owner.QueryPointOnImage(&point) == 1;
  }
  // The screen points of the curve through a spectral envelope.
  virtual void RasteriseTrace(HEnvelopeCurveArgs& args) { BuildEnvelopeCurvePoints(args); }
  virtual const char* GetDrawerPrompt(const char* key) {
    (void)key;
    return nullptr;
  }
};
// The serial line to an external device that takes the horizontal and
// vertical parts of a line measured on the image.
class HMeasSerialOutput {
 public:
  virtual ~HMeasSerialOutput() = default;
  // The line set to baud, then the text's bytes; false when they did not go.
  virtual bool Send(uint32_t baud, const std::string& text) = 0;
};
// The species code of the exam's patient (0 dog .. 5 other; -1 unknown) as
// the measurement parameters last took it from the exam's record.
void SetMeasPatientSpecies(int32_t species);
int32_t GetMeasPatientSpecies();
// Sent to the patient application with a list of item ids whose
// definitions changed (data: the std::vector<int32_t>).
constexpr int32_t MEAS_MAIL_ITEMS_CHANGED = 26523;
constexpr int32_t kMeasPatientAppObjectId = PATIENT_APP_OBJECT_ID;
// To the patient application: the current exam's measurement data store
// (an HDataBase*) as the result.
constexpr int32_t MEAS_MAIL_EXAM_DATA_STORE = 26520;
// To the measurement manager: the state of a menu item (parameter the
// item), answered with the item's flag.
constexpr int32_t MEAS_MAIL_PARAM_QUERY = 26436;
// To the patient application with data the measurement side hands on.
constexpr int32_t MEAS_MAIL_EXAM_NOTICE = 23059;
class HDataBase;
class HMeasPatientInfoAccessor {
 public:
  virtual ~HMeasPatientInfoAccessor() = default;
  virtual int32_t GetPatientSpecies() { return GetMeasPatientSpecies(); }
  // The current exam's measurement data store; null without an exam.
  virtual HDataBase* GetMeasDataStore() { return nullptr; }
  // "Male_Vet", "Female_Vet", "Male_Vet_neutered", "Female_Vet_neutered",
  // "Unknown" for the codes 0 to 4, translated; empty for any other code.
  virtual std::string GetSexText(int32_t code);
  std::string SexCodeToText(int32_t code) { return GetSexText(code); }
  // The patient application's question and notice about the exam's data.
  bool QueryPatient(void* data) { return CheckExamData(data); }
  virtual void NotifyPatient(void* data) { (void)data; }
  // The same notices by the mails they send.
  void NotifyExam23059(void* data) { NotifyPatient(data); }
  void NotifyExam26523(const std::vector<int32_t>& itemIds) { NotifyItemsChanged(itemIds); }
  // "Fetus A" to "Fetus O" and "A" to "O" for the fetuses 1 to 15; empty
  // for any other number.
  virtual std::string GetFetusName(int32_t fetus);
  virtual std::string GetFetusLetter(int32_t fetus);
  virtual void NotifyItemsChanged(const std::vector<int32_t>& itemIds);
  // The patient application's check of the exam's data (true: it passed).
  virtual bool CheckExamData(void* data) {
    (void)data;
    return false;
  }
};
// A RAP item's value is stored as the RAP kind.
void AdjustValueKindForRAP(int32_t itemId, int32_t& valueKind);
class HMeasPatientInterface {
 public:
  virtual ~HMeasPatientInterface() = default;
  // Yes: the GA calculator dates with the GA tables rather than the growth
  // tables.
  virtual bool IsExamDateMissing() = 0;
};
class HObject;

// Builds the measurement screen's result widgets and its value dialogs, so
// that a model's own kinds can stand in for them; null for none (the base
// makes nothing). The caller owns what is made.
class HMeasFactoryImp {
 public:
  virtual ~HMeasFactoryImp() = default;
  virtual HObject* CreateResultView(HObject* /*parent*/, int32_t /*id*/, int32_t /*x*/, int32_t /*y*/) {
    return nullptr;
  }
  virtual HObject* CreateResultWindow(HObject* /*parent*/, int32_t /*id*/, int32_t /*x*/, int32_t /*y*/) {
    return nullptr;
  }
  virtual HObject* CreateGraphResultWindow(HObject* /*parent*/, int32_t /*id*/, int32_t /*x*/, int32_t /*y*/) {
    return nullptr;
  }
  virtual HObject* CreateResultGroupPanel(HObject* /*parent*/, int32_t /*groupId*/, int32_t /*definitionId*/) {
    return nullptr;
  }
  virtual HObject* CreateResultRow(HObject* /*parent*/, int32_t /*id*/, int32_t /*x*/, int32_t /*y*/,
                                   const char* /*name*/) {
    return nullptr;
  }
  // The dialog that names a new custom item (item: the caller's record).
  virtual HObject* CreateCustomNewItemDialog(HObject* /*parent*/, int32_t /*id*/, int32_t /*x*/, int32_t /*y*/,
                                             int32_t /*width*/, int32_t /*height*/, void* /*item*/) {
    return nullptr;
  }
  // The dialogs of a typed heart rate and of the right-atrial pressure
  // (opening on initial, -1 for none), where the caller places them.
  virtual HObject* CreateHRInputDialog(HObject* /*parent*/, int32_t /*id*/, int32_t /*x*/, int32_t /*y*/,
                                       int32_t /*width*/, int32_t /*height*/) {
    return nullptr;
  }
  virtual HObject* CreateRAPInputDialog(HObject* /*parent*/, int32_t /*id*/, int32_t /*x*/, int32_t /*y*/,
                                        int32_t /*width*/, int32_t /*height*/, int32_t /*initial*/) {
    return nullptr;
  }
  // A typed systolic pressure: its current value and the operation's name.
  virtual HObject* CreateSPInputDialog(HObject* /*parent*/, int32_t /*id*/, int32_t /*x*/, int32_t /*y*/,
                                       int32_t /*width*/, int32_t /*height*/, const char* /*value*/,
                                       const char* /*name*/) {
    return nullptr;
  }
  // Whether the result window's IMT rows take the extra height of the IMT
  // panel.
  virtual bool HasIMTResultPanel() const { return false; }
};

// The one installed factory. Each operation asks it and answers what it
// made; with none installed, nothing.
class HMeasFactoryHolder : public HInterfaceHolder<HMeasFactoryImp> {
 public:
  using Maker = HMeasFactoryImp* (*)();
  // What the measurement manager installs when no model installed its own
  // (the result widgets' plain kinds register it).
  static void SetDefaultMaker(Maker maker);
  void InstallDefaultIfEmpty();

  HObject* CreateResultView(HObject* parent, int32_t id, int32_t x, int32_t y) const {
    return Get() ? Get()->CreateResultView(parent, id, x, y) : nullptr;
  }
  HObject* CreateResultWindow(HObject* parent, int32_t id, int32_t x, int32_t y) const {
    return Get() ? Get()->CreateResultWindow(parent, id, x, y) : nullptr;
  }
  HObject* CreateGraphResultWindow(HObject* parent, int32_t id, int32_t x, int32_t y) const {
    return Get() ? Get()->CreateGraphResultWindow(parent, id, x, y) : nullptr;
  }
  HObject* CreateResultGroupPanel(HObject* parent, int32_t groupId, int32_t definitionId) const {
    return Get() ? Get()->CreateResultGroupPanel(parent, groupId, definitionId) : nullptr;
  }
  HObject* CreateResultRow(HObject* parent, int32_t id, int32_t x, int32_t y, const char* name) const {
    return Get() ? Get()->CreateResultRow(parent, id, x, y, name) : nullptr;
  }
  HObject* CreateCustomNewItemDialog(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                                     int32_t height, void* item) const {
    return Get() ? Get()->CreateCustomNewItemDialog(parent, id, x, y, width, height, item) : nullptr;
  }
  HObject* CreateHRInputDialog(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                               int32_t height) const {
    return Get() ? Get()->CreateHRInputDialog(parent, id, x, y, width, height) : nullptr;
  }
  HObject* CreateRAPInputDialog(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                                int32_t initial) const {
    return Get() ? Get()->CreateRAPInputDialog(parent, id, x, y, width, height, initial) : nullptr;
  }
  HObject* CreateSPInputDialog(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                               const char* value, const char* name) const {
    return Get() ? Get()->CreateSPInputDialog(parent, id, x, y, width, height, value, name) : nullptr;
  }
  bool HasIMTResultPanel() const { return Get() && Get()->HasIMTResultPanel(); }
};

// What a factory made, when it is of the kind asked for; anything else is
// not the caller's to keep and is deleted.
template <typename T, typename Made = HObject>
T* KeepMade(Made* made) {
  if (!made) return nullptr;
  if (T* wanted = dynamic_cast<T*>(made)) return wanted;
  delete made;
  return nullptr;
}

struct MeasOptionRecord;
struct HPWAutoTraceParameterData;
struct ObFormulaSlot;
struct HCustomObTable;
struct HObTablePartRemoval;
struct HCustomObFormulaInfo;
struct HResultWindowPos;
// The custom studies travel as an item tree the store copies into or from.
class HReportItemManager;

// The one way the measurement side reads and writes its presets. The
// operations below the application's own each send one mail to the store
// that holds the data; without that store they answer 0 or false.
class HMeasPresetInfoAccessor {
 public:
  virtual ~HMeasPresetInfoAccessor() = default;
  virtual void GetExamReportTemplateId(int32_t examModeId, std::string& id) = 0;
  // New, caller-owned copies.
  virtual HReportTemplate* GetReportTemplate(const std::string& id) = 0;
  virtual void GetReportTemplates(HReportTemplateList& list) = 0;
  // The store keeps its own copies; false when it refuses the list.
  virtual bool SaveReportTemplates(const HReportTemplateList& list) = 0;
  // The ids of the exam modes the measurement packages are offered to.
  virtual void GetExamModeIds(std::vector<int32_t>& ids) { ids.clear(); }
  // The same list as the report template map asks for it.
  void ListExamModeIds(std::vector<int32_t>& ids) { GetExamModeIds(ids); }
  // An exam mode's stored PW trace parameter record, kept by (1 when it was
  // stored) or copied out of (1 when filled) that exam mode's store; 0 when
  // no exam-mode manager answers.
  static int32_t SetPWParameters(int32_t examMode, HPWAutoTraceParameterData* record);
  static int32_t GetPWParameters(int32_t examMode, HPWAutoTraceParameterData* record);
  // Every exam mode's measurement preset stores write their files, or read
  // them again (the application's stores; nothing without them).
  virtual void SaveMeasPresets() {}
  virtual void ReloadMeasPresets() {}
  // What the application's stores answer; without them 0, nothing or an
  // empty text.
  // An exam-mode preset block of a kind, written into or read from the
  // current exam mode's stores; above 0 when it went.
  virtual int32_t PutExamModePresetData(int32_t /*kind*/, void* /*block*/) { return 0; }
  virtual int32_t GetExamModePresetData(int32_t /*kind*/, void* /*block*/) { return 0; }
  // The report template an exam mode is mapped to.
  virtual void SetExamReportTemplateName(int32_t /*examModeId*/, const std::string& /*name*/) {}
  // The application an exam mode belongs to; -1 for an unknown mode.
  virtual int32_t QueryExamModeConfig(int32_t /*examModeId*/) { return -1; }
  // The current probe (high 16 bits) and exam mode (low 16 bits).
  virtual int32_t QueryExamModeConfigValue() { return 0; }
  // The locale's date format, its hospital name and its language.
  virtual int32_t QueryLocaleValue() { return 0; }
  virtual const char* QueryLocaleText() { return ""; }
  virtual int32_t QueryLocaleCode() { return 0; }
  // 1 for inch and pound units.
  virtual int32_t QueryUnitSystem() { return 0; }
  // The general presets' screen-layout field is told of the value; the
  // store answers it as a query of the field and keeps what it holds.
  virtual void NotifyGeneralPreset(int32_t /*value*/) {}
  // The root preset manager learns that the measurement presets, or the
  // exam modes, changed and are to be saved.
  virtual void SetPresetChangedFlag() {}
  virtual void MarkPresetsChanged() {}

  // The report template store: a new, caller-owned copy of the template of
  // that name (an empty one of the name when none is stored), the same for
  // the current exam mode's, the store's own of the current exam mode (not
  // the caller's; null for none), every template with the IMT one handled
  // as the IMT report pages want it, and whether a name is stored.
  virtual HReportTemplate* FindReportTemplate(const std::string& name);
  virtual HReportTemplate* GetExamReportTemplate();
  virtual const HReportTemplate* FindExamReportTemplate();
  virtual void GetReportTemplatesWithImt(HReportTemplateList& list);
  virtual bool HasReportTemplate(const std::string& name);
  // The report's custom studies, filled into or stored from the caller's
  // data by the custom-study store.
  virtual void GetReportCustomStudies(HReportItemManager* data);
  virtual void SaveReportCustomStudies(HReportItemManager* data);

  // The measurement options by code.
  virtual int32_t GetMeasOption(int32_t code);
  virtual bool IsMeasOptionSet(int32_t code) { return GetMeasOption(code) != 0; }
  virtual bool IsMeasOption31Set();
  // The unit the user shows a family in (the family's base unit id); any
  // other id comes back as it is.
  virtual int32_t GetPreferredUnit(int32_t baseUnit);
  // The system language code, as the locale store answers it (13 is the
  // language written in GBK).
  virtual int32_t GetLanguage();
  // Whether the user chooses the unit of this family at all; the others
  // are shown in the unit each value carries.
  static bool HasUnitChoice(int32_t baseUnit);
  // An exam mode's preset server asked or told by mail (the exam mode's id
  // as the parameter); 0 or nothing without it.
  virtual intptr_t QueryExamMode26607(int32_t /*examMode*/, void* /*data*/) { return 0; }
  virtual intptr_t QueryExamMode26608(int32_t /*examMode*/, void* /*data*/) { return 0; }
  virtual void SendExamMode26494(int32_t /*examMode*/, void* /*data*/) {}
  virtual void SendExamMode26495(int32_t /*examMode*/, void* /*data*/) {}
  // The exam-mode configuration library's table: id and name of each entry.
  virtual void GetConfigLibList(std::vector<std::pair<int32_t, std::string>>& list) { list.clear(); }
  void GetConfigLibMap(std::map<int32_t, std::string>& map);
  // The result window's rectangle from the layout for the screen size the
  // general presets name; as it was when the size has no layout.
  virtual void GetResultWindowRect(int32_t& /*left*/, int32_t& /*top*/, int32_t& /*right*/, int32_t& /*bottom*/) {}
  // The same questions by the mails they send.
  void SaveExamModePresets() { SaveMeasPresets(); }
  void SendExamMode26464() { ReloadMeasPresets(); }
  int32_t QueryConfigLib(int32_t examModeId) { return QueryExamModeConfig(examModeId); }
  int32_t QueryConfigLib24071() { return QueryExamModeConfigValue(); }
  int32_t QueryLocale51() { return QueryLocaleValue(); }
  const char* QueryLocale23610() { return QueryLocaleText(); }
  int32_t QueryLocale24065() { return QueryLocaleCode(); }
  int32_t QueryGeneral23567() { return QueryUnitSystem(); }
  void SendPresetManager26561() { SetPresetChangedFlag(); }
  void SendPresetManager26531() { MarkPresetsChanged(); }
  // The exam patient's species and its gestation length in days; the pair
  // stays as it is while the species is not known.
  virtual void GetSpeciesGestation(std::pair<int32_t, int32_t>& pair);
  // The whole option record: copied out of the store, or taken in by it
  // (which announces the change).
  void GetMeasOption(MeasOptionRecord* out);
  void SetMeasOption(const MeasOptionRecord* in);
  // The OB formula selections: lists of at most 100 entries.
  virtual int32_t GetObGAFormulaList(ObFormulaSlot* out);
  virtual int32_t GetObFGFormulaList(ObFormulaSlot* out);
  virtual int32_t GetObFWFormulaList(ObFormulaSlot* out);
  virtual void SetObGAFormulaList(const ObFormulaSlot* in);
  virtual void SetObFGFormulaList(const ObFormulaSlot* in);
  virtual void SetObFWFormulaList(const ObFormulaSlot* in);
  virtual void GetFetalWeightUnitState(int32_t (*out)[2]);
  virtual int32_t GetFetalWeightUnit();
  virtual void SetFetalWeightUnit(int32_t unit);
  virtual int16_t GetObGAAuthor(int32_t itemId);
  virtual int16_t GetObFGAuthor(int32_t itemId);
  virtual int16_t GetObFWAuthor(int32_t itemId);
  virtual bool IsObFWItemEnabled(int32_t itemId);
  virtual bool IsObFGItemEnabled(int32_t itemId);
  virtual void SetObFGItemEnabled(int32_t itemId, bool on);
  // The user's OB tables; the store tells the GA calculator.
  virtual void AddCustomObTable(const HCustomObTable* table);
  virtual void UpdateCustomObTable(const HCustomObTable* table);
  virtual void DeleteCustomObTable(const HObTablePartRemoval* key);
  // The store's own lists of user tables and formulas; null without it.
  virtual const std::vector<HCustomObTable>* GetCustomObTables();
  virtual const std::vector<HCustomObFormulaInfo>* GetObTableRecords();
  // The store keeps copies of these formulas in place of its own and has
  // the GA calculator read them again.
  virtual void SetObTableRecords(const std::vector<HCustomObFormulaInfo>* in);
  // The result window's stored places, in place of the list's; a new list
  // is stored and saved.
  virtual void GetResultWindowPositions(std::vector<HResultWindowPos>* out);
  virtual void SaveResultWindowPositions(const std::vector<HResultWindowPos>* in);

 protected:
  static intptr_t Send(int32_t object, int32_t mail, uint16_t param, intptr_t data);
};

// The maintenance server's model configuration flag: whether operations the
// definition pool marks as model-dependent are offered.
bool ModelConfigFlag();

HInterfaceHolder<HMeasImgInterface>& GetMeasImgInterfaceHolder();
// At shut-down: the installed image interface is deleted and the holder is
// empty again.
void DestroyMeasImgInterfaceHolder();
// A stored flag read through a reader that accepts every value.
inline bool AlwaysTrue(int32_t) { return true; }
HInterfaceHolder<HShapeDrawerInterface>& GetShapeDrawerInterfaceHolder();
HInterfaceHolder<HMeasPatientInfoAccessor>& GetMeasDataSourceHolder();
HInterfaceHolder<HMeasPatientInterface>& GetMeasPatientInterfaceHolder();
class HMeasKeyedDef;
// Whether the definition belongs with the exam's patient: a composite
// operation always does; another definition does not when its package is a
// species' obstetric package other than the patient's. Without an accessor,
// or with a patient of unknown species, every definition does.
bool IsDefinitionForPatientSpecies(const HMeasKeyedDef& def);
// The exam's patient's species as the definitions are sorted by it; -1
// without an accessor.
int32_t SpeciesOfMeasDefinitions();
// Puts the installed patient interface behind the GA calculator's question
// (yes while none is installed).
void AskGACalculatorThroughPatientInterface();
HInterfaceHolder<HMeasPresetInfoAccessor>& GetMeasPresetInfoAccessorHolder();
HMeasFactoryHolder& GetMeasFactoryHolder();
HInterfaceHolder<HMeasSerialOutput>& GetMeasSerialOutputHolder();

// The report template an exam mode uses: the accessor's answer, else the
// exam mode's shipped template, else the id of the first template of all.
std::string ExamReportTemplateId(int32_t examModeId);
// The same into text for an exam mode (-1 the current one); text stays as it
// was when no template is stored at all.
void GetExamReportTemplateName(std::string& text, int32_t examModeId);
