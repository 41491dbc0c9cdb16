#pragma once
// The data side of the measurement package trees on the "Measure Preset"
// pages: which study of which package a panel edits, the binding that turns
// the tree's actions (add, delete, move, default, new study) into changes of
// the definitions and keeps the nodes and icons in step, and the page's
// package state (the package edited, new or changed, the name rules a
// package must meet before the user leaves it, one menu for all scan modes).
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

class HBaseMeasOpDef;
struct HChildMessage;
class HMeasPackDefEx;
class HMeasStudyDefEx;
class HReportItemDataDef;
class HTreeNode;
class HTreeView;

// The scan-mode keys a package's studies are walked by, in this order; key 2
// always holds the study of key 0, and key 6 (none chosen) reads as key 0.
inline constexpr int32_t kMeasPackageKeys[] = {0, 1, 3};
inline constexpr int32_t kMeasNoScanKey = 6;
// The package walk's filter for the user packages the screens edit:
// application packages of the user's.
inline constexpr int32_t kMeasUserPackageFilter = 9;
// The use counter of a user measurement that several studies share.
inline constexpr int32_t kMeasPropUseCount = 8;
// Study kind of the studies a package holds.
inline constexpr int32_t kMeasPackageStudyKind = 18;
// The companion value of every study icon.
inline constexpr uint32_t kMeasStudyIconValue = 332840;
inline constexpr uint16_t kMeasStudyNameChars = 50;

// The "Available Items" filter rows.
struct HMeasItemFilter {
  int32_t typeMask;
  const char* label;
};
inline constexpr HMeasItemFilter kMeasItemFilters[] = {
    {2, "Measurement"}, {4, "Calculate"}, {8, "Study"}, {14, "All"}};

// The picture a list row of a definition shows for its kind (a study; a
// calculation, or a measurement of the area-ratio or volume methods; another
// measurement) and its placement value; no name for anything else.
struct HMeasKindIcon {
  const char* name = nullptr;
  uint32_t placement = 0;
};
HMeasKindIcon KindIconOf(int32_t id);

// Definition lookups the panels make: studies first, then the pool.
bool IsHistogramOrProfile(int32_t itemId);
const char* GetDefDisplayName(int32_t id);
void GetDefProperty(int32_t id, int32_t key, int32_t& out);
void SetDefinitionProperty(int32_t id, int32_t key, int32_t value);
// Whether a study's list already shows b when a is added: the same id; a
// pseudo-operation standing for a (neither being a study); else two studies,
// two calculations or two measurements of the same name. False when either
// is not held.
bool CompareDefinitions(int32_t a, int32_t b);
// The item goes into the study's list at the position (-1: the end) as a
// user's own definition: a built-in study or a stand-in is copied first.
// The study takes the item's side, distance and fetus properties, and its
// default sub-operation stays the one it was. The definition put in, or
// null when the item or the study is not held.
HBaseMeasOpDef* InsertItemIntoStudy(int32_t itemId, int32_t studyId, int32_t position);
// Each plain item below the report item is enabled while the definitions
// held offer what it stands for; a group is enabled when it has an id and
// children, all of them enabled.
void UpdateReportItemStates(HReportItemDataDef& item);
// An operation's item: the pool holds the operation and offers it; another
// item: the pool holds the item and one of its packages is present.
bool IsReportItemAvailable(const HReportItemDataDef& item);
// The two exchange places in the study's sub-operation list when both are
// there; its default sub-operation stays the one it was.
void SwapSubOps(int32_t itemA, int32_t itemB, int32_t studyId);
// A user study loses its user sub-operations and its list is emptied; a
// built-in study keeps its list.
void DeleteCustomStudy(HMeasStudyDefEx& study);
// Puts the study under the key (and under key 2 with key 0).
void AttachPackageStudy(HMeasPackDefEx& package, int32_t key, HMeasStudyDefEx* study);
// A user study named as the package under each scan-mode key that has none;
// key 2 takes the study of key 0.
void AddPackageStudies(HMeasPackDefEx& package);
// Takes a user package's studies out of the system: their user contents,
// and the user studies themselves from the definition manager. Nothing
// happens to a built-in package.
void DeletePackageStudies(HMeasPackDefEx& package);

class HMeasPresetDataInterface {
 public:
  virtual ~HMeasPresetDataInterface() = default;
  virtual void SelectPackage(int32_t packageId) = 0;
  // The package's study of the scan-mode key, named as the package, becomes
  // the current one; false when there is none.
  bool SelectPackageStudy(int32_t packageId);

  int32_t GetStudyId() const { return m_studyId; }
  void SetCurrentId(int32_t id) { m_studyId = id; }
  int32_t GetModeKey() const { return m_modeKey; }
  void SetScanModeKey(int32_t key) { m_modeKey = key; }
  // The key a package's study is looked up by (6 reads as 0).
  int32_t GetLookupKey() const { return m_modeKey == kMeasNoScanKey ? 0 : m_modeKey; }
  HMeasStudyDefEx* GetStudy() const;
  bool HasStudy() const { return GetStudy() != nullptr; }
  // The default item among the study's shown items; -1 without one.
  int32_t GetDefaultItemPosition() const;
  // Measurements and calculations of the study not in excluded (directly or
  // as what an excluded entry stands for).
  void CollectSubOpItemIds(std::vector<int32_t>& out, const std::vector<int32_t>& excluded) const;

 protected:
  int32_t m_studyId = -1;
  int32_t m_modeKey = kMeasNoScanKey;
};

// Application panel: the package's study of the key, made when missing.
class HAppPanelDataInterface final : public HMeasPresetDataInterface {
 public:
  void SelectPackage(int32_t packageId) override;
};
// General panel: the package's study of the key as it stands.
class HGenPanelDataInterface final : public HMeasPresetDataInterface {
 public:
  void SelectPackage(int32_t packageId) override;
};
// Touch panel: its measurement page edits no package, so a choice leaves
// the study it was given.
class HTouchPanelDataInterface final : public HMeasPresetDataInterface {
 public:
  void SelectPackage(int32_t) override {}
};

class HMeasPresetTreeBinding {
 public:
  // Why a new study was not made (none: it was).
  enum class StudyRefusal { None, Cancelled, EmptyName, Exists };

  HMeasPresetTreeBinding(HTreeView* tree, std::unique_ptr<HMeasPresetDataInterface> data);
  ~HMeasPresetTreeBinding();
  HMeasPresetTreeBinding(const HMeasPresetTreeBinding&) = delete;
  HMeasPresetTreeBinding& operator=(const HMeasPresetTreeBinding&) = delete;

  HMeasPresetDataInterface& Data() const { return *m_data; }
  HTreeView* GetTree() const { return m_tree; }
  void SelectPackage(int32_t packageId) { m_data->SelectPackage(packageId); }
  // The study edited, taken as it is: the tree is not rebuilt.
  void SetStudyId(int32_t id) { m_data->SetCurrentId(id); }
  void SetScanModeKey(int32_t key) { m_data->SetScanModeKey(key); }
  bool HasCurrentStudy() const { return m_data->HasStudy(); }

  // --- the tree ---
  void RebuildTree();
  // The package's study of the current key; none leaves the tree empty.
  void LoadPackageStudy(int32_t packageId);
  void RefreshTree();
  void SetRootText(const char* text);

  // --- selection ---
  HTreeNode* GetSelectedNode() const;
  bool HasSelection() const { return GetSelectedNode() != nullptr; }
  bool IsRootSelected() const;
  int32_t GetSelectedId() const;
  int32_t GetSelectedParentId() const;
  int32_t GetRootId() const;
  HTreeNode* FindTargetStudyNode() const;
  int32_t GetTargetStudyId() const;
  HTreeNode* FindNodeById(int32_t id) const;
  void SelectNodeById(int32_t id);
  int32_t CountNodes() const;
  bool CanMoveUp() const;
  bool CanMoveDown() const;
  void GetRootSequenceSetting(int32_t& out) const;

  // --- changes ---
  // Under the target study of the selection, after afterNode (or the
  // selected node); null when refused (a message says why when it is the
  // histogram/profile rule).
  HTreeNode* AddItem(int32_t itemId, HTreeNode* afterNode);
  HTreeNode* AddItemAtSelection(int32_t itemId);
  // The name comes from the caller (the page asks the user for it).
  StudyRefusal AddStudy(int32_t studyKind, const char* name);
  // The root empties its study; any other node goes with what it owns.
  void RemoveSelectedNode();
  void DeleteTreeNode(HTreeNode* node);
  void RemoveAllNodes();
  void MoveSelectedUp();
  void MoveSelectedDown();
  // Toggles the selected item as its study's default.
  void ToggleDefaultItem();
  void RenameSelectedNode(int32_t newId);
  void RefreshSelectedStudyIcon();

  // A node for a definition (a study of the manager, else the pool's) under
  // parent, with its name (and the default marker when markDefault); a
  // study's node gets one node per shown sub-operation, its default marked.
  // -1 is the study edited; null for an unknown id.
  HTreeNode* MakeDefinitionTreeNode(HTreeNode* parent, int32_t definitionId, bool markDefault);
  // The node at or below node whose data is the id takes the name of that
  // study or operation; false when there is no such node or definition.
  bool RefreshNodeText(HTreeNode* node, int32_t definitionId);
  // The node at or below node standing for the request's target gets the
  // default marker after its text, unless the target is the excluded id
  // (then the request's target becomes -1).
  struct HDefaultMarkRequest {
    int32_t excluded = -1;
    int32_t target = -1;
  };
  void MarkDefaultNode(HTreeNode* node, HDefaultMarkRequest& request);
  // Exchanges the node with its previous sibling, in the tree and in the
  // study's list; nothing for a first child or a node without parent.
  void MoveItemNodeUp(HTreeNode* node);

  // The "Available Items" of a package's study for one filter row.
  static void CollectAvailableItems(int32_t packageId, int32_t modeKey, int32_t filterIndex, std::set<int32_t>& seen,
                                    std::vector<int32_t>& out);
  // Every built-in package in the fixed order, with its shown name.
  static void CollectSourcePackages(std::vector<std::pair<std::string, int32_t>>& out);
  static bool IsEditableItem(int32_t itemId);

 private:
  static HTreeNode* FindNodeBelow(HTreeNode* node, int32_t id);
  HTreeNode* InsertNode(HTreeNode* parent, HTreeNode* afterNode, int32_t id);
  // The node and what it alone used go; the selection is the caller's.
  void RemoveNode(HTreeNode* node);
  void SwapWithNext(HTreeNode* node);
  void InstallRoot(HTreeNode* root);
  void DeleteRoot();

  HTreeView* m_tree;
  std::unique_ptr<HMeasPresetDataInterface> m_data;
};
// The application panel's tree editor, as the panel and its page name it.
using HMeasPresetTreeEditor = HMeasPresetTreeBinding;

// The application page's package state: the exam mode and package edited,
// new or changed, the per-scan-mode values the panels keep through the
// page, and the rules a package meets before the user leaves it.
class HAppPresetPackageState {
 public:
  // The panels' notifications.
  enum : int32_t {
    kGetValueA = 26506,
    kSetValueA = 26507,
    kGetValueB = 26508,
    kSetValueB = 26509,
    kGetValueC = 26510,
    kSetValueC = 26511,
    kGetExamMode = 26512,
    kGetPackageId = 26514,
    kSetModified = 26515,
  };

  uint32_t GetExamMode() const { return m_examMode; }
  int32_t GetPackageId() const { return m_packageId; }
  bool IsModified() const { return m_modified != 0; }
  bool IsNewPackage() const { return m_newPackage != 0; }
  void SetModified() { m_modified = 1; }
  void ClearModified() { m_modified = 0; }
  void SetExamMode(uint32_t mode) {
    m_examMode = mode;
    m_newPackage = 0;
  }
  void SetPackageId(int32_t id) { m_packageId = id; }
  // Every row kept for the panels forgotten (-1): they were another exam
  // mode's.
  void ResetRows();

  // The exam mode's user application package (the one marked default, else
  // the first); one is made when it has none, so a factory package is
  // never what the page edits.
  void LoadPackage();
  int32_t NewPackage(uint32_t examModeId);
  int32_t CreateDefaultPackage(uint32_t examModeId) { return NewPackage(examModeId); }
  // Made here, still without a name and empty: nothing the user did.
  bool IsUntouchedPackage() const;
  // The package made here and never named nor filled goes again, leaving
  // the definitions as they were; true when it went.
  bool DropUntouchedPackage();
  // A package's name: given, not only blanks, and no other user package's;
  // false after the message that says what is wrong.
  bool ValidatePackage(int32_t packageId) const;
  // Before the package is left or saved: one without a name and without
  // content goes (true); any other must be valid, and its studies take its
  // name.
  bool CommitPackage(int32_t packageId);
  void CollectPackages(std::vector<int32_t>& out, int32_t& outIndex);
  // Removes the package, its studies' user contents and its rows.
  void DeletePackage(int32_t packageId);
  // One menu for all scan modes: the package's 2D study says so.
  bool UsesSameMenu() const;
  // The scan-mode studies marked as sharing one menu, or not (unmarked).
  void SetSameMenu(bool on);
  // With one menu, the current key's study is copied into the package's
  // other scan-mode studies and all are marked; without, the marks go.
  bool CommitSameMenu(bool sameMenu, int32_t currentKey);
  // The panels' notifications answered; false for any other.
  bool HandleNotify(HChildMessage& message);

 private:
  uint32_t m_examMode = 0;
  int32_t m_valuesA[4] = {0, 0, 0, 0};
  int32_t m_valuesB[4] = {-1, -1, -1, -1};
  int32_t m_valuesC[4] = {0, 0, 0, 0};
  int32_t m_packageId = -1;
  uint8_t m_modified = 0;
  uint8_t m_newPackage = 0;
};
// The "Measure#01" page's data, as the dialog's pages name it.
using HAppPresetPageData = HAppPresetPackageState;
