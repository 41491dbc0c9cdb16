#pragma once
// The application pages of the patient registration dialog, one per exam
// application. Each page is made with its fixed object id; the dialog that
// inserts it sets its parent, its host (the record being edited and the
// dialog's settings) and whether it may be edited. A page builds its inputs
// each time it becomes the current page and loses them when it is left, so
// it touches its widgets only while it is current.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "zivudid/component/patient/HPatientCommonFields.h"
#include "zivudid/framework/widgets/HPageCtrl.h"

class HPatientRecord;
struct HPatientSeriesRecord;
class HWidget;

// Exam types of the patient record.
enum HExamType : int32_t {
  EXAM_TYPE_OB = 0,
  EXAM_TYPE_GYN = 1,
  EXAM_TYPE_CARD = 2,
  EXAM_TYPE_VAS = 3,
  EXAM_TYPE_ABD = 4,
  EXAM_TYPE_URO = 5,
  EXAM_TYPE_SMP = 6,
  EXAM_TYPE_PED = 7,
  EXAM_TYPE_NONE = 8,
};

// How the obstetric reference date was given (TAG_EDDInputType).
enum HObDatingKind : int32_t { OB_KIND_LMP = 0, OB_KIND_IVF, OB_KIND_PRV, OB_KIND_BBT, OB_KIND_EDD, OB_KIND_NONE };
// "LMP" .. "EDD"; "UNDEFINED TYPE" for any other code.
const char* ObDatingKindName(int32_t kind);

// Obstetric dating of an exam on day E from a reference date d of a kind
// (packed dates; g the earlier exam's age in days for PRV), with G the
// species' gestation length. False when nothing valid follows; else the
// gestational age at E in days and the second date: the EDD, or for kind
// EDD the LMP.
bool ObDating(int32_t kind, int32_t reference, int32_t inputGa, int32_t exam, int32_t gestationDays,
              int32_t& gaDays, int32_t& secondDate);
// Whether a reference date is accepted for the exam day (the OB date check).
bool ObDateAccepted(int32_t kind, int32_t reference, int32_t inputGa, int32_t exam, int32_t gestationDays);
// "8w3d"; empty for an age of 1000 weeks and more.
std::string GaText(int32_t gaDays);

// What a page takes from the dialog that shows it.
class HExamPageHost {
 public:
  virtual ~HExamPageHost() = default;
  virtual HPatientRecord& GetPageRecord() = 0;
  // 0 metric, 1 British.
  virtual int32_t GetUnitSystem() const = 0;
  virtual int32_t GetDefaultBsaFormula() const = 0;
  // 0 to 3, of the locale settings.
  virtual int32_t GetDateFormat() const = 0;
  // Layout B for the Chinese user interface.
  virtual bool IsLayoutB() const = 0;
  // The gestation length of the animal's species.
  virtual int32_t GetGestationDays() const = 0;
  // Takes the previous exam's obstetric dates over when that is pending.
  virtual void LoadPreviousObData() = 0;
  // The operator is then the logged-in user's.
  virtual bool IsLoginInForce() const { return false; }
  // The names the common fields offer and learn; none by default.
  virtual HPatientNameLists* GetNameLists() { return nullptr; }
};

// One control of a page: where layout A and B put it (B's -1 keeps A's
// value), its focus index (-1 none) and whether the page hides it.
enum HPageControlKind : uint8_t {
  PAGE_LABEL, PAGE_EDIT, PAGE_DATE, PAGE_COMBO, PAGE_METRIC_HEIGHT, PAGE_BRITISH_HEIGHT, PAGE_WEIGHT, PAGE_VALUE,
  PAGE_COMMON_FIELDS
};
struct HPageControl {
  HPageControlKind kind;
  int32_t id;
  const char* text;  // label text
  int16_t x, y, w, h;
  int16_t bx, by, bw;
  int16_t tab;
  bool hidden;
};

// The texts every page keeps, by the id of their edit.
enum HPageTextColumn : uint8_t { TEXT_STUDY_DESCRIPTION, TEXT_PRIMARY, TEXT_SECONDARY, TEXT_CPT4_CODE, TEXT_CPT4_TEXT };
struct HPageText {
  int32_t id;
  HPageTextColumn column;
};
// A whole-number edit of the series part; -1 is none.
struct HPageCount {
  int32_t id;
  int32_t HPatientSeriesRecord::*field;
  int32_t max;
};

class HExamInfoPageBase : public HAbstractPage {
 public:
  // The page hears its inputs' notices itself.
  explicit HExamInfoPageBase(int32_t id) : HAbstractPage(id) { CreateChildMailQueue(16); }
  const char* GetClassName() const override { return "HExamInfoPageBase"; }
  // Builds the page's controls, sets their limits and hides what the page
  // does not show; loads no value.
  void CreateContent() override;
  void ReleaseContent() override {
    m_widgets.clear();
    m_common = nullptr;
  }
  // Record to inputs (then ApplyEditable), and inputs back to the record.
  virtual void Load();
  virtual void Save();
  // What the page derives from the record; nothing by default.
  virtual void Recompute() {}
  // Whether the inputs may be taken on OK; the first refused input takes
  // the focus and its reason is shown.
  virtual bool Validate();
  virtual int32_t GetExamType() const = 0;
  // Enables or disables every input by the editable flag.
  virtual void ApplyEditable();
  // Showing a parent shows every child: hides again what the page keeps
  // hidden.
  virtual void ApplyVisibility();
  // The page control's switch: the page left keeps its inputs in the
  // record, the page shown loads them.
  void OnPageShown() override;
  void OnPageLeaving() override { Save(); }

  void SetHost(HExamPageHost* host) { m_host = host; }
  HExamPageHost* GetHost() const { return m_host; }
  void SetEditable(bool on) { m_editable = on ? 1 : 0; }
  bool IsEditable() const { return m_editable != 0; }
  // The page's control of an id while it is current; null otherwise.
  HWidget* GetControl(int32_t id) const;
  template <class T>
  T* Control(int32_t id) const {
    return dynamic_cast<T*>(GetControl(id));
  }
  // The common fields while the page is current.
  HPatientInfoCommonFieldPanel* GetCommonFields() const { return m_common; }

 protected:
  // Whether the common fields show the comment alone (else the page hides
  // them all).
  virtual bool InitsCommonFields() const { return false; }
  virtual std::vector<HPageControl> Controls() const = 0;
  virtual std::vector<HPageText> Texts() const = 0;
  virtual std::vector<HPageCount> Counts() const { return {}; }
  // After the build: fixed rows, date fields, read-only inputs.
  virtual void Configure() {}
  virtual void LoadPage() {}
  virtual void SavePage() {}
  HPatientRecord& Record() const;
  // Shows or hides a control so that showing the page keeps it so.
  static void SetShown(HWidget* widget, bool on);
  // Shows the reason of a refused input and gives it the focus.
  bool Refuse(HWidget* control, const char* reason) const;
  bool CountsValid() const;
  // Leaving a count edit with a value out of range selects its text.
  void CheckLeftCount(int32_t id) const;

 private:
  HExamPageHost* m_host = nullptr;  // not owned
  int32_t m_editable = 0;
  std::vector<std::pair<int32_t, HWidget*>> m_widgets;  // children, while current
  HPatientInfoCommonFieldPanel* m_common = nullptr;      // a child, while current
};

// One application's page: its object id and its exam type.
template <int32_t kId, int32_t kType>
class HExamInfoPageOf : public HExamInfoPageBase {
 public:
  static constexpr int32_t kPageId = kId;
  HExamInfoPageOf() : HExamInfoPageBase(kId) {}
  int32_t GetExamType() const override { return kType; }
};

// The pages with a height and a weight: the metric or British height input
// by the unit system, and the body surface area from both.
class HHeightControl;

class HExamInfoPageBody : public HExamInfoPageBase {
 public:
  struct Ids {
    int32_t metric, british, weight, bsa;
  };
  HExamInfoPageBody(int32_t id, Ids ids) : HExamInfoPageBase(id), m_ids(ids) {}
  void Recompute() override;
  void OnChildMail(HChildMessage& record) override;
  void ApplyVisibility() override;
  void ReleaseContent() override {
    HExamInfoPageBase::ReleaseContent();
    m_height = nullptr;
  }
  HHeightControl* GetHeightControl() const { return m_height; }
  // The area shown by the BSA value panel, -1 for none.
  float GetShownBsa() const { return m_bsa; }

 protected:
  void LoadPage() override;
  void SavePage() override;
  bool BodyValid() const;
  // Whether the page shows the area it computes (CARD).
  virtual bool ShowsBsa() const { return false; }

 private:
  void ShowBsa(float height, int32_t heightUnit, float weight, int32_t weightUnit, int32_t formula);
  Ids m_ids;
  HHeightControl* m_height = nullptr;  // the chosen height control, while current
  float m_bsa = -1;
};

class HExamInfoPageABD : public HExamInfoPageBody {
 public:
  static constexpr int32_t kPageId = 32991;
  static constexpr int32_t kMetricId = 33008, kBritishId = 33009, kWeightId = 32999, kBsaId = 32998;
  HExamInfoPageABD() : HExamInfoPageBody(kPageId, {kMetricId, kBritishId, kWeightId, kBsaId}) {}
  const char* GetClassName() const override { return "HExamInfoPageABD"; }
  int32_t GetExamType() const override { return EXAM_TYPE_ABD; }
  bool Validate() override;

 protected:
  std::vector<HPageControl> Controls() const override;
  std::vector<HPageText> Texts() const override;
};

class HExamInfoPageCARD : public HExamInfoPageBody {
 public:
  static constexpr int32_t kPageId = 33065;
  static constexpr int32_t kMetricId = 33081, kBritishId = 33083, kWeightId = 33079, kBsaId = 33076, kHrId = 33070,
                           kRaId = 33078, kBpHighId = 33073, kBpLowId = 33074;
  HExamInfoPageCARD() : HExamInfoPageBody(kPageId, {kMetricId, kBritishId, kWeightId, kBsaId}) {}
  const char* GetClassName() const override { return "HExamInfoPageCARD"; }
  int32_t GetExamType() const override { return EXAM_TYPE_CARD; }
  bool Validate() override;
  void OnChildMail(HChildMessage& record) override;

 protected:
  std::vector<HPageControl> Controls() const override;
  std::vector<HPageText> Texts() const override;
  std::vector<HPageCount> Counts() const override;
  void Configure() override;
  void LoadPage() override;
  void SavePage() override;
  bool ShowsBsa() const override { return true; }
  bool InitsCommonFields() const override { return true; }

 public:
  void ApplyEditable() override;
};

class HExamInfoPageGYN : public HExamInfoPageOf<33043, EXAM_TYPE_GYN> {
 public:
  static constexpr int32_t kDateId = 33046;
  const char* GetClassName() const override { return "HExamInfoPageGYN"; }
  void Recompute() override;
  bool Validate() override;
  void OnChildMail(HChildMessage& record) override;

 protected:
  std::vector<HPageControl> Controls() const override;
  std::vector<HPageText> Texts() const override;
  std::vector<HPageCount> Counts() const override;
  void Configure() override;
  void LoadPage() override;
  void SavePage() override;

 private:
  bool DateValid() const;
};

class HExamInfoPageOB : public HExamInfoPageOf<33010, EXAM_TYPE_OB> {
 public:
  static constexpr int32_t kMethodId = 33027, kDateId = 33029, kWeeksId = 33015, kDaysId = 33014,
                           kGaResultId = 33032, kSecondResultId = 33013, kGaLabelId = 33016, kSecondLabelId = 33017,
                           kGestationsId = 33025;
  const char* GetClassName() const override { return "HExamInfoPageOB"; }
  void Recompute() override;
  bool Validate() override;
  void OnChildMail(HChildMessage& record) override;
  void ApplyVisibility() override;
  void ApplyEditable() override;

 protected:
  std::vector<HPageControl> Controls() const override;
  std::vector<HPageText> Texts() const override;
  std::vector<HPageCount> Counts() const override;
  void Configure() override;
  void LoadPage() override;
  void SavePage() override;

 private:
  void ShowGaInput(bool on);
  bool m_gaInputShown = false;
  // The earlier exam's age from the weeks and days edits (empty edits 0).
  int32_t InputGa() const;
  int32_t SelectedKind() const;
  // Both results and their labels from the reference date; empty results
  // when nothing valid follows.
  void FillResults(int32_t kind, int32_t reference, int32_t inputGa);
  void SetLabels(const char* ga, const char* second, int32_t kind, bool blank);
  void ClearResults();
  bool DateValid() const;
  int32_t ExamDate() const;
};

// The pages of texts only, and the two with values of their own.
class HExamInfoPageSMP : public HExamInfoPageOf<33132, EXAM_TYPE_SMP> {
 public:
  const char* GetClassName() const override { return "HExamInfoPageSMP"; }

 protected:
  std::vector<HPageControl> Controls() const override;
  std::vector<HPageText> Texts() const override;
};
class HExamInfoPagePED : public HExamInfoPageOf<33144, EXAM_TYPE_PED> {
 public:
  const char* GetClassName() const override { return "HExamInfoPagePED"; }

 protected:
  bool InitsCommonFields() const override { return true; }
  std::vector<HPageControl> Controls() const override;
  std::vector<HPageText> Texts() const override;
};
class HExamInfoPageVAS : public HExamInfoPageOf<33093, EXAM_TYPE_VAS> {
 public:
  const char* GetClassName() const override { return "HExamInfoPageVAS"; }
  bool Validate() override;
  void OnChildMail(HChildMessage& record) override;

 protected:
  bool InitsCommonFields() const override { return true; }
  std::vector<HPageControl> Controls() const override;
  std::vector<HPageText> Texts() const override;
  std::vector<HPageCount> Counts() const override;
};
class HExamInfoPageURO : public HExamInfoPageOf<33115, EXAM_TYPE_URO> {
 public:
  static constexpr int32_t kPsaId = 33118, kCoefficientId = 33120;
  const char* GetClassName() const override { return "HExamInfoPageURO"; }
  bool Validate() override;

 protected:
  bool InitsCommonFields() const override { return true; }
  std::vector<HPageControl> Controls() const override;
  std::vector<HPageText> Texts() const override;
  void Configure() override;
  void LoadPage() override;
  void SavePage() override;
};
