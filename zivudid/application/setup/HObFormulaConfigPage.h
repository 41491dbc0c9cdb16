#pragma once
// "Meas#02" of the System Preset pane: the OB formula configuration page
// (object 2128). Its unit boxes choose the measurement units; its three OB
// pages (gestational age, growth, fetal weight) edit the OB items' default
// authors and the user's tables and formulas. The OB pages hand their edits
// to this page, which keeps them until "Apply" stores them: the user tables
// and formulas in the OB table store, the defaults and the weight unit in
// the OB formula store. The units and display choices are measurement
// options: the measurement page beneath keeps them, with "Load Factory".
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/application/preset/application/meas/HAddOBTableDlg.h"
#include "zivudid/application/setup/HMeasPresetPage.h"
#include "zivudid/component/measure/presets/obtable/HObEditorData.h"

class HComboBox;
class HOBInfoPresetPage;
class HPageCtrl;

class HObFormulaConfigPage : public HMeasPresetPage {
 public:
  enum Control : int32_t {
    kObPages = 32853,
    kUnitGroup = 32860,
    kDistanceBox = 32866,
    kAreaBox = 32867,
    kVolumeBox = 32868,
    kTimeBox = 32869,
    kSlopeBox = 32870,
  };
  HObFormulaConfigPage();
  ~HObFormulaConfigPage() override;
  const char* GetClassName() const override { return "HObFormulaConfigPage"; }
  void OnMail(HMessage& record) override;
  void OnPageShow() override;
  void OnPageHide() override;
  void OnChildMail(HChildMessage& record) override;
  // Staged OB edits, an OB page's edit since the last question, or
  // measurement options other than the store's.
  bool IsPageModified() override;
  // The current OB page's edits, then everything staged, to the stores.
  bool ApplyPage() override;

  HPageCtrl* GetObPages() const { return m_obPages; }
  // The OB page of a category (0 growth, 1 GA, 2 fetal weight) while the
  // page is built.
  HOBInfoPresetPage* GetInfoPage(int32_t category) const;
  HComboBox* GetUnitBox(int32_t id) const;
  // The path a table's "Export" writes for an author name.
  static std::string ExportPath(const char* name) { return HAddOBTableDlg::ExportPath(name); }
  // The unit ids a unit box offers, in its order.
  static const std::vector<int32_t>& UnitChoices(int32_t boxId);

 private:
  // A kind's staged state.
  struct Stage {
    bool hasBlock = false;
    HObItemAuthorBlock block;
    bool hasTables = false;
    std::vector<HCustomObTable*> tables;  // in the custom OB table list
    std::vector<HCustomObFormulaInfo> formulas;
    std::vector<int32_t> deletedIds;
  };
  Stage* StageOf(int32_t kind);
  // The mails of an OB page, handed to it while it is built.
  bool ForwardToInfoPage(HMessage& record);
  bool AnswerDisplayMail(HMessage& record);
  int32_t* UnitField(int32_t boxId);
  // Every user formula to the OB table store, when one changed.
  void SaveFormulas();
  void SaveAuthorBlocks();

  Stage m_stages[3];
  bool m_modified = false;
  bool m_formulasChanged = false;
  // The weight unit of the OB formula store, as the fetal weight page chose.
  int32_t m_fwUnit = -1, m_savedFwUnit = -1;
  HPageCtrl* m_obPages = nullptr;
  HOBInfoPresetPage* m_infoPages[3] = {};
};
