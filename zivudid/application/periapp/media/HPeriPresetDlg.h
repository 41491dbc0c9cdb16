#pragma once
// The peripheral settings: a page control with the "Printer" tab (the print
// services listed with name, type, printer, status and default, a service
// added by name and type, removed or made the default, and the selected one
// given a printer, paper and orientation and saved with "OK"; the name and
// type of a new service and a new name come from their own small dialog) and the
// "Recorder" tab (the video recorders' settings and the recorder in use),
// and the "Display" tab (video input and output, and the display's colour
// temperature, which the display shows as soon as it is chosen).
// "Apply" stores both and closes; Cancel closes, giving back the record as it
// was when the dialog opened if "Load Factory" replaced it meanwhile, and the
// display the colour temperature the record keeps and the brightness it had
// before the factory load.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/application/periapp/media/HPrintServiceEditor.h"
#include "zivudid/framework/widgets/HBaseDialog.h"
#include "zivudid/framework/widgets/HPageCtrl.h"

class HButton;
class HPrintDriver;
class HPrinterStateTimer;
class HComboBox;
class HEditBox;
class HGroupBox;
class HLabel;
class HListView;

// An installed printer as the printer tab lists it.
struct _TEXT_PRINTER_INFO {
  char name[256] = {};
};
// The spooler's printers as the tab offers them: fax queues (a name holding
// "fax" or "FAX") and "PDFCreator" left out, names too long for an entry
// dropped.
std::vector<_TEXT_PRINTER_INFO> OfferedPrinters(const std::vector<std::string>& names);
// Whether a printer driver is one of the dedicated video printers the
// configuration names (VIDEO_PRINTER_DRIVERS, separated by ';', compared
// without case).
bool IsDedicatedVideoPrinter(const std::string& driver);

class HTextPrinterPresetPage;

// The service page: the services listed with name, type, printer, status
// and default, and the selected one edited.
class HPrintService : public HAbstractPage {
 public:
  static constexpr int32_t kPageId = 32774;
  enum ControlId : int32_t {
    kServiceList = 32775,
    kAttributeGroup = 32776,
    kNameBox = 32779,
    kPrinterBox = 32781,
    kPaperBox = 32783,
    kOrientationBox = 32785,
    kRowsBox = 32789,
    kColumnsBox = 32791,
    kAlignBox = 32793,
    kMarginGroup = 32794,
    kTopBox = 32799,
    kBottomBox = 32800,
    kLeftBox = 32801,
    kRightBox = 32802,
    kSizeText = 32803,
    kPortBox = 32805,
    kPrinterTypeBox = 32807,
    kOkButton = 32808,
    kTypeBox = 32809,
    kAddButton = 32810,
    kRemoveButton = 32811,
    kRenameButton = 32812,
    kDefaultButton = 32813,
  };
  explicit HPrintService(HTextPrinterPresetPage& owner);
  ~HPrintService() override;
  const char* GetClassName() const override { return "HPrintService"; }
  void CreateContent() override;
  void ReleaseContent() override;
  // While the tab shows, the services' printer states are asked every five
  // seconds.
  void OnPageShown() override;
  void OnPageLeaving() override;
  void OnChildMail(HChildMessage& record) override;
  // "N/A" for an analog service; "Fail to open" for a printer the spooler
  // does not list; else the printer's state.
  std::string ServiceStatus(int32_t index) const;
  void UpdateStatus();

  HListView* GetList() const { return m_list; }
  HComboBox* GetCombo(int32_t id) const;
  HEditBox* GetNameBox() const { return m_name; }
  // The orientation's buttons: 1 "Landscape", 2 "Portrait".
  HGroupBox* GetOrientation() const { return m_orientation; }
  // A control of the selected service's attributes; null for none.
  HGraphObject* GetControl(int32_t id) const;
  // The attributes lie on the tab, which hands their notices here.
  bool HoldsControl(int32_t id) const;
  // A notice of the page's controls acted on; false when it is not one.
  bool TakeNotice(HChildMessage& record);
  // The attributes deleted, before the tab deletes its children.
  void DropAttributes();
  const std::vector<HPrinterPaper>& Papers() const { return m_papers; }
  // The entry of the list's selected row; -1 without one.
  int32_t SelectedService() const;
  // The button's action, as its click runs it.
  void Press(int32_t buttonId);
  // The dialog's OK: the shown service's boxes taken and the table stored.
  void Store();
  // The table listed again (after the tab read it anew).
  void Refill();

 private:
  // The "Printer Attribute" group and its controls, on the tab under the
  // page control.
  void BuildAttributes();
  void FillList(int32_t selectIndex);
  void ShowService(int32_t index);
  // The printer, paper and orientation boxes into the selected entry.
  void TakeBoxes(int32_t index);
  // The same at once for the selected entry, its size text and margins shown.
  void TakePaperChoice();
  // The papers of the printer (its own list as offered, else the built-in
  // one) into the paper box. A dedicated video printer prints on its own
  // default paper: the entry takes it and the box is locked.
  void FillPapers(const std::string& printer, int32_t index);
  // The boxes a service of the type shows: printer and paper for the
  // report, the page layout too for a digital print, the printer type alone
  // for an analog one.
  void ShowControlsOf(int32_t type);
  // A layout box chosen: its word of the selected entry.
  void TakeLayoutBox(int32_t id, int32_t row);
  void SelectLayout(int32_t index);

  // The tab's table and printers.
  HTextPrinterPresetPage& m_owner;
  HPrintServiceEditor& m_editor;
  const std::vector<_TEXT_PRINTER_INFO>& m_printers;
  HListView* m_list = nullptr;
  HEditBox* m_name = nullptr;
  HLabel* m_type = nullptr;
  HLabel* m_size = nullptr;
  HGroupBox* m_orientation = nullptr;
  std::vector<HComboBox*> m_combos;
  // The attribute controls this page made on the tab, in making order.
  std::vector<HGraphObject*> m_hosted;
  // The service-type controls and the types (bit per type) that show each.
  std::vector<std::pair<HGraphObject*, uint8_t>> m_typed;
  int32_t m_shownType = 255;
  std::vector<int32_t> m_rows;  // entry index per list row
  std::vector<HPrinterPaper> m_papers;  // the paper box's rows
  std::unique_ptr<HPrinterStateTimer> m_timer;
};

// The "Printer" tab: the working and saved service tables and the
// installed printers, and a page control holding the service page.
class HTextPrinterPresetPage : public HAbstractPage {
 public:
  static constexpr int32_t kPageId = 32772;
  static constexpr int32_t kServicePages = 32773;
  using ControlId = HPrintService::ControlId;
  static constexpr int32_t kServiceList = HPrintService::kServiceList, kNameBox = HPrintService::kNameBox,
                           kPrinterBox = HPrintService::kPrinterBox, kPaperBox = HPrintService::kPaperBox,
                           kOrientationBox = HPrintService::kOrientationBox, kRowsBox = HPrintService::kRowsBox,
                           kColumnsBox = HPrintService::kColumnsBox, kAlignBox = HPrintService::kAlignBox,
                           kTopBox = HPrintService::kTopBox, kBottomBox = HPrintService::kBottomBox,
                           kLeftBox = HPrintService::kLeftBox, kRightBox = HPrintService::kRightBox,
                           kSizeText = HPrintService::kSizeText, kPortBox = HPrintService::kPortBox,
                           kPrinterTypeBox = HPrintService::kPrinterTypeBox, kOkButton = HPrintService::kOkButton,
                           kTypeBox = HPrintService::kTypeBox, kAddButton = HPrintService::kAddButton,
                           kRemoveButton = HPrintService::kRemoveButton, kRenameButton = HPrintService::kRenameButton,
                           kDefaultButton = HPrintService::kDefaultButton;
  explicit HTextPrinterPresetPage(HObject* asker);
  ~HTextPrinterPresetPage() override;
  const char* GetClassName() const override { return "HTextPrinterPresetPage"; }
  void CreateContent() override;
  void ReleaseContent() override;
  void OnPageShown() override;
  void OnPageLeaving() override;

  HPrintServiceEditor& Editor() { return m_editor; }
  const std::vector<_TEXT_PRINTER_INFO>& Printers() const { return m_printers; }
  // The spooler's printers read again (a queue was added, renamed or removed).
  void RefreshPrinters();
  // The service page while the tab shows; null otherwise.
  HPrintService* ServicePage() const { return m_service; }
  void OnChildMail(HChildMessage& record) override;
  HGroupBox* GetOrientation() const;
  HListView* GetList() const;
  HComboBox* GetCombo(int32_t id) const;
  HEditBox* GetNameBox() const;
  int32_t SelectedService() const;
  void Press(int32_t buttonId);
  // The dialog's OK: the shown service's boxes taken and the table stored.
  void Store();
  // After a factory load: every entry counts as edited, the table is read
  // again and listed.
  void Reload();

 private:
  HPrintServiceEditor m_editor;
  std::vector<_TEXT_PRINTER_INFO> m_printers;
  HPageCtrl* m_pages = nullptr;
  HPrintService* m_service = nullptr;
};

// A tab over a copy of the peripheral record whose lists each write words of
// the copy when chosen; the dialog's OK stores what the tab owns.
class HPeriRecordPage : public HAbstractPage {
 public:
  HPeriRecordPage(int32_t pageId, HObject* asker);
  void ReleaseContent() override { m_combos.clear(); }
  void OnChildMail(HChildMessage& record) override;

  HComboBox* GetCombo(int32_t id) const;
  // The list's choice into the copy, as its notice does.
  virtual void Choose(int32_t id, int32_t index) = 0;
  int32_t Field(uint32_t offset) const;
  // Reads the store's record again (after a factory load) and shows it.
  virtual void Reload();

 protected:
  // A label and its list of rows (translated) as the page's own.
  HComboBox* AddList(int32_t id, const char* label, int32_t x, int32_t y, const std::vector<const char*>& rows);
  // Each list shows the row of the copy's value.
  virtual void SelectStored() = 0;
  virtual bool IsOwnList(int32_t id) const = 0;

  HObject* m_asker;
  std::vector<uint8_t> m_record;
  std::vector<HComboBox*> m_combos;
};

// The recorder settings over a copy of the peripheral record: each list
// writes its field into the copy when chosen; the dialog's OK stores them.
class HDVDPresetPage : public HPeriRecordPage {
 public:
  static constexpr int32_t kPageId = 32819;
  enum ControlId : int32_t {
    kBaudRate = 32822,
    kCurrentRecorder = 32824,
    kInputChannel = 32830,
    kOutputMode = 32831,
    kRecordQuality = 32832,
    kLanguage = 32833,
    kMedium = 32834,
  };
  explicit HDVDPresetPage(HObject* asker) : HPeriRecordPage(kPageId, asker) {}
  const char* GetClassName() const override { return "HDVDPresetPage"; }
  void CreateContent() override;
  void Choose(int32_t id, int32_t index) override;
  // The recorder fields of the copy into the store's record.
  void Store();

 private:
  void SelectStored() override;
  bool IsOwnList(int32_t id) const override;
};

// The video input, video output and LCD settings over an edited and a saved
// copy of the peripheral record; the dialog's OK stores them.
class HDisplayPresetPage : public HPeriRecordPage {
 public:
  static constexpr int32_t kPageId = 32836;
  enum ControlId : int32_t {
    kColorTemperature = 32839,
    kLoadBrightness = 32843,
    kSaveBrightness = 32844,
    kOutputSize = 32846,
    kOutputMode = 32852,
    kMicrophone = 32857,
    kVideoInputPort = 32858,
    kAudioInputPort = 32859,
    kInputMode = 32863,
  };
  explicit HDisplayPresetPage(HObject* asker) : HPeriRecordPage(kPageId, asker) { Reload(); }
  const char* GetClassName() const override { return "HDisplayPresetPage"; }
  void CreateContent() override;
  void OnChildMail(HChildMessage& record) override;
  void Choose(int32_t id, int32_t index) override;
  bool HasChanges() const { return m_record != m_saved; }
  // The colour temperature chosen differs from the stored one (the choice
  // is on the display already).
  bool ColourTemperatureEdited() const;
  void Reload() override;
  // The default brightness of the edited copy.
  void SetBrightness(int32_t level);
  // The edited copy's input and output words into the store; the video
  // print service hears of changed input ports.
  void Store();

 private:
  // The row that shows the copy's value of the list; -1 when none does.
  int32_t ShownRow(int32_t id) const;
  void SelectStored() override;
  bool IsOwnList(int32_t id) const override;

  std::vector<uint8_t> m_saved;  // the copy as stored; m_record is the edited one
};

class HPeriPresetDlg : public HBaseDialog {
 public:
  static constexpr int32_t kId = 387;
  enum ControlId : int32_t {
    kDriverLabel = 32768,
    kApply = 32769,
    kLoadFactory = 32770,
    kPages = 32771,
    // the printer tab's, kept here for the program's callers
    kServiceList = HTextPrinterPresetPage::kServiceList,
    kNameBox = HTextPrinterPresetPage::kNameBox,
    kPrinterBox = HTextPrinterPresetPage::kPrinterBox,
    kPaperBox = HTextPrinterPresetPage::kPaperBox,
    kOrientationBox = HTextPrinterPresetPage::kOrientationBox,
    kSizeText = HTextPrinterPresetPage::kSizeText,
    kOkButton = HTextPrinterPresetPage::kOkButton,
    kTypeBox = HTextPrinterPresetPage::kTypeBox,
    kAddButton = HTextPrinterPresetPage::kAddButton,
    kRemoveButton = HTextPrinterPresetPage::kRemoveButton,
    kRenameButton = HTextPrinterPresetPage::kRenameButton,
    kDefaultButton = HTextPrinterPresetPage::kDefaultButton,
  };

  explicit HPeriPresetDlg(HObject* parent);
  const char* GetClassName() const override { return "HPeriPresetDlg"; }
  void OnChildMail(HChildMessage& record) override;
  void OnCancel() override;

  HPageCtrl* Pages() const { return m_pages; }
  HTextPrinterPresetPage* PrinterPage() const { return m_printer; }
  HDVDPresetPage* RecorderPage() const { return m_recorder; }
  HDisplayPresetPage* DisplayPage() const { return m_display; }
  HPrintDriver* DriverPage() const { return m_driver; }
  HPrintServiceEditor& Editor() { return m_printer->Editor(); }
  HListView* GetList() const { return m_printer->GetList(); }
  HComboBox* GetCombo(int32_t id) const { return m_printer->GetCombo(id); }
  HGroupBox* GetOrientation() const { return m_printer->GetOrientation(); }
  HEditBox* GetNameBox() const { return m_printer->GetNameBox(); }
  int32_t SelectedService() const { return m_printer->SelectedService(); }
  void Press(int32_t buttonId);
  // "Load Factory": false when there is no factory record, the user declines
  // or the store refuses.
  bool LoadFactory();
  bool FactoryLoaded() const { return m_factoryLoaded != 0; }
  bool HasChanges() const { return m_printer->Editor().HasChanges() || m_display->HasChanges(); }
  const std::vector<uint8_t>& Backup() const { return m_backup; }

 private:
  void ReadBackup();

  HPageCtrl* m_pages = nullptr;
  HTextPrinterPresetPage* m_printer = nullptr;
  HDVDPresetPage* m_recorder = nullptr;
  HDisplayPresetPage* m_display = nullptr;
  HPrintDriver* m_driver = nullptr;
  int32_t m_factoryLoaded = 0;
  // The display's level before the first factory load, which Cancel gives
  // back; -1 when the display had taken none.
  int32_t m_levelBeforeFactory = -1;
  std::vector<uint8_t> m_backup;
};
