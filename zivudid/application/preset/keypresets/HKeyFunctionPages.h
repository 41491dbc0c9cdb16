#pragma once
// "Key Preset" on the Setup screen: which functions the assignable panel
// keys and the two foot-switch pedals run. A panel page lists the keys (or
// the pedals) with their functions; the function pages list, by category,
// the functions one can give them. Activating a function puts it on the
// chosen key's row; Apply (or saving on the way out) hands the table to the
// panel configuration store, which the running control panel asks on every
// key press, so the key runs its new function at once.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/application/preset/HPanelCfgPresetSpec.h"
#include "zivudid/framework/widgets/HPageCtrl.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

class HListView;

constexpr int32_t MaxFunctionsPerKey = 3;

struct HPanelKeyRow {
  int32_t keyCode;
  int32_t kind;  // 0 a panel key, 1 a foot-switch pedal
  int32_t defaultFunction;
  const char* label;
};
struct HKeyFunctionRow {
  int32_t functionId;
  int32_t category;  // 0 output, 1 measurement, 2 imaging, 3 other, 4 print
  const char* label;
  int32_t kind;  // the panel key kind the row serves
};
const std::vector<HPanelKeyRow>& PanelKeyTable();
const std::vector<HKeyFunctionRow>& KeyFunctionTable();

// The functions of one category for the current panel page's kind.
class HFuncPageBase : public HAbstractPage {
 public:
  static constexpr int32_t kListId = 16626;
  HFuncPageBase(int32_t id, int32_t category) : HAbstractPage(id), m_category(category) {}
  const char* GetClassName() const override { return "HFuncPageBase"; }
  void CreateContent() override;
  void ReleaseContent() override;
  void OnChildMail(HChildMessage& record) override;
  int32_t GetCategory() const { return m_category; }

  void Reload(int32_t functionId);
  // The configured printers, after the category's own rows (print page only).
  void AddPrinterRows();
  int32_t GetFunctionIdAt(int32_t row) const;
  void SelectFunction(int32_t functionId);
  HListView* GetList() const { return m_list; }
  const std::vector<int32_t>& Ids() const { return m_ids; }

 protected:
  // Printer name to its print function.
  std::map<std::string, int32_t> m_printers;

 private:
  void FillFromTable();

  int32_t m_category;
  HListView* m_list = nullptr;
  std::vector<int32_t> m_ids;
};

// The keys (kind 0) or pedals (kind 1) with their functions, over a copy of
// the container's assignment table.
class HPanelPageBase : public HAbstractPage {
 public:
  static constexpr int32_t kListId = 16631;
  HPanelPageBase(int32_t id, int32_t kind) : HAbstractPage(id), m_kind(kind) {}
  const char* GetClassName() const override { return "HPanelPageBase"; }
  void CreateContent() override;
  void ReleaseContent() override;
  void OnChildMail(HChildMessage& record) override;
  // Keys (0) or pedals (1); not the widget kind the framework asks of a page.
  int32_t GetPanelKind() const { return m_kind; }

  bool LoadData();
  void FillKeyList();
  int32_t GetKeyCodeAt(int32_t row) const;
  int32_t CountRowsOfKey(int32_t keyCode) const;
  int32_t FirstRowOfKey(int32_t keyCode) const;
  // The name a row shows; a function neither listed for the kind nor a
  // printer's is stale: the key is given no function in its place.
  std::string GetFunctionName(int32_t functionId, size_t keyIndex);
  int32_t FindFunctionRow(int32_t functionId) const;
  // The configured printer whose print function the id is.
  bool FindPrinterName(int32_t functionId, std::string& name) const;
  // On the page's copy of the assignment table.
  void ReplaceFunction(int32_t keyCode, int32_t oldId, int32_t newId);
  void RefreshAfterAssign();
  void RefreshAfterRemove();
  HListView* GetList() const { return m_list; }

 private:
  int32_t m_kind;
  HListView* m_list = nullptr;
  std::vector<int32_t> m_keyCodes;
  std::unique_ptr<HPanelCfgPresetSpec> m_copy;
};

// The pages by what they list: panel keys and foot switches; output,
// measurement, imaging, other and print functions.
class HPanelKeyPage : public HPanelPageBase {
 public:
  HPanelKeyPage() : HPanelPageBase(0x8010, 0) {}
  const char* GetClassName() const override { return "HPanelKeyPage"; }
};
class HPanelFootPage : public HPanelPageBase {
 public:
  HPanelFootPage() : HPanelPageBase(0x8011, 1) {}
  const char* GetClassName() const override { return "HPanelFootPage"; }
};
class HFuncOutPutPage : public HFuncPageBase {
 public:
  HFuncOutPutPage() : HFuncPageBase(0x8020, 0) {}
  const char* GetClassName() const override { return "HFuncOutPutPage"; }
};
class HFuncMeasPage : public HFuncPageBase {
 public:
  HFuncMeasPage() : HFuncPageBase(0x8021, 1) {}
  const char* GetClassName() const override { return "HFuncMeasPage"; }
};
class HFuncImgPage : public HFuncPageBase {
 public:
  HFuncImgPage() : HFuncPageBase(0x8022, 2) {}
  const char* GetClassName() const override { return "HFuncImgPage"; }
};
class HFuncOtherPage : public HFuncPageBase {
 public:
  HFuncOtherPage() : HFuncPageBase(0x8023, 3) {}
  const char* GetClassName() const override { return "HFuncOtherPage"; }
};
// Lists the print functions and then the printers the print service keeps.
class HFuncPrtPage : public HFuncPageBase {
 public:
  HFuncPrtPage() : HFuncPageBase(0x8024, 4) {}
  const char* GetClassName() const override { return "HFuncPrtPage"; }
  void CreateContent() override;
  void ReleaseContent() override;
};

// The Setup page that holds both and keeps the table being edited.
class HKeyAndFootPage : public HPanelCtrl {
 public:
  enum : int32_t { kPageId = 0x5E20, kPanelPages = 0x8001, kFunctionPages = 0x8002, kApply = 0x8003, kRemove = 0x8004 };
  HKeyAndFootPage(HObject* parent, int32_t x, int32_t y);
  const char* GetClassName() const override { return "HKeyAndFootPage"; }
  void OnChildMail(HChildMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;
  bool HasUnsavedChanges() override;
  void SaveChanges() override { Save(); }
  bool Save();

  HPanelPageBase* CurrentPanelPage() const;
  HFuncPageBase* CurrentFunctionPage() const;
  HPageCtrl* PanelPages() const { return m_panelPages; }
  HPageCtrl* FunctionPages() const { return m_functionPages; }
  const HPanelCfgPresetSpec& Table() const { return m_table; }
  int32_t ChosenKey() const { return m_key; }

 private:
  // The pages' notices (answered, or posted to the page); false for others.
  bool OnPageNotice(HChildMessage& record);
  // The function on the panel page's selected row; -10 without one.
  int32_t SelectedFunction() const;
  void Assign(int32_t functionId);
  // Takes the selected row's function off its key; a key's last function
  // gives way to none.
  void RemoveSelected();

  HPageCtrl* m_panelPages = nullptr;
  HPageCtrl* m_functionPages = nullptr;
  HPanelCfgPresetSpec m_table;
  int32_t m_key = -1;
};

// The function that opens "Key Preset".
constexpr int32_t FUNC_KEY_PRESET_PAGE = 0xC0F1;
void RegisterKeyPresetPage();
