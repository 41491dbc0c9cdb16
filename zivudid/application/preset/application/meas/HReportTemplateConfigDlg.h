#pragma once
// The editor of one report template: its name, the measurement package it
// belongs to, the report's fixed sections (OB, vessels, comments, findings,
// prompt) and the pictures per row. The section boxes and combos write the
// template at once; the name only with OK, after its checks. The report
// page discards the template it handed in when the editor is cancelled.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "zivudid/framework/widgets/HBaseDialog.h"

class HCheckBox;
class HComboBox;
class HEditText;
class HGroupBox;
class HReportTemplate;

// A template's name and key, for the check that names stay apart.
using HReportNameList = std::vector<std::pair<std::string, std::string>>;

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

// Asks the name of a new empty study: not blank, not a name of the studies
// given (same bytes), trailing blanks cut, at most 100 characters, no "*".
class HReportStudyConfigDlg : public HBaseDialog {
 public:
  enum : int32_t { kOk = 0x8000, kCancel = 0x8001, kLabel = 0x8002, kNameEdit = 0x8003 };
  static constexpr uint16_t kMaxNameChars = 100;
  HReportStudyConfigDlg(HObject* parent, int32_t id, int32_t x, int32_t y, const std::vector<std::string>* taken,
                        HReportStudyRecord* record);
  const char* GetClassName() const override { return "HReportStudyConfigDlg"; }
  void OnChildMail(HChildMessage& record) override;
  void OnOK() override;
  HEditText* GetNameEdit() const { return m_name; }

 private:
  const std::vector<std::string>* m_taken;
  HReportStudyRecord* m_record;
  HEditText* m_name = nullptr;
};

class HReportTemplateConfigDlg : public HBaseDialog {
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
    kAddStudy = 32792,
  };
  // The package ids with a meaning of their own here.
  static constexpr int32_t kExamModesPackage = 18, kObPackage = 7, kVascularPackage = 8;
  static constexpr int32_t kAllVessels = 254;
  static constexpr uint16_t kMaxNameChars = 60;

  HReportTemplateConfigDlg(HObject* parent, int32_t id, int32_t x, int32_t y, HReportTemplate* report,
                           const HReportNameList* names, int32_t examMode);
  const char* GetClassName() const override { return "HReportTemplateConfigDlg"; }
  void OnChildMail(HChildMessage& record) override;
  void OnOK() override;

  HCheckBox* GetBox(int32_t id) const;
  HComboBox* GetPackageCombo() const { return m_package; }
  HComboBox* GetImagesCombo() const { return m_images; }
  HEditText* GetNameEdit() const { return m_name; }
  // The package at a row of the package combo (1: no such row).
  int32_t PackageAt(int32_t row) const;
  // "Add Study": a new empty study named in the study dialog, put under
  // the template's root by OK.
  void AddStudy();
  const std::vector<HReportStudyRecord>& GetPendingStudies() const { return m_pending; }

 private:
  void Load();
  void LoadSectionBoxes();
  // After the package changed: the sections that package reports.
  void ResetSections(int32_t package);
  bool IsNameUsed(const std::string& name) const;

  HReportTemplate* m_report;
  const HReportNameList* m_names;
  int32_t m_examMode;
  std::vector<int32_t> m_packages;
  std::vector<HReportStudyRecord> m_pending;
  std::vector<HCheckBox*> m_boxes;
  HGroupBox* m_anatomy = nullptr;
  HComboBox* m_package = nullptr;
  HComboBox* m_images = nullptr;
  HEditText* m_name = nullptr;
};
