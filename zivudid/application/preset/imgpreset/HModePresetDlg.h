#pragma once
// The exam-mode preset panel of the Setup screen (object 845): per probe,
// the exam modes it offers in its order, the first being the probe's
// default. Its one page, "Exam Selection", moves an exam mode to the front;
// "Apply" hands the edited copy of the exam-mode configuration to the
// exam-mode library (object 273), which keeps and saves it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/application/preset/HExamModeConfigLib.h"
#include "zivudid/framework/widgets/HPageCtrl.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

class HButton;
class HComboBox;
class HListView;
class HModePresetDlg;
class HPageModeConfig;

enum HModePresetMail : int32_t {
  MODE_PRESET_MAIL_DESC = 1029,   // param exam-mode id, data HExamModeDesc*: 1 when listed
  MODE_PRESET_MAIL_PROBE = 1031,  // the probe the panel was opened for
};
constexpr int32_t kModePresetDlgId = 845;
constexpr int32_t kModePresetRefreshNotify = 2527;

class HPageModeSelect : public HAbstractPage {
 public:
  enum : int32_t { kProbeLabel = 0x8008, kProbeCombo = 0x8009, kListLabel = 0x8005, kList = 0x8007, kDefault = 0x800a };
  explicit HPageModeSelect(int32_t id) : HAbstractPage(id) {}
  const char* GetClassName() const override { return "HPageModeSelect"; }
  void CreateContent() override;
  void ReleaseContent() override;
  void OnChildMail(HChildMessage& record) override;

  void SetData(HModePresetDlg* panel, int16_t probe, std::map<int16_t, std::vector<int16_t>>* lists);
  // Fills the probe and exam-mode lists again from the data set.
  void RefillLists();
  void SetDefault();
  void UpdateButtons();
  int16_t GetProbe() const { return m_probe; }
  HListView* GetList() const { return m_list; }
  HComboBox* GetProbeCombo() const { return m_combo; }
  HButton* GetDefaultButton() const { return m_default; }

 private:
  void SelectProbe();
  void FillProbeList();

  HModePresetDlg* m_panel = nullptr;
  std::map<int16_t, std::vector<int16_t>>* m_lists = nullptr;
  std::vector<int16_t> m_probeIds;
  HComboBox* m_combo = nullptr;
  HListView* m_list = nullptr;
  HButton* m_default = nullptr;
  int16_t m_probe = 0;
  bool m_firstActivation = true;
};

// The exam modes a panel keeps out of view. Condition 0 is the unit's
// own: the exam modes that ProjectOption.ini's "hidden exam modes" (ids
// apart by commas, none unless set) names. It changes nothing in the
// configuration it is bound to.
class HCondExModeDecorator : public HExModeDecorator {
 public:
  explicit HCondExModeDecorator(int32_t condition);
  void Bind(ExamModeConfigLib* library) { SetLibrary(library); }
  bool IsExcluded(int16_t examMode) const;

 protected:
  bool Check() override { return true; }
  void Repair() override {}

 private:
  int32_t m_condition;
  std::vector<int16_t> m_hidden;
};

class HModePresetDlg : public HPanelCtrl {
 public:
  // The exam type button of this unit opens the exam type dialog.
  enum : int32_t { kPages = 0x8000, kSelectPage = 0x8001, kConfigPage = 0x800d, kApply = 0x8018, kExamTypes = 0x8019 };
  HModePresetDlg(HObject* parent, int32_t id, int32_t x, int32_t y, const ExamModeConfigLib& config, int16_t probe);
  ~HModePresetDlg() override;
  const char* GetClassName() const override { return "HModePresetDlg"; }
  void OnMail(HMessage& record) override;
  void OnChildMail(HChildMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;
  // The question of the Setup tree clears the flag: a "Cancel" drops the edit.
  bool HasUnsavedChanges() override;
  void SaveChanges() override { Apply(); }

  void Apply();
  void SetModified() { m_modified = true; }
  HPageModeSelect* GetSelectPage() const { return m_page; }
  // "Exam Config": null unless the project switch keeps the removed pages.
  HPageModeConfig* GetConfigPage() const { return m_config; }
  HPageCtrl* GetPageCtrl() const { return m_pages; }
  // A renamed exam mode's name and long name, as the pages show them.
  void RenameDesc(int16_t id, const char* name);
  // The names and applications again from the working configuration.
  void BuildDescList();
  const ExamModeConfigLib& GetWorking() const { return m_working; }
  const std::vector<HExamModeDesc>& GetDescs() const { return m_descs; }

  // The name an exam mode shows: its user name, else its translated default
  // name, "User#01" slots numbered by id - 34.
  static HExamModeDesc Describe(const ExamModeRecord& r);
  // The name an exam mode shows without a user name.
  static std::string DefaultName(const ExamModeRecord& r);

 private:
  ExamModeConfigLib m_working;
  std::unique_ptr<HCondExModeDecorator> m_decorator;
  std::vector<HExamModeDesc> m_descs;
  int16_t m_probe;
  HPageCtrl* m_pages = nullptr;
  HPageModeSelect* m_page = nullptr;
  HPageModeConfig* m_config = nullptr;
  bool m_modified = false;
};

// The Setup opener of "Exam Preset".
void RegisterExamPresetPage();
