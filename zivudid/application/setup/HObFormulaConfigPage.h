#pragma once
// "Meas#02" of the System Preset pane: the OB formula configuration page. It
// stages the OB pages' edits (object 2128) until "Apply", and holds the
// least form of the user table editor, GA or growth (FG) by its first
// chooser: 320 rows (GA: measured value, SD(-), GA, SD(+) in days; FG: GA,
// lower, mean and upper value), the units of the value and GA columns, the
// SD type, the author name, "OK" (the table's checks, then staged) and
// "Export".
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/application/setup/HSystemPresetDlg.h"
#include "zivudid/component/measure/presets/HMeasOptionPresetSvr.h"
#include "zivudid/component/measure/presets/obtable/HObEditorData.h"
#include "zivudid/component/measure/presets/obtable/HObTableUnits.h"
#include "zivudid/component/measure/presets/obtable/HObTableVerifiers.h"

class HComboBox;
class HEditText;
class HListView;
class HGAUnitTransformer;
class HMeasValueUnitTransformer;
class HWeekDayCharFilter;
class HOBTableDotLimitStrategy;
class HButton;

enum HObConfigPageIds : int32_t {
  OB_PAGE_LIST_ID = 0x8200,
  OB_PAGE_NAME_ID,
  OB_PAGE_VALUE_UNIT_ID,
  OB_PAGE_GA_UNIT_ID,
  OB_PAGE_SD_TYPE_ID,
  OB_PAGE_OK_ID,
  OB_PAGE_EXPORT_ID,
  OB_PAGE_KIND_ID,
  OB_PAGE_ADD_ID,
};
// Where "Export" writes a table: the folder, then the author name.
constexpr const char* kObExportFolder = "D:\\OBTable\\";

class HObFormulaConfigPage : public HSystemPresetPage {
 public:
  HObFormulaConfigPage();
  ~HObFormulaConfigPage() override;
  const char* GetClassName() const override { return "HObFormulaConfigPage"; }
  void OnMail(HMessage& record) override;
  void CreateContent() override;
  void ReleaseContent() override;
  void OnChildMail(HChildMessage& record) override;
  // The tables staged, or measurement options other than the store's.
  bool IsPageModified() override;
  // Hands the staged user tables to the OB table store, and the options
  // to the measurement option store.
  bool ApplyPage() override;
  // "Load Factory": the measurement options the store's factory holds,
  // after the question; stored with Apply.
  void LoadFactory() override;
  const HMeasOptionRecord& GetOptions() const { return m_options; }

  // What "OK" and "Export" do; false when a check refused the table.
  bool AcceptTable();
  bool ExportTable();
  HListView* GetList() const { return m_list; }
  HEditText* GetNameField() const { return m_name; }
  HComboBox* GetValueUnitBox() const { return m_valueUnit; }
  HComboBox* GetGaUnitBox() const { return m_gaUnit; }
  HComboBox* GetSdTypeBox() const { return m_sdType; }
  HComboBox* GetKindBox() const { return m_kindBox; }
  // 1 GA, 0 growth.
  int32_t GetEditorKind() const;
  HButton* GetOkButton() const { return m_ok; }
  HButton* GetAddButton() const { return m_add; }
  // "Add": the creation dialog for the chosen kind's first OB item.
  void AddAuthor();
  // The formula editor of the kind on a record the data holds; on OK the
  // record is staged, on Cancel a new one is dropped.
  bool EditFormula(HCustomObFormulaInfo* record, bool growth);
  // A table the creation dialog made goes into the editor.
  void EditTable(HCustomObTable* table, bool growth);
  // The OB item the page edits tables and formulas for.
  int32_t EditedItem();
  HButton* GetExportButton() const { return m_export; }
  // The path "Export" writes for an author name (blanks and other signs
  // outside letters and digits become '_').
  static std::string ExportPath(const char* name);

 private:
  // A kind's staged state.
  struct Stage {
    bool hasBlock = false;
    HObExchangeBlock block;
    bool hasTables = false;
    std::vector<HCustomObTable*> tables;  // in the custom OB table list
    std::vector<HCustomObFormulaInfo> formulas;
    std::vector<int32_t> deletedIds;
  };
  Stage* StageOf(int32_t kind);
  // The filled rows of the editor as a table of the GA item.
  void BuildTable(HCustomObTable& table);
  UnitType ValueUnit() const;
  UnitType GaUnit() const;
  int32_t SdType() const;
  void SetColumnUnit(int32_t column, UnitType unit);
  // The editor's 320 empty rows of a kind.
  void FillList(HListView* list, bool ga);
  void ShowEditorOfKind();
  // The user tables and formulas of an item for the name checks.
  void ListItemTables(HOBPresetDataInterface* data, HObTableList* list);
  // Every user formula to the OB table store, when one changed.
  void SaveFormulas();
  // The checks of the current kind's table.
  HOBTableVerifierChain Chain(const HCustomObTable* table);
  HOBPresetDataInterface* Data();
  bool IsGa() const { return GetEditorKind() == OB_KIND_GA; }

  Stage m_stages[3];
  bool m_modified = false;
  // The measurement options: the copy Apply stores, the one last read.
  HMeasOptionRecord m_options, m_savedOptions;
  bool m_formulasChanged = false;
  std::unique_ptr<HGAMeasItemDataInterface> m_data;
  std::unique_ptr<HFGMeasItemDataInterface> m_fgData;
  HComboBox* m_kindBox = nullptr;
  HCustomObTable* m_editing = nullptr;
  HListView* m_list = nullptr;
  HEditText* m_name = nullptr;
  HComboBox* m_valueUnit = nullptr;
  HComboBox* m_gaUnit = nullptr;
  HComboBox* m_sdType = nullptr;
  HButton* m_ok = nullptr;
  HButton* m_export = nullptr;
  HButton* m_add = nullptr;
  std::unique_ptr<HGAUnitTransformer> m_gaTransformer;
  std::unique_ptr<HMeasValueUnitTransformer> m_valueTransformer;
  std::unique_ptr<HWeekDayCharFilter> m_filter;
  std::unique_ptr<HOBTableDotLimitStrategy> m_dotLimit;
};
