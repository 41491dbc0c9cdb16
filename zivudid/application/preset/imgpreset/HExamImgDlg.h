#pragma once
// The image preset panel of the Setup screen (object 843): the stored start
// values of the imaging parameters for one exam mode and one probe, one tab
// page per imaging mode. It edits a working copy of the image preset record
// and hands it to the exam mode's store on "Apply", or when the Setup tree
// asks it to save before it leaves the panel.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/application/preset/imgpreset/HPresetPageBase.h"
#include "zivudid/component/imaging/presets/HImgPresetRecord.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

class HComboBox;
class HPageCtrl;
class HPresetPathChooser;
class HParaPresetRangeManager;

// A probe the system knows by name.
struct ImgPresetProbeDesc {
  char name[16] = {};
  int16_t id = 0;
  uint8_t type = 0;
};

class HExamImgDlg : public HPanelCtrl, public HImgPresetPageHost {
 public:
  static constexpr int32_t kWidth = 824, kHeight = 730;
  enum : int32_t {
    kExamCombo = 0x8000,
    kRecordCurrent = 0x8001,
    kLoadFactory = 0x8002,
    // The copy-source probe box and the "Test" button share their id: the
    // box reports a choice, the button a click.
    kCopySource = 0x8003,
    kTest = 0x8003,
    kCopy = 0x9005,
    kExamLabel = 0x8004,
    kPages = 0x8005,
    kMenuPreset = 0x81B4,
    kApply = 0x81B5,
    kExport = 0x81B6,
    kImport = 0x81B7,
  };

  HExamImgDlg(HObject* parent, int32_t id, int16_t x, int16_t y, int16_t examMode, int16_t probe);
  ~HExamImgDlg() override;
  const char* GetClassName() const override { return "HExamImgDlg"; }
  void OnMail(HMessage& record) override;
  void OnChildMail(HChildMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;
  bool HasUnsavedChanges() override { return IsModified(); }
  void SaveChanges() override { Apply(); }

  bool IsModified();
  bool IsClean() const override { return m_saved.SameBlockA(m_working) && m_saved.SameBlockB(m_working); }
  void TakeShownValues(HPresetPageBase* page) override;
  void Apply();
  int16_t GetExamMode() const { return m_examMode; }
  int16_t GetProbe() const { return m_probe; }
  const ImgPresetRecord& GetWorkingRecord() const { return m_working; }
  HPageCtrl* GetPageCtrl() const { return m_pages; }
  HPresetPageBase* CurrentPage() const;
  const std::vector<int16_t>& GetProbeIds() const { return m_probeIds; }
  int32_t GetCopySource() const { return m_copySource; }
  HComboBox* GetCopySourceCombo() const { return m_copyCombo; }
  // Gives the current probe every exam mode's probe values of the copy
  // source, stored at once; the working record takes those of its exam mode
  // and keeps its exam-mode values.
  void CopyFromProbe();
  // "Record Current": the working record takes the running parameters'
  // values; nothing changes when the image presets take none.
  void RecordCurrent();
  // "Load Factory": after the user confirms, the working record becomes the
  // exam mode's factory record; the factory set is kept by the next Apply
  // and dropped when the panel goes without one.
  void LoadFactory();
  const std::vector<int16_t>& GetFactoryExamModes() const { return m_factoryModes; }
  const std::vector<ImgPresetProbeDesc>& GetProbeDescriptors() const { return m_descriptors; }

  // Export and Import write and read all preset data as the backup page's
  // "Export All" and "Import All" do, with the same chooser of paths.
  void ExportData();
  void ImportData();
  // The transfer buttons and Apply are off while a transfer runs.
  void BeginProgress();
  void EndProgress();
  // The working record again from the stores, after an import that may have
  // replaced them.
  void ReloadAfterImport();
  void SetPathChooser(HPresetPathChooser* chooser) { m_chooser = chooser; }

  // The text of a probe combo entry: name, colon, id as "%02Xh".
  static std::string ProbeEntryText(const ImgPresetProbeDesc& d);

 private:
  void BuildControls();
  void EnableTransferButtons(bool on);
  // Removes the pages this unit has no use for (the project switches keep
  // some of them).
  void ApplyPageAvailability();
  // Hides what the panel keeps only for its mails and shows the selection.
  void InitialShow();
  void BuildProbeDescriptors();
  void FillExamModeCombo();
  void FillProbeCombo(HComboBox* combo);
  void FillCopySourceCombo();
  void RefreshProbeCombos();
  void LoadRecord(int32_t flag);
  std::unique_ptr<ImgPresetRecord> FetchRecord(int16_t examMode, int16_t probe);
  void ShowProbeOnPage();
  void RefreshCurrentPage(int32_t flag);
  void OnExamModeChanged();
  void OnProbeChanged(HComboBox* combo);
  void SyncPendingRecords();
  int16_t FirstExamModeOfProbe();
  void SetHeaderFromSelection();
  bool InGroup(const std::vector<int16_t>& group) const;

  HComboBox* m_examCombo = nullptr;
  HPageCtrl* m_pages = nullptr;
  HComboBox* m_currentProbeCombo = nullptr;
  HComboBox* m_copyCombo = nullptr;
  int32_t m_copySource = -1;
  std::vector<int16_t> m_probeIds;
  std::vector<int16_t> m_examModeIds;
  std::vector<std::string> m_examModeNames;
  ImgPresetRecord m_working;
  ImgPresetRecord m_saved;
  int16_t m_examMode = 0;
  int16_t m_probe = 0;
  std::vector<int16_t> m_typeGroups[3];
  std::vector<ImgPresetProbeDesc> m_descriptors;
  std::vector<std::unique_ptr<ImgPresetRecord>> m_pending;
  std::vector<int16_t> m_factoryModes;  // exam modes "Load Factory" replaced
  bool m_factoryApplied = false;
  std::string m_examText, m_probeText;
  HPresetPathChooser* m_chooser = nullptr;  // not owned; none: the backup page's own
  std::unique_ptr<HParaPresetRangeManager> m_ranges;
};

// The Setup opener of "Image Preset", and the probe id map installed into
// the image preset stores.
// The image preset stores' links to the probe data and the exam-mode
// library; before the preset tree is built, so that a fresh set holds an
// entry for every known probe.
void InstallImagePresetHooks();
void RegisterImagePresetPage();
