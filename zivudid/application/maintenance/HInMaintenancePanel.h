#pragma once
// The maintenance page of the Setup tree: what the scanner is (product,
// software and hardware versions, maker) and "Load Factory", which puts the
// factory presets back.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/application/maintenance/HMaintSysInfoDlg.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

class HButton;
class HCtrlAbstractFactory;
class HInMaintenancePanel;
class HListView;
class HProgressDlg;
struct PresetProgressCallback;

// The page's widgets as the screen-layout variants build them: every
// variant has the same builder, which sizes the page and makes the nine
// widgets in their order (ids 0x8000 to 0x8008).
struct HMaintenancePanelLayout {
  static constexpr int32_t kVariants = 17, kWidgets = 9;
  using Builder = void (*)(HMaintenancePanelLayout&);
  HMaintenancePanelLayout();
  Builder builders[kVariants];
  HCtrlAbstractFactory* factory = nullptr;
  HInMaintenancePanel* parent = nullptr;
  HWidget* widgets[kWidgets] = {};
  int32_t variant = 0;
};
void BuildMaintenancePanelLayout(HMaintenancePanelLayout& layout);

class HInMaintenancePanel : public HPanelCtrl {
 public:
  static constexpr int32_t kId = 952;
  static constexpr int32_t kListId = 0x8005, kLoadFactoryId = 0x8006;
  static constexpr int32_t kProgressSteps = 5000;
  HInMaintenancePanel(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  ~HInMaintenancePanel() override;
  const char* GetClassName() const override { return "HInMaintenancePanel"; }
  void OnChildMail(HChildMessage& record) override;

  HListView* GetList() const { return m_list; }
  const HMaintenancePanelLayout& GetLayout() const { return *m_layout; }
  const std::vector<_SYS_VER_INFO_DATA>& Rows() const { return m_rows; }
  // Loads the factory presets under a progress bar; true when they loaded.
  bool RestoreFactorySettings();
  HProgressDlg* GetProgress() const { return m_progress; }
  // The carried fraction of a progress step (tests start from none).
  static void ResetFactoryProgressCarry();

 private:
  void FillVersionList();
  void AddVersionRow(const char* title, const std::string& value, int32_t kind);
  void AddListRow(const char* title, const char* value);
  void CloseProgress();
  static void FactoryLoadProgress(int32_t done, int32_t total, intptr_t user);

  std::unique_ptr<HMaintenancePanelLayout> m_layout;
  std::vector<_SYS_VER_INFO_DATA> m_rows;
  bool m_filled = false;
  HListView* m_list = nullptr;
  HProgressDlg* m_progress = nullptr;
  std::unique_ptr<PresetProgressCallback> m_callback;
};

// The main board's hardware version as the maintenance page shows it:
// the register's low half, its high half, then the probe data's global
// version text when there is one; "?" when the register cannot be read.
std::string HardwareVersionText();
