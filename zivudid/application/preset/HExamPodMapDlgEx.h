#pragma once
// The service dialog in which the probe-to-pattern map is edited probe by
// probe: for the chosen probe it lists the exam modes, each with a combo box
// of the patterns the probe offers. The dialog works on a copy regrouped by
// probe and changes the stores only on OK; Export and Export All write the
// assignments of one probe or of every probe as text files.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "zivudid/application/preset/HExamModeConfigLib.h"
#include "zivudid/application/preset/HExamPodMap.h"
#include "zivudid/framework/widgets/HBaseDialog.h"

class HComboBox;
class HLabel;
class HListView;

enum HExamPodMapDlgIds : int32_t {
  POD_DLG_ID = 915,
  POD_DLG_OK = 0x8000,
  POD_DLG_CANCEL = 0x8001,
  POD_DLG_LIST = 0x8002,
  POD_DLG_PROBE_LABEL = 0x8003,
  POD_DLG_PROBE = 0x8004,
  POD_DLG_EXPORT = 0x8005,
  POD_DLG_EXPORT_ALL = 0x8006,
  POD_DLG_MESSAGE = 0x8007,
};

struct HExamPodMapItem {
  uint16_t examMode = 0;
  uint16_t pattern = 0;
  uint16_t reserved = 0;
};
using HExamPodProbeTable = std::map<int16_t, std::vector<HExamPodMapItem>>;

// The probe's entries, or none.
std::vector<HExamPodMapItem>* ExamPodMapFindProbe(HExamPodProbeTable& table, int16_t probe);
// Regroups exam mode k's map into the probe table.
void ExamPodMapMergeExam(HExamPodProbeTable& table, uint16_t examMode, const HExamPodMap& map);
// Writes the table's patterns for exam mode k back into its map.
void ExamPodMapApplyToExam(HExamPodProbeTable& table, uint16_t examMode, HExamPodMap& map);
// Replaces the bytes a host file name may not hold by '_'; the count of
// replacements.
int32_t SanitizeFileName(std::string& destination, const char* text);

class HExamPodMapDlgEx : public HBaseDialog {
 public:
  explicit HExamPodMapDlgEx(HObject* parent);
  ~HExamPodMapDlgEx() override;
  const char* GetClassName() const override { return "HExamPodMapDlgEx"; }
  void OnChildMail(HChildMessage& record) override;
  void OnOK() override;
  void OnCancel() override;

  void OnProbeChanged();
  void CollectEdits(int16_t probe);
  void FillList(int16_t probe);
  // The text file of one probe's assignments; false when it could not be
  // written (nothing is written for a probe no exam map holds: true).
  bool WriteProbeText(int16_t probe, const char* path);
  bool Export();
  bool ExportAll(const char* folder);
  // Where Export and Export All write while no file dialog chooses.
  void SetExportFolder(const std::string& folder) { m_exportFolder = folder; }

  std::string GetExamModeName(int32_t examMode, bool longName) const;
  std::string GetPodName(int32_t pattern) const;
  uint16_t FindPodByName(const char* text) const;

  int16_t GetCurrentProbe() const { return m_probe; }
  HListView* GetList() const { return m_list; }
  HComboBox* GetProbeBox() const { return m_probeBox; }
  HExamPodProbeTable& Table() { return m_table; }
  std::string Message() const;

 private:
  void LoadData();
  void SetupControls();
  const std::vector<int32_t>& GetProbePods(int16_t probe);
  std::string ProbeFileName(int32_t index) const;

  HListView* m_list = nullptr;
  HComboBox* m_probeBox = nullptr;
  HLabel* m_message = nullptr;
  HExamPodProbeTable m_table;
  std::map<int16_t, std::vector<int32_t>> m_patternCache;
  std::vector<HExamModeDesc> m_examModes;
  std::vector<HExamPodDesc> m_patterns;
  int16_t m_probe = -1;
  std::string m_exportFolder = "D:\\EOD\\";
};
