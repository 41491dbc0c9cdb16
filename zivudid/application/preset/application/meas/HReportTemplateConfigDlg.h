#pragma once
// The editor of one report template: its name, the measurement package it
// belongs to, the report's fixed sections (OB, vessels, comments, findings,
// prompt), the pictures per row and the tree of studies and results the
// report lists, built from the package's available items and the user's own
// studies. The section boxes and combos write the template at once; the
// name and the item tree only with OK, after its checks. The report page
// discards the template it handed in when the editor is cancelled.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "zivudid/component/report/presets/HReportItemResolver.h"
#include "zivudid/component/report/presets/HReportTemplate.h"
#include "zivudid/framework/widgets/HBaseDialogEx.h"
#include "zivudid/framework/widgets/HTreeNode.h"

class HButton;
class HCheckBox;
class HComboBox;
class HEditText;
class HGroupBox;
class HListView;
class HReportCustomStudyList;
class HReportItemDataDef;
class HReportTemplate;
class HTreeView;

// A key no template had: the definitions' unique identifier text.
std::string MakeTemplateKey();
// A template with the shipped defaults and a key of its own.
HReportTemplate* NewReportTemplate();
// The vessel mask after one vessel's box changed: "all vessels" (bit 0)
// stands for the seven vessel bits, so unticking one of them leaves the
// other six.
int32_t SetVesselBit(int32_t mask, int32_t bit, bool checked);

// The new empty study a report template gains by "Add Study": filled by
// HReportStudyConfigDlg.
struct HReportStudyRecord {
  int32_t id = 0;
  std::string name;
};

// The custom studies made in one editor run and still in its tree: report
// item id to name.
using HReportPendingStudies = std::map<int32_t, std::string>;

// Asks the name of a new empty study: not blank, not the name of one of the
// user's studies nor of one made earlier in the same editor (same bytes),
// trailing blanks cut, at most 100 characters, no "*".
// The packages a report may be of: the report packages in their fixed order
// (the general one left out) that the measurement pool holds.
class ReportPackageList {
 public:
  ReportPackageList();
  int32_t GetCount() const { return static_cast<int32_t>(m_rows.size()); }
  // The general package (1) for a row not in the list.
  int32_t PackageAt(int32_t row) const;
  const char* NameAt(int32_t row) const;
  // The first row holding the package; 0 when none does.
  int32_t RowOf(int32_t package) const;

 private:
  std::vector<std::pair<int32_t, std::string>> m_rows;
};

// A study's node of the tree, queued with its item until its own contents
// go in.
struct HInsertChildNodeDef {
  HTreeNode* node;
  const HReportItemDataDef* item;
};

// A template to copy another into: default values and no key yet.
HReportTemplate* NewEmptyReportTemplate();

class HReportStudyConfigDlg : public HBaseDialogEx {
 public:
  enum : int32_t { kOk = 0x8000, kCancel = 0x8001, kLabel = 0x8002, kNameEdit = 0x8003 };
  static constexpr uint16_t kMaxNameChars = 100;
  HReportStudyConfigDlg(HObject* parent, int32_t id, int32_t x, int32_t y, const HReportCustomStudyList* studies,
                        const HReportPendingStudies* pending, HReportStudyRecord* record);
  const char* GetClassName() const override { return "HReportStudyConfigDlg"; }
  void OnChildMail(HChildMessage& record) override;
  void OnOK() override;
  HEditText* GetNameEdit() const { return m_name; }

 private:
  const HReportCustomStudyList* m_studies;
  const HReportPendingStudies* m_pending;
  HReportStudyRecord* m_record;
  HEditText* m_name = nullptr;
};

class HReportTemplateConfigDlg : public HBaseDialogEx {
 public:
  enum : int32_t {
    kAnatomyGroup = 32768,
    kOb = 32769,
    kFirstVessel = 32770,  // CCA; the seven vessels in bit order
    kLastVessel = 32776,
    kPackageCombo = 32777,
    kPackageLabel = 32778,
    kImagesCombo = 32779,
    kImagesLabel = 32780,
    kNameEdit = 32781,
    kNameLabel = 32782,
    kLogo = 32783,
    kOk = 32784,
    kRemarkGroup = 32785,
    kPrompt = 32786,
    kComments = 32787,
    kFindings = 32788,
    kCancel = 32789,
    kResultGroup = 32790,
    kMoveDown = 32791,
    kAddStudy = 32792,
    kMoveUp = 32793,
    kTree = 32794,
    kTreeLabel = 32795,
    kAdd = 32796,
    kAddAll = 32797,
    kRemove = 32798,
    kRemoveAll = 32799,
    kAvailable = 32800,
    kPackageFilter = 32801,
    kKindFilter = 32802,
    kAvailableLabel = 32803,
  };
  // The package ids with a meaning of their own here.
  static constexpr int32_t kExamModesPackage = 18, kObPackage = 7, kVascularPackage = 8;
  static constexpr int32_t kAllVessels = 254;
  static constexpr uint16_t kMaxNameChars = 60;

  // The tree's node of one report item: the item stays its owner's (the
  // template, the catalogue, the user's studies or the editor).
  class HItemNode : public HTreeNode {
   public:
    HItemNode(HTreeNode* parent, HReportItemDataDef* item);
    HReportItemDataDef* GetItem() const { return m_item; }
    void SetItem(HReportItemDataDef* item) { m_item = item; }

   private:
    HReportItemDataDef* m_item;
  };

  HReportTemplateConfigDlg(HObject* parent, int32_t id, int32_t x, int32_t y, HReportTemplate* report,
                           const HReportNameCompareList* names, HReportCustomStudyList* studies, int32_t examMode);
  ~HReportTemplateConfigDlg() override;
  const char* GetClassName() const override { return "HReportTemplateConfigDlg"; }
  void OnChildMail(HChildMessage& record) override;
  void OnOK() override;

  HCheckBox* GetBox(int32_t id) const;
  HButton* GetButton(int32_t id) const;
  HComboBox* GetPackageCombo() const { return m_package; }
  HComboBox* GetImagesCombo() const { return m_images; }
  HComboBox* GetPackageFilter() const { return m_packageFilter; }
  HComboBox* GetKindFilter() const { return m_kindFilter; }
  HEditText* GetNameEdit() const { return m_name; }
  HTreeView* GetTree() const { return m_tree; }
  HListView* GetAvailable() const { return m_available; }
  // The package at a row of the package combo (1: no such row).
  int32_t PackageAt(int32_t row) const;
  // "Add Study": a new empty study named in the study dialog, put into the
  // tree where ">" would put an item.
  void AddStudy();
  const HReportPendingStudies& GetPendingStudies() const { return m_pending; }
  bool IsTreeChanged() const { return m_treeChanged; }
  // The item of an available row; none for a row that names none.
  HReportItemDataDef* AvailableItem(int32_t row) const;
  // The report item a node of the tree carries.
  static HReportItemDataDef* ItemOf(const HObject* node);
  // A study whose contents are fixed: a report study of the definitions.
  static bool IsPredefinedStudy(const HReportItemDataDef* item);

 private:
  void Load();
  void LoadSectionBoxes();
  // After the package changed: the sections that package reports.
  void ResetSections(int32_t package);
  bool IsNameUsed(const std::string& name) const;

  // --- the available items ---
  int32_t FilterPackage() const { return PackageAt(m_packageRow); }
  int32_t FilterKind() const;
  void PrepareCatalogue();
  void RefillAvailable();
  // The catalogue's item of the filter's package, else a custom study.
  HReportItemDataDef* FindAvailable(int32_t id) const;

  // --- the tree ---
  HItemNode* Root() const;
  HItemNode* Selected() const;
  // Where an addition goes, and after which node.
  HItemNode* Target() const;
  HItemNode* Anchor() const;
  bool IsSelectionLocked() const;
  static bool HasSameChild(const HTreeNode* study, const HReportItemDataDef* item);
  HItemNode* MakeNode(HTreeNode* parent, HReportItemDataDef* item);
  void AddChildNodes(HTreeNode* node, const HReportItemDataDef* study);
  HItemNode* AddItemNode(HItemNode* study, HReportItemDataDef* item, HItemNode* anchor);
  void ForgetPendingBelow(const HTreeNode* node);
  void Redraw();

  // --- the buttons ---
  void AddSelected();
  void AddAll();
  void RemoveSelected();
  void RemoveAll();
  void MoveUp();
  void MoveDown();
  void UpdateButtons();
  // The new tree of the template, copied from the nodes with fresh ids.
  void RebuildItemTree();

  HReportTemplate* m_report;
  const HReportNameCompareList* m_names;
  HReportCustomStudyList* m_studies;
  int32_t m_examMode;
  ReportPackageList m_packages;
  int32_t m_packageRow = 0;
  int32_t m_kindRow = 0;
  bool m_treeChanged = false;
  HReportPendingStudies m_pending;
  std::set<std::string> m_keys;
  std::unique_ptr<HReportItemCatalogue> m_catalogue;
  std::vector<std::unique_ptr<HReportItemDataDef>> m_created;
  std::vector<HCheckBox*> m_boxes;
  std::vector<HButton*> m_buttons;
  HGroupBox* m_anatomy = nullptr;
  HComboBox* m_package = nullptr;
  HComboBox* m_images = nullptr;
  HComboBox* m_packageFilter = nullptr;
  HComboBox* m_kindFilter = nullptr;
  HEditText* m_name = nullptr;
  HTreeView* m_tree = nullptr;
  HListView* m_available = nullptr;
};

// The key ">>" skips an item by: its definition's id followed by its name.
std::string ReportItemKey(const HReportItemDataDef& item);
