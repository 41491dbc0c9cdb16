#pragma once
// A page of the image preset panel: it edits one imaging mode's part of the
// panel's working image preset record through combo boxes bound to imaging
// parameters (each filled from the parameter's list of values), check boxes
// and radio groups. A page's widgets live only while it is the current page;
// its value lists survive, and leaving the page writes its widgets back.
#include <cstdint>
#include <memory>
#include <vector>

#include "zivudid/application/preset/imgpreset/HPresetConverters.h"
#include "zivudid/component/imaging/presets/HImgPresetRecord.h"
#include "zivudid/framework/widgets/HPageCtrl.h"

class HComboBox;
class HGroupBox;
class HLabel;
class HCtrlAbstractFactory;

// Mails of a page to the panel (object 843).
enum HImgPresetDlgMail : int32_t {
  IMG_DLG_MAIL_RECORD = 1064,
  IMG_DLG_MAIL_SHOW_PROBE = 1068,
  IMG_DLG_MAIL_EXAM_TEXT = 1069,
  IMG_DLG_MAIL_PROBE_TEXT = 1070,
  IMG_DLG_MAIL_FILL_PROBES = 1072,
};
// Notifications by which a page asks whether its probe is of a probe type.
enum HImgPresetProbeSet : int32_t {
  IMG_PROBE_SET_TYPE1 = 2546,
  IMG_PROBE_SET_TYPE0 = 2547,
  IMG_PROBE_SET_TYPE2 = 2548,
};
constexpr int32_t kImgPresetDlgId = 843;
// Every page's probe combo carries this object id, so the panel tells it apart.
constexpr int32_t kPresetProbeComboId = 0x40D1;

// A combo box bound to an imaging parameter's list of values.
struct ParamBoxInfo {
  HComboBox* combo = nullptr;
  std::vector<int32_t> itemValues;
  bool isFloat = false;
  std::vector<int32_t> values;
  std::vector<float> floatValues;  // when isFloat
  std::vector<int32_t> intValues;  // when not
  // The entry shown for a stored value the list does not hold (-1: the
  // stored value is listed); a box left there keeps the stored value.
  int16_t standIn = -1;
};

// One bound box of a page, as its table gives it.
struct HPresetBoxSpec {
  int32_t box;
  int32_t comboId;
  int32_t group;  // 0 the page, 1 the common group, 2 the probe group
  int32_t x, y;
  int32_t labelId;
  const char* label;
  int32_t labelX;
  int32_t owner, param;  // the imaging parameter's object and mail ids
  const char* unit;
  bool unitFirst;
  const HParamToStr* (*converter)();
  int32_t word;
  bool wide;  // a 32-bit field
};

// Where a page keeps its two groups and its probe selector.
struct HPresetPageLayout {
  int32_t commonX, commonY, commonWidth, commonHeight;
  int32_t probeX, probeY, probeWidth, probeHeight;
  int32_t probeLabelX, probeLabelY, probeComboX, probeComboY;
  // The tissue pages set their boxes closer: 23 high, labels level with them.
  int32_t comboHeight = 40;
  int32_t comboWidth = 110;
};

// A parameter's list of values (op 82) into a box; empty when the parameter
// does not answer. Lists are bounded by what a combo can hold.
void QueryParamValues(int32_t owner, int32_t param, ParamBoxInfo& info);
// A list of the range manager into a box (codes, and floats or integers).
struct HPresetValueList;
void TakeRangeList(const HPresetValueList& list, ParamBoxInfo& info);
// The box's combo refilled with a text per value: floats by the shared
// float converter, integers by the converter given (decimal without one),
// each joined with its unit.
void FillBoxTexts(ParamBoxInfo& box, const char* unit, bool unitFirst, const HParamToStr* converter,
                  const HFloatToStr& floats = gPresetFloatToStr);
// Selects the first entry whose value is the one given, else the first
// entry; false when no entry holds it.
bool SelectBoxValue(ParamBoxInfo& box, int32_t value);
// The value of the selected entry; false without a valid selection.
bool BoxValue(const ParamBoxInfo& box, int32_t& value);

class HPresetPageBase;

// The panel as its pages reach it. A page shows a record's values through
// its lists, and a value that no list holds shows (and is kept) as the
// list's first: what a page shows of an unchanged record is that record.
class HImgPresetPageHost {
 public:
  virtual ~HImgPresetPageHost() = default;
  // The working record equals the one last loaded or applied.
  virtual bool IsClean() const = 0;
  // Takes what the page shows as the loaded record.
  virtual void TakeShownValues(HPresetPageBase* page) = 0;
};

class HPresetPageBase : public HAbstractPage {
 public:
  explicit HPresetPageBase(int32_t id);
  const char* GetClassName() const override { return "HPresetPageBase"; }
  void CreateContent() override;
  void ReleaseContent() override;

  virtual void SuppressStore() { m_storeSuppressed = true; }
  virtual int32_t GetItemCount() const = 0;
  virtual int32_t GetModeCode() const = 0;
  // part 0 all, 1 the probe part only, 2 the common part only.
  virtual void LoadFromPreset(int32_t part);
  virtual void RefreshValueLists();
  virtual void BuildControls();
  virtual void FillValueTexts();
  virtual void CommitToPreset();
  virtual void RefreshProbeLists(int16_t probe) {}

  void RefreshGroupTitles();
  void BindParamBox(int32_t index, HComboBox* combo);
  void FillParamBox(int32_t index, const char* unit, bool unitFirst, const HParamToStr* converter);
  void SelectParamValue(int32_t index, int32_t value);
  bool GetParamBoxValue(int32_t index, int32_t& value) const;
  // Asks a parameter for its list of values (empty when it does not answer).
  void QueryValueList(int32_t owner, int32_t param, ParamBoxInfo& info);
  ParamBoxInfo* Box(int32_t index) const;
  ImgPresetRecord* GetPreset() const { return m_preset; }
  HComboBox* GetProbeCombo() const { return m_probeCombo; }
  // Asks the panel whether the page's probe is in a probe set.
  bool InProbeSet(int32_t set);
  bool IsBuilt() const { return m_probeCombo != nullptr; }

 protected:
  // Builds the groups, the probe selector and every box of a table.
  void BuildFromTable(const HPresetBoxSpec* specs, int32_t count, const HPresetPageLayout& layout);
  void LoadTable(int32_t part);
  void StoreTable();
  HLabel* AddLabel(HGraphObject* parent, int32_t id, const char* text, int32_t x, int32_t y, int32_t w);
  HCtrlAbstractFactory* Factory() const;

  bool m_firstInit = true;
  bool m_storeSuppressed = false;
  HGroupBox* m_commonGroup = nullptr;
  HGroupBox* m_probeGroup = nullptr;
  HComboBox* m_probeCombo = nullptr;
  std::vector<std::unique_ptr<ParamBoxInfo>> m_paramBoxes;
  ImgPresetRecord* m_preset = nullptr;
  const HPresetBoxSpec* m_table = nullptr;
  int32_t m_tableCount = 0;
};

