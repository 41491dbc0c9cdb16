#pragma once
// The spooler's printers themselves, on the peripheral dialog's "Printer
// Driver" tab: each queue with its state (kept fresh every five seconds
// while the tab shows), a queue added for a printer the user names, and a
// queue's driver attributes, where it can be given a new name (the print
// services that used the old one follow) or removed.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "zivudid/framework/widgets/HBaseDialog.h"
#include "zivudid/framework/widgets/HPageCtrl.h"

class HButton;
class HEditText;
class HGroupBox;
class HLabel;
class HListView;
class HPrintSpooler;
class HTextPrinterPresetPage;

// "Ready", "Offline" or "Fail to open", as the spooler answers for the queue.
const char* PrinterStateText(HPrintSpooler& spooler, const std::string& name);

// The printer states of a tab asked again every five seconds while it
// shows: started when the tab is shown, stopped when it is left.
class HPrinterStateTimer : public HObject {
 public:
  static constexpr uint32_t kTicks = 500;  // 10-ms ticks
  explicit HPrinterStateTimer(std::function<void()> tick);
  ~HPrinterStateTimer() override { Stop(); }
  void Start();
  void Stop();
  void OnMail(HMessage& record) override;

 private:
  std::function<void()> m_tick;
  bool m_running = false;
  uint32_t m_last = 0;
};

class HPrintDriver : public HAbstractPage {
 public:
  static constexpr int32_t kPageId = 32814;
  enum ControlId : int32_t { kList = 32815, kAddButton = 32816, kDeleteButton = 32817, kAttributeButton = 32818 };
  explicit HPrintDriver(HTextPrinterPresetPage* owner);
  const char* GetClassName() const override { return "HPrintDriver"; }
  void CreateContent() override;
  void ReleaseContent() override;
  void OnPageShown() override { m_timer.Start(); }
  void OnPageLeaving() override { m_timer.Stop(); }
  void OnChildMail(HChildMessage& record) override;

  // The printer tab's printer list read again, and this list refilled.
  void RefreshPrinterList();
  // The "Status" column asked anew.
  void UpdateStates();
  void AddPrinter();
  void DeleteSelected();
  void ShowAttributes();
  const std::vector<std::string>& GetNames() const { return m_names; }
  const std::vector<std::string>& GetStates() const { return m_states; }
  HListView* GetList() const { return m_list; }
  HButton* GetButton(int32_t id) const;

 private:
  void EnableRowButtons(bool on);
  std::string SelectedName() const;

  HTextPrinterPresetPage* m_owner;
  std::vector<std::string> m_names;
  std::vector<std::string> m_states;
  HListView* m_list = nullptr;
  std::vector<HButton*> m_buttons;
  HPrinterStateTimer m_timer{[this] { UpdateStates(); }};
};

class HLocalPrinterAttributeDlg : public HBaseDialog {
 public:
  static constexpr int32_t kId = 16641;
  enum ControlId : int32_t {
    kNameEdit = 32770, kTypeField = 32771, kMakerField = 32772, kDateField = 32773, kVersionField = 32774,
    kSaveButton = 32780, kUninstallButton = 32781, kUpgradeButton = 32782, kInstallingLabel = 32783,
    kExitButton = 32784,
  };
  explicit HLocalPrinterAttributeDlg(const std::string& printer);
  ~HLocalPrinterAttributeDlg() override;
  const char* GetClassName() const override { return "HLocalPrinterAttributeDlg"; }
  // The dialog while one lives (its id lies above the fixed ids the object
  // table looks up).
  static HLocalPrinterAttributeDlg* Current();
  void OnChildMail(HChildMessage& record) override;

  void Save();
  void Uninstall();
  void Upgrade();
  // The name the printer got, empty when it kept its own.
  const std::string& GetNewName() const { return m_newName; }
  const std::string& GetHardwareId() const { return m_hardwareId; }
  HEditText* GetNameEdit() const { return m_name; }
  std::string FieldText(int32_t id) const;
  HWidget* GetControl(int32_t id) const;

 private:
  std::string m_printer;
  std::string m_hardwareId;
  std::string m_newName;
  HEditText* m_name = nullptr;
  std::vector<HWidget*> m_controls;
};

// The folder of driver files the user picks for a local installation
// (the folder dialog, which the application installs); empty when none.
using HDriverFolderChooser = std::string (*)();
void SetDriverFolderChooser(HDriverFolderChooser chooser);

class HPrinterInstallTool;
class HMultiText;

// "Local Printer Install": the installation tool's progress and outcome;
// Exit closes it once the installation is over.
class HPrintInstallDlg : public HBaseDialog {
 public:
  static constexpr int32_t kId = 16644;
  enum ControlId : int32_t { kExitButton = 0x4002 };
  HPrintInstallDlg();
  ~HPrintInstallDlg() override;
  const char* GetClassName() const override { return "HPrintInstallDlg"; }
  void OnChildMail(HChildMessage& record) override;
  // Installs the printers that need a driver from the folder's drivers;
  // true when one was installed. The outcome stays shown.
  bool InstallLocalPrinter(const std::string& folder);
  // A new driver from the folder for the present device of that hardware
  // id (the queue serving it keeps its name); true when installed.
  bool UpdateDriver(const std::string& folder, const std::string& hardwareId);
  // The installation dialog made last, while it lives.
  static HPrintInstallDlg* Current() { return s_current; }
  std::string GetStatusText() const;
  std::string GetDetailText() const;
  HWidget* GetExitButton() const { return m_exit; }
  // The installation tool's events, answered for the dialog made last.
  static int32_t OnInstallEvent(int32_t event, const void* first, const void* second, const void* third);
  // The button becomes "Abort" until the user clicks it (or the title):
  // the installation is marked failed and aborted.
  int32_t WaitForMedia();
  // False when other installations are still pending after 31 pauses of a
  // second.
  bool WaitNoPendingInstalls();
  bool HasFailed() const { return m_failed; }

 private:
  static bool OnSearchFolder(const char* folder);
  void SetStatus(const std::string& text);
  void SetDetail(const std::string& text);
  bool Finish(bool result);
  // The dialog the tool's callbacks write into.
  static HPrintInstallDlg* s_current;
  HMultiText* m_status = nullptr;
  HMultiText* m_detail = nullptr;
  HWidget* m_exit = nullptr;
  bool m_failed = false;
  int32_t m_pendingWaits = 0;
  int32_t m_answer = 1;  // 1 the button, 2 the title
};

// "Add Printer Wizard": a printer is added from a folder of driver files
// (the printers on local ports that need one), from the printers found by
// searching the network, or by connecting to what the user types: a shared
// printer (\\server\printer), every printer a server shares (\\server), or
// a device's address (ipp, ipps, http, socket or lpd). The search needs the
// file-server client and stays disabled without one.
class HAddPrinterDlg : public HBaseDialog {
 public:
  static constexpr int32_t kId = 16642;
  enum ControlId : int32_t {
    kGroup = 0x8000, kLocalRadio = 0x8002, kSearchRadio = 0x8004, kConnectRadio = 0x8005, kAddressEdit = 0x8006,
    kStatus = 0x8008, kNextButton = 0x8009, kCancelButton = 0x800A,
  };
  HAddPrinterDlg();
  ~HAddPrinterDlg() override;
  const char* GetClassName() const override { return "HAddPrinterDlg"; }
  // The wizard open now (its id is of the dynamic range: it has no owner
  // to be found through).
  static HAddPrinterDlg* Current() { return s_current; }
  void OnChildMail(HChildMessage& record) override;
  // "Next": with "Add Local Printer" the installation from the folder the
  // user picks; with the search its dialog; else the typed name connected;
  // false with the status line or a box saying why.
  bool Next();
  bool OnNext() { return Next(); }
  // A shared printer, a server's printers or an address; 0 when connected
  // (the wizard ends), else the code shown.
  int32_t ConnectToName(const std::string& name);
  int32_t ConnectWithAccount(const std::string& name, bool server);
  // The local installation from a folder, its dialog shown until Exit
  // unless told not to wait (tests read the dialog's texts instead).
  bool InstallFromFolder(const std::string& folder, bool waitForExit = true);
  void SelectWay(int32_t radioPosition);
  const std::string& GetInstallStatus() const { return m_installStatus; }
  HEditText* GetAddressEdit() const { return m_address; }
  const std::string& GetStatusText() const { return m_statusText; }
  const std::string& GetAddedName() const { return m_added; }
  // The queue name an address gives: its last path part (or its host),
  // with what a queue name cannot hold turned into '_'; empty when none.
  static std::string QueueNameFor(const std::string& address);

 private:
  void SetStatus(const char* text);
  bool ConnectTyped();
  static HAddPrinterDlg* s_current;
  std::string m_provider;
  HGroupBox* m_group = nullptr;
  HEditText* m_address = nullptr;
  HLabel* m_status = nullptr;
  std::string m_statusText;
  std::string m_added;
  std::string m_installStatus;
};

class HComboBox;

// "Search Network Printer Wizard": the network's domains, a domain's
// servers and the printers of every server chosen so far in the dialog;
// OK connects the selected printers.
class HSearchPrinterDlg : public HBaseDialog {
 public:
  static constexpr int32_t kId = 16643;
  enum ControlId : int32_t {
    kScope = 0x8000, kServerCombo = 0x8003, kDomainCombo = 0x8004, kPrinterList = 0x8005, kCancelButton = 0x8006,
    kOkButton = 0x8007,
  };
  explicit HSearchPrinterDlg(HAddPrinterDlg* wizard);
  ~HSearchPrinterDlg() override;
  const char* GetClassName() const override { return "HSearchPrinterDlg"; }
  static HSearchPrinterDlg* Current() { return s_current; }
  void OnChildMail(HChildMessage& record) override;
  void FillDomains();
  void OnDomainChosen(int16_t index);
  void OnServerChosen(int16_t index);
  void OnOk();
  HComboBox* GetDomainCombo() const { return m_domains; }
  HComboBox* GetServerCombo() const { return m_servers; }
  HListView* GetPrinterList() const { return m_printers; }

 private:
  static HSearchPrinterDlg* s_current;
  std::string m_provider;
  std::vector<std::string> m_names;
  std::vector<std::string> m_listed;
  HAddPrinterDlg* m_wizard;
  HComboBox* m_domains = nullptr;
  HComboBox* m_servers = nullptr;
  HListView* m_printers = nullptr;
};
