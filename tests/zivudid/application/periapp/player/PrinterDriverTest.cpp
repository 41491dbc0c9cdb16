// The peripheral dialog's "Printer Driver" tab on the headless desktop, over
// a spooler and a preset store of the test's own: each queue's state and its
// five-second refresh, a new name that the print services follow in the
// store and in the open editor, the read-only attributes of a network
// printer, and a queue added for a typed printer address.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "WidgetHarness.h"
#include "src/kernel/KernelGlue.h"
#include "support/BoxTexts.h"
#include "support/PrivateCupsd.h"
#include "support/PrivateSmbd.h"
#include "support/RunProgram.h"
#include "support/TempRoot.h"
#include "zivudid/application/periapp/media/HPrinterInstallTool.h"
#include "zivudid/application/periapp/media/HAccountLoadDlg.h"
#include "zivudid/application/preset/keypresets/HSmbShareClient.h"
#include "src/kernel/HEnvironmentConfig.h"
#include <sys/stat.h>
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/application/periapp/media/HNetPrinter.h"
#include "zivudid/application/periapp/media/HPeriPresetDlg.h"
#include "zivudid/application/periapp/media/HPrintDriver.h"
#include "zivudid/application/periapp/media/HPrintServiceMng.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/peripheral/Print/localprint/HLocalPrintDC.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/commontool/HIniProfile.h"

namespace {

class FakeSpooler : public HPrintSpooler {
 public:
  int32_t CheckPrinter(const std::string& name) override {
    const auto it = states.find(name);
    return it == states.end() ? PRINT_ERR_FAILED : it->second;
  }
  bool Submit(const std::string&, const std::string&, const std::string&) override { return false; }
  bool ListPrinters(std::vector<std::string>& names) override {
    names = order;
    return true;
  }
  bool GetPrinterDriver(const std::string& name, HPrinterDriverInfo& info) override {
    if (!states.count(name)) return false;
    info.model = "Laser Jet 5";
    info.manufacturer = "Laser";
    return true;
  }
  bool ListPapers(const std::string& name, std::vector<HSpoolPaper>& papers) override {
    papers.clear();
    if (name != "Ward") return false;
    HSpoolPaper a4{9, "A4", 2100, 2970, {4.23, 4.23, 1.0, 33.4}};
    HSpoolPaper roll{300, "roll_max", 1000, 1500, {}};
    HSpoolPaper letter{1, "Letter", 2159, 2794, {}};
    papers = {a4, roll, letter};
    return true;
  }
  bool RenamePrinter(const std::string& from, const std::string& to) override {
    renames.push_back(from + ">" + to);
    for (std::string& n : order)
      if (n == from) n = to;
    states[to] = states[from];
    states.erase(from);
    return true;
  }
  bool AddPrinter(const std::string& name, const std::string& uri) override {
    added.push_back(name + "=" + uri);
    order.push_back(name);
    states[name] = PRINT_ERR_NONE;
    return true;
  }
  std::vector<std::string> order = {"Ward", "Lobby", "Gone"};
  std::map<std::string, int32_t> states = {{"Ward", PRINT_ERR_NONE}, {"Lobby", PRINT_ERR_OFFLINE}};
  std::vector<std::string> renames, added;
};

// The preset store's service table (part 12) and nothing else.
class FakeStore : public HObject {
 public:
  explicit FakeStore(HObject* parent) : HObject(parent, PRINTER_STORE_ID), table(PrintServiceTable::kBytes, 0) {
    PrintServiceTable t(table);
    const struct {
      int32_t index;
      const char* name;
      const char* printer;
    } services[] = {{0, "Report Print", "Ward"}, {1, "Ward Laser", "Ward"}, {2, "Lobby", "Lobby"}};
    for (const auto& s : services) {
      uint8_t* e = t.Entry(s.index);
      std::strcpy(reinterpret_cast<char*>(e + PRINT_ENTRY_NAME), s.name);
      std::strcpy(reinterpret_cast<char*>(e + PRINT_ENTRY_PRINTER), s.printer);
      e[PRINT_ENTRY_IN_USE] = 1;
      e[PRINT_ENTRY_TYPE] = s.index == 0 ? 0 : 1;
    }
    // A slot not in use keeps what it holds.
    std::strcpy(reinterpret_cast<char*>(t.Entry(3) + PRINT_ENTRY_PRINTER), "Ward");
    table[0] = 3;
  }
  void OnMail(HMessage& r) override {
    if (r.param != 12) return;
    if (r.mailId == MAIL_PERI_GET) std::memcpy(reinterpret_cast<void*>(r.data), table.data(), table.size());
    if (r.mailId == MAIL_PERI_STORE) {
      std::memcpy(table.data(), reinterpret_cast<const void*>(r.data), table.size());
      ++stores;
    }
  }
  std::string Printer(int32_t index) {
    return reinterpret_cast<const char*>(PrintServiceTable(table).Entry(index) + PRINT_ENTRY_PRINTER);
  }
  std::vector<uint8_t> table;
  int stores = 0;
};

// A dialog holding the printer tab's model and the driver tab, as the
// peripheral dialog does.
class Host : public HBaseDialog {
 public:
  explicit Host(HObject* asker) : HBaseDialog(nullptr, 17001, 0, 0, 800, 600, GetDialogFactory(0)) {
    CreateChildMailQueue(16);
    printer = new HTextPrinterPresetPage(asker);
    driver = new HPrintDriver(printer);
    pages = GetDialogFactory(0)->CreatePageCtrl(this, 2, 10, 30, 780, 560);
    pages->AddPage("Printer", printer);
    pages->AddPage("Printer Driver", driver);
    pages->SetCurrentPage(driver);
  }
  HTextPrinterPresetPage* printer;
  HPrintDriver* driver;
  HPageCtrl* pages;
};

class PrinterDriver : public WidgetHarness {
 protected:
  PrinterDriver() { GetPageDeviceSettings().spooler = &spooler; }
  ~PrinterDriver() override { GetPageDeviceSettings().spooler = nullptr; }
  static void Click(HObject* target, int32_t control) {
    HChildMessage m;
    m.senderId = control;
    m.mailId = WN_CLICK;
    if (auto* page = dynamic_cast<HAbstractPage*>(target)) page->OnChildMail(m);
    if (auto* dialog = dynamic_cast<HBaseDialog*>(target)) dialog->OnChildMail(m);
  }

  FakeSpooler spooler;
  BoxTexts boxes{App()};
  FakeStore store{App()};
  HObject asker;
};

TEST_F(PrinterDriver, EachQueueShowsItsStateAndTheStatesAreAskedAgainEveryFiveSeconds) {
  Host host(&asker);
  HPrintDriver* page = host.driver;
  EXPECT_EQ(page->GetNames(), (std::vector<std::string>{"Ward", "Lobby", "Gone"}));
  EXPECT_EQ(page->GetStates(), (std::vector<std::string>{"Ready", "Offline", "Fail to open"}));
  EXPECT_STREQ(page->GetList()->GetItemText(1, 1), "Offline");
  EXPECT_TRUE(page->GetButton(HPrintDriver::kAttributeButton)->IsOwnEnabled()) << "row 0 selected";
  spooler.states["Lobby"] = PRINT_ERR_NONE;
  for (int i = 0; i < 499; ++i) KernelTickIncrement();
  Idle(1);
  EXPECT_EQ(page->GetStates()[1], "Offline") << "not yet five seconds";
  KernelTickIncrement();
  Idle(1);
  EXPECT_EQ(page->GetStates()[1], "Ready");
  EXPECT_STREQ(page->GetList()->GetItemText(1, 1), "Ready");
  // Another tab: the states rest.
  host.pages->SetCurrentPage(host.printer);
  spooler.states["Lobby"] = PRINT_ERR_OFFLINE;
  for (int i = 0; i < 600; ++i) KernelTickIncrement();
  Idle(1);
  EXPECT_EQ(page->GetStates()[1], "Ready");
}

// The printer tab's services show their printers' states, asked again every
// five seconds while that tab shows; a printer the spooler does not list
// fails to open.
TEST_F(PrinterDriver, TheServicesShowTheirPrintersStatesAndTheTabAsksAgain) {
  std::strcpy(reinterpret_cast<char*>(PrintServiceTable(store.table).Entry(2) + PRINT_ENTRY_PRINTER), "Elsewhere");
  Host host(&asker);
  host.pages->SetCurrentPage(host.printer);
  auto column = [&] {
    std::vector<std::string> states;
    for (int32_t r = 0; r < host.printer->GetList()->GetItemCount(); ++r)
      states.emplace_back(host.printer->GetList()->GetItemText(3, r));
    return states;
  };
  EXPECT_EQ(column(), (std::vector<std::string>{"Ready", "Ready", "Fail to open"}));
  spooler.states["Ward"] = PRINT_ERR_OFFLINE;
  for (int i = 0; i < 500; ++i) KernelTickIncrement();
  Idle(1);
  EXPECT_EQ(column(), (std::vector<std::string>{"Offline", "Offline", "Fail to open"}));
}

// A digital service on "Ward" offers that printer's standard papers; A4
// landscape is stored turned (297.0mm * 210.0mm) with the margins the
// printer's edges give (1 + int(1.5 x mm), at most 50).
TEST_F(PrinterDriver, APrintersOwnPapersAndEdgesGiveTheServicesPaperAndMargins) {
  Host host(&asker);
  host.pages->SetCurrentPage(host.printer);
  // The printer tab's service page edits the service.
  HPrintService* tab = host.printer->ServicePage();
  ASSERT_NE(tab, nullptr);
  tab->GetList()->SetCurSel(1, true);  // "Ward Laser", printing on "Ward"
  HChildMessage select;
  select.senderId = HTextPrinterPresetPage::kServiceList;
  select.mailId = LV_MAIL_SELECTION;
  tab->OnChildMail(select);
  std::vector<std::string> names;
  for (const HPrinterPaper& p : tab->Papers()) names.push_back(p.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Letter", "A4"})) << "Letter, A4, B5, A6 of a standard printer";
  tab->GetCombo(HTextPrinterPresetPage::kPaperBox)->SetCurSel(1);
  tab->GetOrientation()->SetCheckedIndex(1);  // "Landscape"
  tab->Press(HTextPrinterPresetPage::kOkButton);
  const uint8_t* e = PrintServiceTable(store.table).Entry(1);
  auto word = [&](uint32_t field) { return static_cast<int32_t>(GetLE32(e + field)); };
  EXPECT_EQ(word(PRINT_ENTRY_PAPER_CODE), 9);
  EXPECT_EQ(PaperSizeText(word(PRINT_ENTRY_WIDTH), word(PRINT_ENTRY_HEIGHT)), "297.0mm * 210.0mm");
  EXPECT_EQ((std::vector<int32_t>{word(PRINT_ENTRY_LEFT), word(PRINT_ENTRY_RIGHT), word(PRINT_ENTRY_TOP),
                                  word(PRINT_ENTRY_BOTTOM)}),
            (std::vector<int32_t>{7, 7, 2, 50}));
}

// "PDFCreator" is refused; "Ward2" renames the queue, and every service in
// use that printed on "Ward" prints on "Ward2", in the store and in the
// editor; the other service and the empty slot keep theirs.
TEST_F(PrinterDriver, ANewNameReachesTheServicesThatPrintedOnTheOldOne) {
  Host host(&asker);
  Script({[&] { Click(host.driver, HPrintDriver::kAttributeButton); },
          [&] {
            HLocalPrinterAttributeDlg* attributes = HLocalPrinterAttributeDlg::Current();
            ASSERT_NE(attributes, nullptr);
            EXPECT_EQ(attributes->FieldText(HLocalPrinterAttributeDlg::kTypeField), "Laser Jet 5");
            EXPECT_EQ(attributes->FieldText(HLocalPrinterAttributeDlg::kMakerField), "Laser");
            EXPECT_EQ(attributes->FieldText(HLocalPrinterAttributeDlg::kDateField), "NULL");
            attributes->GetNameEdit()->SetText("pdfcreator");
            Click(attributes, HLocalPrinterAttributeDlg::kSaveButton);
            EXPECT_EQ(boxes.texts, (std::vector<std::string>{"PDFCreator name, system reserved!"}));
            EXPECT_TRUE(attributes->IsRunning());
            attributes->GetNameEdit()->SetText("Ward2");
            Click(attributes, HLocalPrinterAttributeDlg::kSaveButton);
          }});
  Settle();
  EXPECT_TRUE(ScriptDone());
  EXPECT_EQ(spooler.renames, std::vector<std::string>{"Ward>Ward2"});
  EXPECT_EQ(store.stores, 1);
  EXPECT_EQ((std::vector<std::string>{store.Printer(0), store.Printer(1), store.Printer(2), store.Printer(3)}),
            (std::vector<std::string>{"Ward2", "Ward2", "Lobby", "Ward"}));
  HPrintServiceEditor& editor = host.printer->Editor();
  EXPECT_STREQ(reinterpret_cast<const char*>(editor.Entry(1) + PRINT_ENTRY_PRINTER), "Ward2");
  EXPECT_FALSE(editor.HasChanges()) << "the saved copy follows the store";
  EXPECT_EQ(host.driver->GetNames(), (std::vector<std::string>{"Ward2", "Lobby", "Gone"}));
}

TEST_F(PrinterDriver, ANetworkPrintersAttributesAreReadOnlyAndAnUnreadableDriverSaysSo) {
  spooler.states["\\\\server\\laser"] = PRINT_ERR_NONE;
  {
    HLocalPrinterAttributeDlg network("\\\\server\\laser");
    for (int32_t id : {HLocalPrinterAttributeDlg::kNameEdit, HLocalPrinterAttributeDlg::kSaveButton,
                       HLocalPrinterAttributeDlg::kUpgradeButton})
      EXPECT_FALSE(network.GetControl(id)->IsOwnEnabled()) << id;
    EXPECT_TRUE(boxes.texts.empty());
  }
  HLocalPrinterAttributeDlg gone("Gone");
  EXPECT_EQ(boxes.texts, std::vector<std::string>{"Get Printer Attribute Failure"});
  EXPECT_FALSE(gone.GetControl(HLocalPrinterAttributeDlg::kUpgradeButton)->IsOwnEnabled());
  EXPECT_EQ(gone.FieldText(HLocalPrinterAttributeDlg::kNameEdit), "Gone");
}

TEST_F(PrinterDriver, AddingAPrinterMakesAQueueForTheTypedAddress) {
  const struct {
    const char* address;
    const char* name;
  } names[] = {{"ipp://10.0.0.5/ipp/print", "print"},
               {"socket://192.0.2.7:9100", "192.0.2.7"},
               {"ipps://host/printers/Ward Two/", "Ward_Two"},
               {"laser", ""}};
  for (const auto& c : names) EXPECT_EQ(HAddPrinterDlg::QueueNameFor(c.address), c.name) << c.address;
  HAddPrinterDlg wizard;
  wizard.SelectWay(3);  // "Connect to this Printer:"
  wizard.GetAddressEdit()->SetText("laser");
  EXPECT_FALSE(wizard.Next());
  EXPECT_EQ(wizard.GetStatusText(), "Invalid printer address!");
  wizard.GetAddressEdit()->SetText("ipp://host/printers/Lobby");
  EXPECT_FALSE(wizard.Next());
  EXPECT_EQ(wizard.GetStatusText(), "The printer already exists!");
  wizard.GetAddressEdit()->SetText("ipp://10.0.0.5/ipp/print");
  EXPECT_TRUE(wizard.Next());
  EXPECT_EQ(spooler.added, std::vector<std::string>{"print=ipp://10.0.0.5/ipp/print"});
  EXPECT_EQ(wizard.GetAddedName(), "print");
}

// Names of other computers' printers, the addresses they are reached at,
// and the boxes that tell why a connection failed.
TEST_F(PrinterDriver, ASharedPrinterIsReachedAtItsServersAddressAndFailuresSayWhy) {
  const struct {
    const char* name;
    bool network, server, printer;
    const char* serverPart;
    const char* address;
  } names[] = {{"\\\\srv", true, true, false, "\\\\srv", ""},
               {"\\\\srv\\p", true, false, true, "\\\\srv", "ipp://srv/printers/p"},
               {"\\\\srv\\", true, false, false, "", ""},
               {"\\\\srv\\a\\b", true, false, true, "\\\\srv", ""},
               {"\\\\", true, false, false, "", ""},
               {"lpt1", false, false, false, "", ""},
               {"lpd://host/queue", false, false, false, "", "lpd://host/queue"},
               {"ipp://user:secret@host/ipp/print", false, false, false, "", ""},
               {"ftp://host/p", false, false, false, "", ""}};
  for (const auto& n : names) {
    EXPECT_EQ(IsNetworkPrinterName(n.name), n.network) << n.name;
    EXPECT_EQ(IsServerName(n.name), n.server) << n.name;
    EXPECT_EQ(IsPrinterUncName(n.name), n.printer) << n.name;
    std::string server;
    GetServerPart(n.name, server);
    EXPECT_EQ(server, n.serverPart) << n.name;
    EXPECT_EQ(PrinterAddressFor(n.name), n.address) << n.name;
  }
  const struct {
    int32_t code;
    const char* text;
  } errors[] = {{0, nullptr},
                {-3, nullptr},
                {-1, "No printer in the server."},
                {-2, "The unc name is invalid."},
                {-4, "No printer is selected,please check."},
                {5, "Access is denied."},
                {53, "Bad net path."},
                {1231, "The remote network is not reachable by the transport."},
                {1797, "The printer driver is unknown."},
                {1801, "The printer name is invalid."},
                {2, "Unknown error,error code is 2"}};
  for (const auto& e : errors) {
    boxes.texts.clear();
    ShowPrinterError(e.code);
    EXPECT_EQ(boxes.texts, e.text ? std::vector<std::string>{e.text} : std::vector<std::string>{}) << e.code;
  }
  boxes.texts.clear();
  EXPECT_EQ(ConnectPrinters({}), -1);
  EXPECT_EQ(ConnectPrinters({"lpt1", "\\\\srv\\Lobby"}), 1802) << "not a printer, then taken: the last error";
  EXPECT_EQ(ConnectPrinters({"lpt1", "\\\\srv\\laser"}), 0);
  EXPECT_EQ(spooler.added, std::vector<std::string>{"laser=ipp://srv/printers/laser"});
  // Typed into the wizard: a share becomes a queue; an address with an
  // account is refused before anything reaches the spooler.
  HAddPrinterDlg wizard;
  wizard.SelectWay(3);
  wizard.GetAddressEdit()->SetText("ipp://user:secret@host/ipp/print");
  EXPECT_FALSE(wizard.Next());
  EXPECT_EQ(wizard.GetStatusText(), "Invalid printer address!");
  wizard.GetAddressEdit()->SetText("\\\\srv\\colour");
  EXPECT_TRUE(wizard.Next());
  EXPECT_EQ(wizard.GetAddedName(), "colour");
  EXPECT_EQ(spooler.added.back(), "colour=ipp://srv/printers/colour");
  EXPECT_TRUE(boxes.texts.empty());
}

// A printer on a USB port that no queue serves, installed at a scheduler of
// the test's own: the folder tree's best-ranked driver (maker and model, over
// maker alone) becomes its queue, the searcher skips the folders the
// callback refuses, and the device needs nothing afterwards.
TEST_F(PrinterDriver, AUsbPrinterGetsItsBestRankedDriverFromTheFolderTreeAsAQueue) {
  const struct {
    const char* device;
    const char* driver;
    bool suits;
    uint32_t rank;
  } ranks[] = {{"MFG:Fake;MDL:LaserJet 500;", "MANUFACTURER:fake;MODEL:laserjet 500;", true, 0},
               {"MFG:Fake;MDL:LaserJet 500;", "MFG:Other;MDL:LaserJet 500;", true, 0x1000},
               {"MFG:Fake;MDL:LaserJet 500;", "MFG:Fake;MDL:LaserJet 600;", true, 0x2000},
               {"MFG:Fake;MDL:LaserJet 500;", "MFG:Else;MDL:Ink 1;", false, 0},
               {"MFG:Fake;MDL:LaserJet 500;", "", false, 0}};
  for (const auto& r : ranks) {
    uint32_t rank = 99;
    EXPECT_EQ(HPrinterInstallTool::RankFor(r.device, r.driver, rank), r.suits) << r.driver;
    if (r.suits) {
      EXPECT_EQ(rank, r.rank) << r.driver;
    }
  }
  PrivateCupsd cupsd;
  if (!cupsd.Running()) GTEST_SKIP() << cupsd.Problem();
  ASSERT_TRUE(PrivateCupsd::ListsDevices()) << "cups-deviced (package cups) lists the scheduler's devices";
  HCupsSpooler cups(cupsd.Server());
  // The devices the scheduler's backends report, as its own client lists
  // them too. A backend that has not answered within the scheduler's few
  // seconds is left out of that answer (on a loaded machine a backend's
  // start alone can take that long), so the list is asked again a few times.
  const std::set<std::string> reported{"direct capture", std::string("direct ") + PrivateCupsd::kUsbPrinterUri,
                                       std::string("network ") + PrivateCupsd::kNetworkPrinterUri};
  std::set<std::string> listed;
  for (int ask = 0; ask < 4 && listed != reported; ++ask) {
    std::vector<HSpoolDevice> devices;
    ASSERT_TRUE(cups.ListDevices(devices));
    listed.clear();
    for (const HSpoolDevice& d : devices) listed.insert(d.deviceClass + " " + d.uri);
  }
  EXPECT_EQ(listed, reported);
  std::set<std::string> shown;
  for (int ask = 0; ask < 4 && shown != reported; ++ask) {
    const ProgramResult lpinfo = RunProgram({"lpinfo", "-v"}, "", {"CUPS_SERVER=" + cupsd.Server()});
    ASSERT_EQ(lpinfo.status, 0);
    shown.clear();
    std::istringstream lines(lpinfo.out);
    for (std::string line; std::getline(lines, line);) shown.insert(line);
  }
  EXPECT_EQ(listed, shown);
  TempRoot root;
  const std::string id = PrivateCupsd::kUsbPrinterId;
  const auto ppd = &PrivateCupsd::Ppd;
  root.WriteFile("D:\\drivers\\maker\\other.ppd", ppd("MFG:Fake;MDL:LaserJet 600;", "Fake LaserJet 600"));
  root.WriteFile("D:\\drivers\\exact\\lj500.PPD", ppd(id, "Fake LaserJet 500 Driver"));
  root.WriteFile("D:\\drivers\\skipped\\lj500b.ppd", ppd(id, "Skipped Driver"));
  root.WriteFile("D:\\drivers\\else.ppd", ppd("MFG:Else;MDL:Ink 1;", "Else Ink"));
  root.WriteFile("D:\\drivers\\readme.txt", "not a driver");
  HPrinterInstallTool tool(cups);
  ASSERT_EQ(tool.InitDeviceClass(), 1) << "the USB printer: the capture device reports no id, the other is not local";
  ASSERT_TRUE(tool.SelectDevice(0));
  char info[768] = {};
  ASSERT_TRUE(tool.GetDeviceInfo(info));
  EXPECT_EQ(std::string(info), id);
  EXPECT_EQ(std::string(info + 256), "Fake");
  EXPECT_EQ(std::string(info + 512), "Fake LaserJet 500");
  static std::vector<std::string> asked;
  asked.clear();
  HPrinterInstallTool::SetSearchCallback([](const char* folder) {
    asked.push_back(folder);
    return std::string(folder).find("skipped") == std::string::npos;
  });
  ASSERT_EQ(tool.SearchDrivers("D:\\drivers"), 1);
  EXPECT_EQ(tool.SelectedDevice()->drivers[0].path, "D:\\drivers\\exact\\lj500.PPD");
  EXPECT_EQ(asked.size(), 3u);
  // One file: the maker's other model is all there is, and it is taken.
  ASSERT_EQ(tool.SearchDrivers("D:\\drivers\\maker\\other.ppd"), 1);
  EXPECT_EQ(tool.SelectedDevice()->drivers[0].rank, HPrinterInstallTool::kRankMaker);
  ASSERT_EQ(tool.SearchDrivers("D:\\drivers\\"), 1);
  ASSERT_TRUE(tool.SelectDriver(0));
  EXPECT_FALSE(tool.SelectDriver(1));
  static std::vector<int32_t> events;
  events.clear();
  HPrinterInstallTool::SetProgressCallback([](int32_t event, const void*, const void*, const void*) {
    events.push_back(event);
    return HPrinterInstallTool::kGoOn;
  });
  ASSERT_EQ(tool.InstallDevice(true), 1);
  EXPECT_TRUE(tool.IsPrinterDevice());
  EXPECT_EQ(events, (std::vector<int32_t>{HPrinterInstallTool::kQueueCounts, HPrinterInstallTool::kCopied}));
  EXPECT_EQ(tool.InstalledQueue(), "Fake_LaserJet_500");
  HPrinterDriverInfo queue;
  ASSERT_TRUE(cups.GetPrinterDriver("Fake_LaserJet_500", queue));
  EXPECT_EQ(queue.deviceUri, PrivateCupsd::kUsbPrinterUri);
  EXPECT_EQ(queue.model, "Fake LaserJet 500 Driver") << "the scheduler took the chosen driver";
  EXPECT_EQ(tool.InitDeviceClass(), 0) << "a queue serves it now";
  EXPECT_EQ(tool.FindDeviceByHardwareId("mfg:fake;mdl:laserjet 500;cmd:pcl;"), 1);

  // The wizard's "Add Local Printer" does the same from the folder picked.
  GetPageDeviceSettings().spooler = &cups;
  EXPECT_EQ(RemovePrinterAndDriver("Fake_LaserJet_Missing"), 1801);
  ASSERT_EQ(RemovePrinterAndDriver("Fake_LaserJet_500"), 0);
  EXPECT_FALSE(cups.GetPrinterDriver("Fake_LaserJet_500", queue));
  {
    HAddPrinterDlg wizard;
    EXPECT_FALSE(wizard.InstallFromFolder("D:\\drivers\\maker\\missing", false));
    EXPECT_EQ(wizard.GetInstallStatus(), "Install failed.");
    EXPECT_TRUE(wizard.InstallFromFolder("D:\\drivers", false));
    EXPECT_EQ(wizard.GetInstallStatus(), "Install succeeded.");
  }
  ASSERT_TRUE(cups.GetPrinterDriver("Fake_LaserJet_500", queue));
  EXPECT_EQ(queue.model, "Fake LaserJet 500 Driver");
  // Its attributes name the device behind the queue by the id the
  // scheduler's device list gives, the id a driver update looks for.
  {
    HLocalPrinterAttributeDlg attributes("Fake_LaserJet_500");
    EXPECT_EQ(attributes.GetHardwareId(), id);
  }
  // A driver update: the queue serving the device keeps its name and takes
  // the new driver; a device not present is told.
  {
    HPrintInstallDlg update;
    EXPECT_FALSE(update.UpdateDriver("D:\\drivers", "MFG:None;MDL:Gone;"));
    EXPECT_EQ(update.GetStatusText(), "Printer don't been connected.");
    EXPECT_FALSE(update.UpdateDriver("D:\\drivers\\readme.txt", id));
    EXPECT_EQ(update.GetStatusText(), "Driver is not in the folder.");
    ASSERT_TRUE(update.UpdateDriver("D:\\drivers\\maker\\other.ppd", id));
    EXPECT_EQ(update.GetStatusText(), "Install succeeded.");
  }
  ASSERT_TRUE(cups.GetPrinterDriver("Fake_LaserJet_500", queue));
  EXPECT_EQ(queue.model, "Fake LaserJet 600");
  // A set-up file's driver: its data file, copied, is what the scheduler takes.
  root.WriteFile("D:\\inf\\lj.inf", "[Version]\nSignature=\"$Windows NT$\"\n[Manufacturer]\nFake=Models\n[Models]\n"
                                    "\"Fake LaserJet 500\" = LJ, " + HPrinterInstallTool::HardwareIdOf(id) +
                                    "\n[LJ]\nCopyFiles=@lj.ppd\nDataFile=lj.ppd\n");
  root.WriteFile("D:\\inf\\lj.ppd", ppd(id, "Fake LaserJet 500 Inf"));
  {
    HPrintInstallDlg update;
    ASSERT_TRUE(update.UpdateDriver("D:\\inf", id));
  }
  ASSERT_TRUE(cups.GetPrinterDriver("Fake_LaserJet_500", queue));
  EXPECT_EQ(queue.model, "Fake LaserJet 500 Inf");
  std::vector<std::string> queues;
  ASSERT_TRUE(cups.ListPrinters(queues));
  EXPECT_EQ(std::count(queues.begin(), queues.end(), "Fake_LaserJet_500_2"), 0);
  {
    HAddPrinterDlg wizard;
    EXPECT_FALSE(wizard.InstallFromFolder("D:\\drivers", false));
    EXPECT_EQ(wizard.GetInstallStatus(), "No device is needed to install.");
  }
  GetPageDeviceSettings().spooler = &spooler;
}

// A network of the test's own: two domains, their servers, and printer
// shares; "locked" lists its printers only after a login with its account.
class FakeNetwork : public HNetShareClient {
 public:
  bool Ping(const std::string&) override { return true; }
  int32_t Connect(const std::string& host, const std::string& user, const std::string& password) override {
    logins.push_back(host + ":" + user);
    if (host == "locked" && (user != "vet" || password != "s3cret")) return NET_SHARE_LOGON_FAILURE;
    connected.insert(host);
    return NET_SHARE_OK;
  }
  int32_t EnumerateShares(const std::string&, std::vector<std::string>& shares) override {
    shares.clear();
    return NET_SHARE_OK;
  }
  int32_t EnumeratePrinters(const std::string& host, std::vector<std::string>& printers) override {
    printers.clear();
    if (host == "locked" && !connected.count(host)) return NET_SHARE_LOGON_FAILURE;
    const auto it = shares.find(host);
    if (it == shares.end()) return NET_SHARE_UNREACHABLE;
    printers = it->second;
    return NET_SHARE_OK;
  }
  int32_t EnumerateDomains(std::vector<std::string>& domains) override {
    domains = {"WARD", "CLINIC"};
    return NET_SHARE_OK;
  }
  int32_t EnumerateServers(const std::string& domain, std::vector<std::string>& servers) override {
    servers = domain == "WARD" ? std::vector<std::string>{"a", "b", "locked"} : std::vector<std::string>{"far"};
    return NET_SHARE_OK;
  }
  void Disconnect(const std::string& host) override { connected.erase(host); }
  int32_t MapShare(char, const std::string&, const std::string&) override { return NET_SHARE_BAD_NET_NAME; }
  int32_t UnmapShare(char) override { return NET_SHARE_OK; }
  std::map<std::string, std::vector<std::string>> shares = {
      {"a", {"Laser"}}, {"b", {"Ink", "Label"}}, {"locked", {"Vault"}}, {"far", {"Remote"}}};
  std::set<std::string> connected;
  std::vector<std::string> logins;
};

// The network search: the network's domains, a domain's servers, and the
// printers of every server chosen so far; OK connects what is selected.
TEST_F(PrinterDriver, TheSearchListsThePrintersOfEveryServerChosenAndConnectsTheSelected) {
  FakeNetwork network;
  SetNetShareClient(&network);
  std::vector<std::string> all;
  EXPECT_EQ(EnumPrintResources(nullptr, NET_DISPLAY_SHARE, all), 0);
  EXPECT_EQ(all, (std::vector<std::string>{"\\\\a\\Laser", "\\\\b\\Ink", "\\\\b\\Label", "\\\\far\\Remote"}))
      << "the walk passes through domains and servers; the locked server's listing fails alone";
  {
    HAddPrinterDlg wizard;
    Script({[&] {
      HSearchPrinterDlg* search = HSearchPrinterDlg::Current();
      ASSERT_NE(search, nullptr);
      HComboBox* domains = search->GetDomainCombo();
      ASSERT_EQ(domains->GetCount(), 2);
      EXPECT_STREQ(domains->GetItemText(0), "WARD");
      search->OnDomainChosen(0);
      ASSERT_EQ(search->GetServerCombo()->GetCount(), 3);
      EXPECT_STREQ(search->GetServerCombo()->GetItemText(0), "\\\\a");
      search->OnServerChosen(0);
      search->OnServerChosen(1);
      search->OnServerChosen(0);
      HListView* list = search->GetPrinterList();
      ASSERT_EQ(list->GetItemCount(), 3) << "a, then b; a again adds nothing";
      EXPECT_STREQ(list->GetItemText(0, 2), "\\\\b\\Label");
      list->SetCurSel(2, true);
      Click(search, HSearchPrinterDlg::kOkButton);
    }});
    wizard.SelectWay(2);
    EXPECT_TRUE(wizard.Next());
    EXPECT_TRUE(ScriptDone());
  }
  EXPECT_EQ(spooler.added, std::vector<std::string>{"Label=ipp://b/printers/Label"});
  EXPECT_TRUE(boxes.texts.empty());
  // Nothing selected: said so, and both dialogs close.
  {
    HAddPrinterDlg wizard;
    Script({[&] {
      HSearchPrinterDlg* search = HSearchPrinterDlg::Current();
      search->OnDomainChosen(1);
      search->OnServerChosen(0);
      EXPECT_EQ(search->GetPrinterList()->GetItemCount(), 1);
      Click(search, HSearchPrinterDlg::kOkButton);
    }});
    wizard.SelectWay(2);
    wizard.Next();
    EXPECT_TRUE(ScriptDone());
  }
  EXPECT_EQ(boxes.texts, std::vector<std::string>{"No printer is selected,please check."});
  EXPECT_EQ(spooler.added.size(), 1u);
  // A server name typed: its printers, all of them; a server refusing its
  // listing asks for the account, and Cancel ends it without a word.
  boxes.texts.clear();
  {
    HAddPrinterDlg wizard;
    wizard.SelectWay(3);
    wizard.GetAddressEdit()->SetText("\\\\b");
    EXPECT_TRUE(wizard.Next());
    EXPECT_EQ(spooler.added.back(), "Ink=ipp://b/printers/Ink") << "Label is a queue already";
    wizard.GetAddressEdit()->SetText("\\\\locked");
    Script({[&] {
      ASSERT_NE(HConnectionUserDlg::Current(), nullptr);
      Click(HConnectionUserDlg::Current(), HConnectionUserDlg::kCancelButton);
    }});
    EXPECT_FALSE(wizard.Next());
    EXPECT_TRUE(ScriptDone());
    wizard.GetAddressEdit()->SetText("lpt1");
    EXPECT_FALSE(wizard.Next());
  }
  EXPECT_EQ(spooler.added.size(), 2u);
  EXPECT_EQ(boxes.texts, std::vector<std::string>{"The unc name is invalid."});
  SetNetShareClient(nullptr);
}

// A real file server's printer share, listed only with its account: the
// account typed (a wrong one first), remembered protected in an account
// file of the owner's alone, used again without asking; one found in the
// clear still logs in and is rewritten protected.
TEST_F(PrinterDriver, AServerAsksForItsAccountOnceAndItIsRememberedProtected) {
  if (!PrivateSmbd::Installed()) GTEST_SKIP() << "samba is not installed";
  PrivateSmbd smbd("Kennel");
  if (!smbd.Running()) GTEST_SKIP() << smbd.Problem();
  TempRoot root;
  root.WriteFile("C:\\Corbanite\\app\\exe\\envconfig.ini",
                 "[CONFIG]\nNetPwd=C:\\Corbanite\\app\\data\\net\\NetPwd.ini\n");
  HEnvironmentConfig::Instance().SetFile("C:\\Corbanite\\app\\exe\\envconfig.ini");
  HEnvironmentConfig::Instance().Load();
  HSmbShareClient client(smbd.Port());
  SetNetShareClient(&client);
  HNetResource server;
  server.remoteName = "\\\\127.0.0.1";
  std::vector<std::string> printers;
  EXPECT_EQ(ListServerPrinters(server, printers), ERROR_ACCESS_DENIED) << "the guest is refused";
  const auto type = [&](const std::string& password, bool remember) {
    return [&, password, remember] {
      HConnectionUserDlg* d = HConnectionUserDlg::Current();
      ASSERT_NE(d, nullptr);
      d->GetUserEdit()->SetText(smbd.User().c_str());
      d->GetPasswordEdit()->SetText(password.c_str());
      d->GetAutoCheck()->SetCheck(remember);
      Click(d, HConnectionUserDlg::kOkButton);
    };
  };
  Script({type("wrong", true), type(smbd.Password(), true)});
  ASSERT_EQ(ListServerPrintersWithAccount(server, printers), 0);
  EXPECT_TRUE(ScriptDone());
  EXPECT_EQ(printers, std::vector<std::string>{"\\\\127.0.0.1\\Kennel"}) << "the disk share is no printer";
  EXPECT_EQ(boxes.texts, std::vector<std::string>{"Invalid user name or password, connection fail."});
  struct stat st {};
  ASSERT_EQ(stat(root.Host("C:\\Corbanite\\app\\data\\net\\NetPwd.ini").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  HIniProfile saved;
  ASSERT_TRUE(saved.Load("C:\\Corbanite\\app\\data\\net\\NetPwd.ini"));
  ASSERT_NE(saved.GetValue("\\\\127.0.0.1", "User name"), nullptr);
  EXPECT_EQ(std::string(saved.GetValue("\\\\127.0.0.1", "User name")), smbd.User());
  const std::string stored = saved.GetValue("\\\\127.0.0.1", "Password");
  EXPECT_EQ(stored.find(smbd.Password()), std::string::npos);
  EXPECT_EQ(stored.rfind("~P1:", 0), 0u);

  // Remembered: no dialog the next time.
  client.Disconnect("127.0.0.1");
  boxes.texts.clear();
  printers.clear();
  ASSERT_EQ(ListServerPrintersWithAccount(server, printers), 0);
  EXPECT_EQ(printers, std::vector<std::string>{"\\\\127.0.0.1\\Kennel"});
  // An account written in the clear before: taken, then kept protected.
  client.Disconnect("127.0.0.1");
  root.WriteFile(
      "C:\\Corbanite\\app\\data\\net\\NetPwd.ini",
      "[\\\\127.0.0.1]\nUser name=" + smbd.User() + "\nPassword=" + smbd.Password() + "\n[\\\\other]\nUser name=x\n");
  chmod(root.Host("C:\\Corbanite\\app\\data\\net\\NetPwd.ini").c_str(), 0600);
  ASSERT_EQ(ListServerPrintersWithAccount(server, printers), 0);
  HIniProfile rewritten;
  ASSERT_TRUE(rewritten.Load("C:\\Corbanite\\app\\data\\net\\NetPwd.ini"));
  EXPECT_EQ(std::string(rewritten.GetValue("\\\\127.0.0.1", "Password")).rfind("~P1:", 0), 0u);
  ASSERT_NE(rewritten.GetValue("\\\\other", "User name"), nullptr);
  EXPECT_TRUE(boxes.texts.empty());
  // A file others may read is not used; three wrong accounts end it.
  client.Disconnect("127.0.0.1");
  chmod(root.Host("C:\\Corbanite\\app\\data\\net\\NetPwd.ini").c_str(), 0644);
  Script({type("a", false), type("b", false), type("c", false)});
  EXPECT_EQ(ListServerPrintersWithAccount(server, printers), PRINTER_ERR_CANCELLED);
  EXPECT_TRUE(ScriptDone());
  EXPECT_EQ(boxes.texts.size(), 3u);

  // Through the wizard: the server's name typed, the account asked, its
  // printer a queue.
  chmod(root.Host("C:\\Corbanite\\app\\data\\net\\NetPwd.ini").c_str(), 0600);
  {
    HAddPrinterDlg wizard;
    wizard.SelectWay(3);
    wizard.GetAddressEdit()->SetText("\\\\127.0.0.1");
    EXPECT_TRUE(wizard.Next());
  }
  ASSERT_FALSE(spooler.added.empty());
  EXPECT_EQ(spooler.added.back(), "Kennel=ipp://127.0.0.1/printers/Kennel");
  SetNetShareClient(nullptr);
  HEnvironmentConfig::Instance().Reset();
}

// A spooler with one printer on a USB port that needs a driver.
class UsbSpooler : public FakeSpooler {
 public:
  bool ListDevices(std::vector<HSpoolDevice>& devices) override {
    devices = {{"usb://Fake/LJ", "direct", "MFG:Fake;MDL:LJ 5;", "Fake LJ 5"}};
    return true;
  }
  bool AddPrinterWithDriver(const std::string& name, const std::string& uri, const std::string& ppd) override {
    added.push_back(name + "=" + uri + " " + ppd.substr(ppd.rfind('/') + 1));
    return true;
  }
};

// The installation's questions: a driver file gone by the time it is
// installed is asked for as media (looked for twice, then in the default
// media folder, then the user is asked, whose Abort fails the
// installation); the other events answer and say as the dialog does.
TEST_F(PrinterDriver, ADriverGoneBeforeItsInstallationIsAskedForAsMediaAndAbortFailsIt) {
  TempRoot root;
  UsbSpooler usb;
  const std::string ppd = PrivateCupsd::Ppd("MFG:Fake;MDL:LJ 5;", "Fake LJ 5 Driver");
  root.WriteFile("D:\\drivers\\lj5.ppd", ppd);
  HPrintInstallDlg dialog;
  HPrinterInstallTool tool(usb);
  ASSERT_EQ(tool.InitDeviceClass(), 1);
  ASSERT_TRUE(tool.SelectDevice(0));
  HPrinterInstallTool::SetSearchCallback([](const char*) { return true; });
  ASSERT_EQ(tool.SearchDrivers("D:\\drivers"), 1);
  ASSERT_TRUE(tool.SelectDriver(0));
  std::remove(root.Host("D:\\drivers\\lj5.ppd").c_str());
  HPrinterInstallTool::SetProgressCallback(&HPrintInstallDlg::OnInstallEvent);
  std::string asked;
  Script({[&] {
    asked = dialog.GetDetailText();
    EXPECT_STREQ(dialog.GetExitButton()->GetText(), "Abort");
    EXPECT_TRUE(dialog.GetExitButton()->IsOwnEnabled());
    Click(&dialog, HPrintInstallDlg::kExitButton);
  }});
  EXPECT_EQ(tool.InstallDevice(true), 0);
  EXPECT_TRUE(ScriptDone());
  EXPECT_EQ(asked, "lj5.ppd Fake LJ 5 Driver need media");
  EXPECT_TRUE(dialog.HasFailed());
  EXPECT_STREQ(dialog.GetExitButton()->GetText(), "Exit");
  EXPECT_TRUE(usb.added.empty());
  // The third request looks in the default media folder, unasked.
  root.WriteFile("C:\\WINDOWS\\i386\\lj5.ppd", ppd);
  ASSERT_EQ(tool.InstallDevice(true), 1);
  EXPECT_EQ(usb.added, std::vector<std::string>{"Fake_LJ_5=usb://Fake/LJ lj5.ppd"});

  const struct {
    int32_t event;
    int32_t answer;
    const char* status;
    const char* detail;
    bool failed;
  } events[] = {
      {HPrinterInstallTool::kQueueCounts, HPrinterInstallTool::kGoOn, "Waiting, file is copying,deleting or renaming.",
       "-", false},
      {HPrinterInstallTool::kCopied, HPrinterInstallTool::kGoOn, "-", "lj5.ppd copying.", false},
      {HPrinterInstallTool::kDeleteError, HPrinterInstallTool::kSkip, "-", "-", false},
      {HPrinterInstallTool::kDeleted, HPrinterInstallTool::kGoOn, "-", "-", false},
      {HPrinterInstallTool::kTargetNewer, HPrinterInstallTool::kSkip, "-", "-", false},
      {HPrinterInstallTool::kTargetExists, HPrinterInstallTool::kSkip, "-", "-", false},
      {HPrinterInstallTool::kCopyError, HPrinterInstallTool::kAbort, "Install failed.", "lj5.ppd copy failed.", true},
      {HPrinterInstallTool::kRenameError, HPrinterInstallTool::kAbort, "Install failed.", "Rename failed.", true},
      {HPrinterInstallTool::kDelayed, HPrinterInstallTool::kAbort, "Install failed.", "lj5.ppd is using.", true}};
  for (const auto& e : events) {
    HPrintInstallDlg fresh;
    const std::string unchanged = "-";
    HPrintInstallDlg::OnInstallEvent(HPrinterInstallTool::kQueueCounts, nullptr, nullptr, nullptr);
    const std::string before = fresh.GetStatusText();
    EXPECT_EQ(HPrintInstallDlg::OnInstallEvent(e.event, "D:\\src\\lj5.ppd", "C:\\spool\\lj5.ppd", nullptr), e.answer)
        << std::hex << e.event;
    EXPECT_EQ(fresh.GetStatusText(), e.status == unchanged ? before : e.status) << std::hex << e.event;
    EXPECT_EQ(fresh.GetDetailText(), e.detail == unchanged ? "" : e.detail) << std::hex << e.event;
    EXPECT_EQ(fresh.HasFailed(), e.failed) << std::hex << e.event;
  }
}

// Set-up files (INF): an install section's files, read from the section
// decorated for this system, its data section or the files it includes;
// copied files take their full paths; a printer whose model line names its
// hardware id gets the copied data file as its queue's description.
TEST_F(PrinterDriver, ASetupFilesDriverFilesAreCopiedAndItsDataFileDescribesTheQueue) {
  TempRoot root;
  root.WriteFile("D:\\inf\\sections.inf",
                 "[Version]\nSignature=\"$Windows NT$\"\n"
                 "[A]\nDriverFile=plain.dll\n[A.nt]\nDriverFile=nt.dll\n[A.ntx86]\nDriverFile=x86.dll\n"
                 "[B]\nDriverFile=plain.dll\n[B.nt]\nDataFile=b.ppd ; the data\nConfigFile=\n"
                 "[C]\nHelpFile=c.hlp\nLanguageMonitor=nocomma\nPrintProcessor=\"Proc, One\",proc.dll\n"
                 "[D]\nDataSection=Nowhere\nInclude=more.inf\n[E]\nDataSection=Nowhere\n"
                 "[F]\nDataSection=Shared\nConfigFile=%Ui%\n[Shared]\nDataFile=shared.ppd\n[Strings]\nUi=ui.dll\n");
  // Lines for the including section itself move the line that includes.
  root.WriteFile("D:\\inf\\more.inf", "[Nowhere]\nDataFile=more.ppd\n[D]\nOne=1\nTwo=2\nThree=3\n");
  const struct {
    const char* section;
    bool ok;
    const char* driver;
    const char* data;
    const char* config;
  } sections[] = {{"A", true, "x86.dll", "A", "x86.dll"},
                  {"B", true, "B", "b.ppd", "B"},
                  {"C", true, "C", "C", "C"},
                  {"D", true, "D", "more.ppd", "D"},
                  {"E", false, "", "", ""},
                  {"F", true, "F", "shared.ppd", "ui.dll"},
                  {"Absent", true, "Absent", "Absent", "Absent"}};
  for (const auto& c : sections) {
    HInfFile inf;
    ASSERT_TRUE(inf.Open("D:\\inf\\sections.inf"));
    PrnDriverFiles files;
    std::string failed;
    EXPECT_EQ(GetPrnDrvInfo6(inf, c.section, files, failed), c.ok) << c.section;
    if (!c.ok) {
      EXPECT_EQ(failed, "Search Include Section") << c.section;
      continue;
    }
    EXPECT_EQ(files.driverPath, c.driver) << c.section;
    EXPECT_EQ(files.dataFile, c.data) << c.section;
    EXPECT_EQ(files.configFile, c.config) << c.section;
    if (std::string(c.section) == "C") {
      EXPECT_EQ(files.helpFile, "c.hlp");
      EXPECT_EQ(files.monitorName, "") << "a monitor without its file does not count";
      EXPECT_EQ(files.processorName, "Proc, One");
      EXPECT_EQ(files.processorDll, "proc.dll");
    }
  }
  PrnDriverFiles copied;
  copied.driverDirectory = "C:\\spool\\drivers\\";
  copied.colourDirectory = "C:\\spool\\color\\";
  copied.driverPath = copied.configFile = "UNIDRV.DLL";
  copied.dataFile = "lj.ppd";
  copied.AddCopiedFile("C:\\spool\\drivers\\3\\unidrv.dll");
  copied.AddCopiedFile("C:\\spool\\drivers\\xlj.ppd");
  copied.AddCopiedFile("C:\\spool\\color\\lj.icm");
  copied.AddCopiedFile("C:\\elsewhere\\lj.ppd");
  EXPECT_EQ(copied.driverPath, "C:\\spool\\drivers\\3\\unidrv.dll");
  EXPECT_EQ(copied.configFile, copied.driverPath) << "both named the one file";
  EXPECT_EQ(copied.dataFile, "lj.ppd") << "xlj.ppd is another file";
  EXPECT_EQ(copied.dependentFiles, std::string("C:\\spool\\drivers\\xlj.ppd\0", 25));
  ASSERT_EQ(copied.colourProfiles.StrCnt(), 1);
  EXPECT_EQ(copied.pending, 0xFFu & ~(PrnDriverFiles::kDriverPath | PrnDriverFiles::kConfigFile));

  // Two set-up files for the printer; the one for the old consumer systems
  // is passed over.
  // (Its data file names another printer: the set-up file alone chooses it.)
  const std::string ppd = PrivateCupsd::Ppd("MFG:Else;MDL:LJ 9;", "Fake LJ 5 From Inf");
  const std::string models =
      "[Manufacturer]\n%Maker%=Fake,NTx86\n[Fake]\n\"Old\" = Old, USBPRINT\\FakeLJ5\n"
      "[Fake.NTx86]\n\"Fake LJ 5\" = LJ5, USBPRINT\\FakeLJ5\n\"Other\" = Other, USBPRINT\\Other\n"
      "[Strings]\nMaker=\"Fake\"\n";
  root.WriteFile("D:\\drivers\\old\\old.inf", "[Version]\nSignature=\"$Windows 95$\"\n" + models);
  root.WriteFile("D:\\drivers\\nt\\lj5.inf", "[Version]\nSignature=\"$Windows NT$\"\n" + models +
                                                 "[LJ5.ntx86]\nCopyFiles=LJ5_Files,@lj5.icm\nDataFile=lj5.ppd\n"
                                                 "DriverFile=lj5.dll\n[LJ5_Files]\nlj5.ppd\nlj5.dll,lj5src.dll\n");
  root.WriteFile("D:\\drivers\\nt\\lj5.ppd", ppd);
  root.WriteFile("D:\\drivers\\nt\\lj5src.dll", "dll");
  root.WriteFile("D:\\drivers\\nt\\lj5.icm", "icm");
  UsbSpooler usb;
  HPrinterInstallTool tool(usb);
  ASSERT_EQ(tool.InitDeviceClass(), 1);
  ASSERT_TRUE(tool.SelectDevice(0));
  EXPECT_EQ(HPrinterInstallTool::HardwareIdOf("MFG:Fake;MDL:LJ 5;"), "USBPRINT\\FakeLJ5");
  HPrinterInstallTool::SetSearchCallback([](const char*) { return true; });
  ASSERT_EQ(tool.SearchDrivers("D:\\drivers"), 2);
  const int32_t nt = tool.SelectedDevice()->drivers[0].path == "D:\\drivers\\nt\\lj5.inf" ? 0 : 1;
  EXPECT_FALSE(tool.SelectDriver(1 - nt));
  ASSERT_TRUE(tool.SelectDriver(nt));
  static std::vector<std::string> events;
  events.clear();
  HPrinterInstallTool::SetProgressCallback([](int32_t event, const void* first, const void* second, const void*) {
    const auto text = [](const void* p) { return p ? std::string(static_cast<const char*>(p)) : std::string("-"); };
    events.push_back(std::to_string(event - HPrinterInstallTool::kQueueCounts) + " " +
                     (event == HPrinterInstallTool::kQueueCounts ? std::to_string(*static_cast<const int32_t*>(first))
                                                                 : text(first) + " " + text(second)));
    return event == HPrinterInstallTool::kTargetExists ? HPrinterInstallTool::kSkip : HPrinterInstallTool::kGoOn;
  });
  ASSERT_EQ(tool.InstallDevice(true), 1) << ::testing::PrintToString(events);
  const std::string drivers = HPrinterInstallTool::kDriverDirectory;
  EXPECT_EQ(events, (std::vector<std::string>{"0 3", "2 D:\\drivers\\nt\\lj5.ppd " + drivers + "lj5.ppd",
                                              "2 D:\\drivers\\nt\\lj5src.dll " + drivers + "lj5.dll",
                                              "2 D:\\drivers\\nt\\lj5.icm " +
                                                  std::string(HPrinterInstallTool::kColourDirectory) + "lj5.icm"}));
  EXPECT_EQ(usb.added, std::vector<std::string>{"Fake_LJ_5=usb://Fake/LJ lj5.ppd"});
  EXPECT_EQ(root.ReadFile(drivers + "lj5.ppd"), ppd);
  EXPECT_EQ(tool.DriverFiles().driverPath, drivers + "lj5.dll");
  EXPECT_EQ(tool.DriverFiles().configFile, drivers + "lj5.dll");
  EXPECT_EQ(tool.DriverFiles().colourProfiles.StrCnt(), 1);
  // Again: the files there already are kept, as the callback answers.
  events.clear();
  ASSERT_EQ(tool.InstallDevice(true), 1);
  EXPECT_EQ(events.size(), 4u);
  EXPECT_EQ(events[1], "9 - " + drivers + "lj5.ppd");
  // A data file never copied fails the installation, and the log says where.
  char* logged = nullptr;
  size_t size = 0;
  std::FILE* log = open_memstream(&logged, &size);
  ASSERT_NE(log, nullptr);
  tool.SetLogStream(log);
  root.WriteFile("D:\\drivers\\nt\\lj5.inf",
                 "[Version]\nSignature=\"$Windows NT$\"\n" + models + "[LJ5.ntx86]\nDataFile=lj5.ppd\n");
  EXPECT_EQ(tool.InstallDevice(true), 0);
  tool.SetLogStream(nullptr);
  std::fclose(log);
  const std::string text(logged, size);
  std::free(logged);
  EXPECT_NE(text.find(", InstallPrnDriver Failed [error code = 2] : "), std::string::npos) << text;
  EXPECT_EQ(text.rfind("Line ", 0), 0u) << text;
  EXPECT_EQ(usb.added.size(), 2u);
}
}  // namespace
