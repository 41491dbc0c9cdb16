// The peripheral dialog's "Printer Driver" tab on the headless desktop, over
// a spooler and a preset store of the test's own: each queue's state and its
// five-second refresh, a new name that the print services follow in the
// store and in the open editor, the read-only attributes of a network
// printer, and a queue added for a typed printer address.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "WidgetHarness.h"
#include "src/kernel/KernelGlue.h"
#include "support/BoxTexts.h"
#include "support/PrivateCupsd.h"
#include "support/TempRoot.h"
#include "support/UsbPrinterScheduler.h"
#include "zivudid/application/periapp/media/HPrinterInstallTool.h"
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
  UsbPrinterScheduler cups(cupsd.Server());
  TempRoot root;
  const std::string id = UsbPrinterScheduler::kDeviceId;
  const auto ppd = &UsbPrinterScheduler::Ppd;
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
  EXPECT_EQ(queue.deviceUri, UsbPrinterScheduler::kUri);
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

}  // namespace
