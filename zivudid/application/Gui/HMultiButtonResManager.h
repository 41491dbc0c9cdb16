#pragma once
// The soft-key bar: the strip of keys under the image with its navigation key
// and tabs, the freeze and save keys and the parameter panel over them. The
// bar is an input resource: screens and dialogs apply for it with a request
// that carries a package of key specs; the newest request owns the bar and
// the previous owner gets it back when the request is released.
#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "src/kernel/HResManager.h"
#include "zivudid/application/Gui/HSoftKeyIds.h"
#include "zivudid/framework/simulator/HRegion.h"

class HColorChangableWidget;
class HMultiButtonElem;
class HMultiButtonPackageSpec;
class HNavigationMultiButton;
class HSingleMultiButton;
class HSaveImgButton;
class HParamPanel;
class HModeTab;
class HParamMultiButton;

class HMultiButtonResManager : public HResManager {
 public:
  static constexpr int32_t kBarWidgetId = 0x8000;
  static constexpr int32_t kVisibleKeyRects = 2 * SOFTKEY_COLUMNS;
  static constexpr int32_t kPanelTickLimit = 400;
  static constexpr int32_t kLastNameLength = 31;

  // Registers as object 865 under the screen and builds the bar under the
  // screen's root graph object.
  explicit HMultiButtonResManager(HObject* screen);
  ~HMultiButtonResManager() override;

  const char* GetClassName() const override { return "HMultiButtonResManager"; }
  void OnMail(HMessage& record) override;
  intptr_t Apply(const ResUserInfo& request) override;
  void Release(const ResUserInfo& request) override;
  bool SuspendClaim(const ResUserInfo& request) override;
  bool ResumeClaim(const ResUserInfo& request) override;
  void OnResourceMail(HMessage& record) override;
  virtual void TurnPage(bool backward);

  // --- process-wide values the keys read ---
  static int32_t VisibleRows() { return s_visibleRows; }
  static bool IdsChanged() { return s_idsChanged; }
  static const std::string& LastApplicantName() { return s_lastApplicantName; }
  // The last applicant's name, cleared.
  static std::string TakeLastApplicantName();

  // --- state, for the screen and for tests ---
  int32_t GetFirstRow() const { return m_firstRow; }
  int32_t GetSelectedRow() const { return m_selectedRow; }
  int32_t GetRowCount() const { return m_rowCount; }
  bool HasExtraRow() const { return m_extraRow; }
  bool IsPageChanged() const { return m_pageChanged; }
  bool IsZoomed() const { return m_zoomed; }
  bool IsCountdownArmed() const { return m_countdownArmed; }
  int32_t GetTickCount() const { return m_tickCount; }
  int32_t GetTickLimit() const { return m_tickLimit; }
  HMultiButtonElem* GetKey(int32_t row, int32_t column) const;
  HMultiButtonElem* GetSpecialKey() const { return m_specialKey; }
  HColorChangableWidget* GetBar() const { return m_bar; }
  HNavigationMultiButton* GetNavigationKey() const { return m_navigationKey; }
  HSingleMultiButton* GetFreezeKey() const { return m_freezeKey; }
  HSaveImgButton* GetSaveKey() const { return m_saveKey; }
  HParamPanel* GetParamPanel() const { return m_paramPanel; }
  const std::list<HModeTab*>& GetTabs() const { return m_tabs; }
  const HRect& GetKeyRect(int32_t i) const { return m_keyRects[i]; }
  const HRect& GetNavRect() const { return m_navRect; }
  const HRect& GetBarRect() const { return m_barRect; }
  int32_t GetOwnerIdCount() const { return m_ownerIdCount; }
  intptr_t GetStoredValue() const { return m_stored; }

 private:
  MultiButtonResUserInfo* Owner() const;
  // The control panel's rocker keys as function items that press the bar's keys.
  void InstallPanelKeys();
  void AddBlankKeys(int32_t row, int32_t fromColumn);
  void AttachKey(HMultiButtonElem* key, int32_t row, int32_t column);
  void ClearKeys();
  void ShowUnowned();
  void ShowPackage(const HAbstractMultiButtonSpec* package);
  // The owner's package, or a bar without keys when it brings none.
  void ShowOwnerPackage(const MultiButtonResUserInfo& owner);
  void Relayout();
  void ComputeBarRect();
  void ComputeNavRect();
  void ComputeKeyRects();
  void ShowPage();
  int32_t VisibleRowCount() const;
  void ShowKey(int32_t functionId);
  void PressSoftKey(int32_t position, int32_t action);
  void TurnKnob(int32_t column, int32_t param, intptr_t repeat);
  void SendRowIds(int32_t row);
  void StepFunction(int32_t direction);
  void OwnerNeighbours(int32_t index, int32_t& current, int32_t& previous, int32_t& next) const;
  void ApplyOwner(const MultiButtonResUserInfo& request);
  void ReshowForOwner(const ResUserInfo* previous);
  void Update(const MultiButtonResUserInfo& update);
  void ClickTab(int32_t index, intptr_t data);
  void SelectTabByIndex(int32_t index);
  void SelectTab(HModeTab* tab);
  void BuildTabs();
  void DeleteTabs();
  void HideTabs();
  void ShowOwnPackage(HMultiButtonPackageSpec* package, const char* caption);
  void BuildFunctionPackage();
  void BuildQuickPackage();
  void BuildDeliverPackage();
  void OpenParamPanel(intptr_t key);
  void ArmCountdown(bool on);
  void CountdownStep();
  void AutoShow(bool on);
  void SetZoom(bool zoomed, float scaleX, float scaleY);
  void ShowBar(bool on);
  void UnlatchAll();
  void FillPageEnds(uint8_t* ends) const;
  int32_t CurrentFunction() const;
  // The key of the selected row in a column (0..5), or none.
  HMultiButtonElem* SelectedRowKey(int32_t column) const;
  int32_t SelectedRowIndex() const;

  static inline int32_t s_visibleRows = 2;
  static inline bool s_idsChanged = false;
  static inline std::string s_lastApplicantName;

  int32_t m_firstRow = 0;
  int32_t m_selectedRow = 0;
  bool m_pageChanged = true;
  int32_t m_rowCount = 2;
  HColorChangableWidget* m_bar = nullptr;
  HMultiButtonElem* m_keys[SOFTKEY_ROWS][SOFTKEY_COLUMNS] = {};
  HNavigationMultiButton* m_navigationKey = nullptr;
  HSingleMultiButton* m_freezeKey = nullptr;
  HSaveImgButton* m_saveKey = nullptr;
  int32_t m_ownerIds[MultiButtonResUserInfo::kButtons];
  int32_t m_ownerIdCount = 1;
  int32_t m_ownerIndex = 0;
  HParamPanel* m_paramPanel = nullptr;
  std::list<HModeTab*> m_tabs;
  bool m_extraRow = false;
  bool m_countdownArmed = false;
  bool m_zoomed = false;
  bool m_appliedSinceUpdate = false;
  int32_t m_tickCount = 0;
  int32_t m_tickLimit = 0;
  float m_scaleX = 1.0f, m_scaleY = 1.0f;
  int32_t m_offsetX = 0, m_offsetY = 0;
  bool m_layoutDirty = true;
  HRect m_keyRects[kVisibleKeyRects];
  HRect m_navRect;
  HRect m_barRect;
  HMultiButtonElem* m_specialKey = nullptr;
  std::unique_ptr<HMultiButtonPackageSpec> m_ownPackage;
  intptr_t m_stored = 0;
};

// Makes the bar under the screen when the layout has one (start-up).
HMultiButtonResManager* CreateSoftKeyBar(HObject* screen);
