// "Peripheral" in the running program: the peripheral preset dialog makes a
// digital print service without a preset file, on the private scheduler's
// queue, in A4 landscape; "Apply" stores it, and the print service manager
// finds it by its name with that printer, paper and margins. "Load Factory"
// puts the factory record on the tabs, and Cancel gives the file back as it
// was; the recorder tab's choices are stored by "Apply", and the display
// tab's colour temperature is on the display at once and after a restart.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <filesystem>
#include <vector>
#include <string>
#include <utility>

#include "AppFixture.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/application/periapp/media/HPrintServiceEditor.h"
#include "IdleSteps.h"
#include "PointerClick.h"
#include "WidgetGolden.h"
#include "support/HostFile.h"
#include "support/PrivateCupsd.h"
#include "support/PrivateSmbd.h"
#include "support/RunProgram.h"
#include "zivudid/application/periapp/media/HAccountLoadDlg.h"
#include "zivudid/application/preset/keypresets/HSmbShareClient.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/application/periapp/media/HPrintDriver.h"
#include "zivudid/application/periapp/player/HDirSelDialog.h"
#include "zivudid/application/periapp/brightness/HBrightnessSetting.h"
#include "zivudid/application/periapp/driver/HBoardDevices.h"
#include "zivudid/application/periapp/media/HPeriPresetDlg.h"
#include "zivudid/application/periapp/media/HPrintServiceMng.h"
#include "zivudid/application/periapp/media/HPrnSrvSelectDlg.h"
#include "zivudid/application/periapp/media/HVideoDispatch.h"
#include "zivudid/application/periapp/media/Hdvr.h"
#include "zivudid/application/preset/HPeripheralPresets.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/component/presetframework/HDataServerBase.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HEditBox.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/peripheral/Print/localprint/HLocalPrintDC.h"

namespace {

HPeriPresetDlg* PeriDialog() {
  auto* d = dynamic_cast<HPeriPresetDlg*>(FindObjectById(HPeriPresetDlg::kId));
  return d && d->IsRunning() ? d : nullptr;
}

// The dialog's own buttons, the service page's, or those of the service's
// attributes on the printer tab.
HButton* Button(HPeriPresetDlg* d, int32_t id) {
  HObject* found = d->FindChildById(id);
  HPrintService* services = d->PrinterPage()->ServicePage();
  if (!found && services) found = services->FindChildById(id);
  if (!found) found = d->PrinterPage()->FindChildById(id);
  return dynamic_cast<HButton*>(found);
}

class PeripheralPresetRoad : public AppFixture {
 protected:
  void RunDialog(HAbstractPage* (*tab)(HPeriPresetDlg*), const std::function<bool(HPeriPresetDlg*)>& choose,
                 const std::function<void()>& look, int32_t button);
  void ChooseRecorder(const char* recorderRow, int16_t quality);
};

// First the Printer Driver tab's Add: "Add Local Printer" installs the
// printer on the USB port from the driver found in the folder picked, at
// the scheduler; then "Connect to this Printer:" with a printer another
// computer shares, then with a print server's name, whose printer share is
// listed once the account it asks for is typed. Then a digital service is
// made on the Printer tab.
TEST_F(PeripheralPresetRoad, ADigitalServiceMadeInTheDialogIsTheManagersOnApply) {
  PrivateCupsd cupsd;
  if (!cupsd.Running()) GTEST_SKIP() << cupsd.Problem();
  PrivateSmbd smbd("Kennel");
  if (!smbd.Running()) GTEST_SKIP() << smbd.Problem();
  HSmbShareClient shares(smbd.Port());
  HNetShareClient* installed = GetNetShareClient();
  SetNetShareClient(&shares);
  struct Restore {
    HNetShareClient* client;
    ~Restore() { SetNetShareClient(client); }
  } restore{installed};
  // The program's own spooler asks the scheduler, its devices included.
  ASSERT_TRUE(PrivateCupsd::ListsDevices()) << "cups-deviced (package cups) lists the scheduler's devices";
  GetPageDeviceSettings().printServer = cupsd.Server();
  HCupsSpooler scheduler(cupsd.Server());
  std::string firstRow, sizeShown, installStatus;
  int32_t searchDomains = -1;
  const auto click = [](HBaseDialog* dialog, int32_t id) {
    ClickOn(dynamic_cast<HWidget*>(dialog->FindChildById(id))->GetRect());
  };
  // The tab's Add once the wizard before has closed; a name typed into it.
  const IdleSteps::Step addAgain = [&] {
    HPeriPresetDlg* d = PeriDialog();
    if (!d || HAddPrinterDlg::Current()) return false;
    ClickOn(d->DriverPage()->GetButton(HPrintDriver::kAddButton)->GetRect());
    return true;
  };
  const auto connectTo = [&](const char* name) -> IdleSteps::Step {
    return [&click, name] {
      HAddPrinterDlg* wizard = HAddPrinterDlg::Current();
      if (!wizard || !wizard->IsRunning()) return false;
      wizard->SelectWay(3);  // "Connect to this Printer:"
      wizard->GetAddressEdit()->SetText(name);
      click(wizard, HAddPrinterDlg::kNextButton);
      return true;
    };
  };
  IdleSteps steps(app, {
      [&] {
        HPeriPresetDlg* d = PeriDialog();
        if (!d) return false;
        d->Pages()->SetCurrentPage(d->DriverPage());
        return true;
      },
      [&] {
        ClickOn(PeriDialog()->DriverPage()->GetButton(HPrintDriver::kAddButton)->GetRect());
        return true;
      },
      [&] {
        HAddPrinterDlg* wizard = HAddPrinterDlg::Current();
        if (!wizard || !wizard->IsRunning()) return false;
        click(wizard, HAddPrinterDlg::kNextButton);
        return true;
      },
      [&] {
        // The folder picked holds the printer's driver one folder down.
        auto* folder = dynamic_cast<HDirSelDialog*>(FindObjectById(MODAL_CHOICE_DIALOG_ID));
        if (!folder || !folder->IsRunning()) return false;
        std::string at = folder->GetCurrentFolder();
        if (at.empty() || at.back() != '\\') at += '\\';
        root.WriteFile(at + "Drivers\\lj500.ppd",
                       PrivateCupsd::Ppd(PrivateCupsd::kUsbPrinterId, "Fake LaserJet 500 Driver"));
        folder->OnOK();
        return true;
      },
      [&] {
        HPrintInstallDlg* install = HPrintInstallDlg::Current();
        if (!install || !install->IsRunning()) return false;
        installStatus = install->GetStatusText();
        click(install, HPrintInstallDlg::kExitButton);
        return true;
      },
      addAgain,
      [&] {
        // The network search: this network keeps no browse lists for the
        // client (they need the old protocol), so it finds no domain.
        HAddPrinterDlg* wizard = HAddPrinterDlg::Current();
        if (!wizard || !wizard->IsRunning()) return false;
        HObject* group = wizard->FindChildById(HAddPrinterDlg::kGroup);
        auto* radio = dynamic_cast<HWidget*>(group ? group->FindChildById(HAddPrinterDlg::kSearchRadio) : nullptr);
        EXPECT_TRUE(radio && radio->IsOwnEnabled());
        wizard->SelectWay(2);
        click(wizard, HAddPrinterDlg::kNextButton);
        return true;
      },
      [&] {
        HSearchPrinterDlg* search = HSearchPrinterDlg::Current();
        if (!search || !search->IsRunning()) return false;
        searchDomains = search->GetDomainCombo()->GetCount();
        click(search, HSearchPrinterDlg::kCancelButton);
        return true;
      },
      [&] {
        HAddPrinterDlg* wizard = HAddPrinterDlg::Current();
        if (!wizard || !wizard->IsRunning() || HSearchPrinterDlg::Current()) return false;
        click(wizard, HAddPrinterDlg::kCancelButton);
        return true;
      },
      addAgain,
      // A printer another computer shares, typed as its name there.
      connectTo("\\\\wardhost\\Lobby2"),
      addAgain,
      // A print server by its name: the guest may not list its printers.
      connectTo("\\\\127.0.0.1"),
      [&] {
        HConnectionUserDlg* account = HConnectionUserDlg::Current();
        if (!account || !account->IsRunning()) return false;
        account->GetUserEdit()->SetText(smbd.User().c_str());
        account->GetPasswordEdit()->SetText(smbd.Password().c_str());
        click(account, HConnectionUserDlg::kOkButton);
        return true;
      },
      [&] {
        HPeriPresetDlg* d = PeriDialog();
        if (!d || HAddPrinterDlg::Current()) return false;
        d->Pages()->SetCurrentPage(d->PrinterPage());
        return true;
      },
      [&] {
        HPeriPresetDlg* d = PeriDialog();
        if (!d) return false;
        firstRow = d->GetList()->GetItemText(0, 0);
        ClickOn(Button(d, HPeriPresetDlg::kAddButton)->GetRect());
        return true;
      },
      [&] {
        // The new service's name and type, asked by their own dialog: a
        // taken name first, which it refuses.
        auto* ask = dynamic_cast<HPrnSrvSelectDlg*>(FindObjectById(HPrnSrvSelectDlg::kId));
        if (!ask || !ask->IsRunning()) return false;
        ask->GetNameBox()->SetText("Report Print");
        EXPECT_FALSE(ask->TakeName());
        ask->GetNameBox()->SetText("Ward Laser");
        ClickOn(dynamic_cast<HButton*>(ask->FindChildById(HPrnSrvSelectDlg::kOkButton))->GetRect());
        return true;
      },
      [&] {
        HPeriPresetDlg* d = PeriDialog();
        if (!d || d->GetList()->GetItemCount() != 2) return false;
        HComboBox* printers = d->GetCombo(HPeriPresetDlg::kPrinterBox);
        printers->SetCurSel(printers->FindStringExact("Ready", 0));
        HComboBox* papers = d->GetCombo(HPeriPresetDlg::kPaperBox);
        papers->SetCurSel(papers->FindStringExact("A4", 0));
        d->GetOrientation()->SetCheckedIndex(1);  // "Landscape"
        ClickOn(Button(d, HPeriPresetDlg::kApply)->GetRect());
        return true;
      },
  }, {MODAL_CHOICE_DIALOG_ID, HPrnSrvSelectDlg::kId, HPeriPresetDlg::kId});
  PostUiInput(PERIPHERAL_PRESET_FUNC, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([&] { return steps.Done() && !PeriDialog(); }));
  EXPECT_EQ(installStatus, "Install succeeded.");
  EXPECT_EQ(searchDomains, 0);
  HPrinterDriverInfo queue;
  ASSERT_TRUE(scheduler.GetPrinterDriver("Fake_LaserJet_500", queue));
  EXPECT_EQ(queue.deviceUri, PrivateCupsd::kUsbPrinterUri);
  EXPECT_EQ(queue.model, "Fake LaserJet 500 Driver");
  const ProgramResult lpstat = RunProgram({"lpstat", "-v"}, "", {"CUPS_SERVER=" + cupsd.Server()});
  EXPECT_EQ(lpstat.status, 0);
  EXPECT_NE(lpstat.out.find(std::string("device for Fake_LaserJet_500: ") + PrivateCupsd::kUsbPrinterUri + "\n"),
            std::string::npos) << lpstat.out;
  ASSERT_TRUE(scheduler.GetPrinterDriver("Lobby2", queue));
  EXPECT_EQ(queue.deviceUri, "ipp://wardhost/printers/Lobby2");
  ASSERT_TRUE(scheduler.GetPrinterDriver("Kennel", queue));
  EXPECT_EQ(queue.deviceUri, "ipp://127.0.0.1/printers/Kennel");
  EXPECT_EQ(firstRow, "Report Print");
  EXPECT_EQ(boxes.errors.size(), 1u) << "the taken name refused";
  PrintServiceInfo found;
  std::strcpy(found.name, "Ward Laser");
  HObject asker;
  ASSERT_EQ(asker.SendMail(PRINT_SERVICE_ID, MAIL_PRINT_SERVICE_QUERY, PRINT_QUERY_FIND, reinterpret_cast<intptr_t>(&found)), 1);
  EXPECT_EQ(found.type, PRINT_SERVICE_DIGITAL);
  EXPECT_STREQ(found.printer, "Ready");
  EXPECT_EQ(found.orientation, 2);
  EXPECT_EQ(found.paperCode, 9);
  EXPECT_EQ(found.paperWidth * 1000 + found.paperHeight, 297210) << "A4 landscape";
  EXPECT_EQ(found.left + found.right + found.top + found.bottom, 4) << "1 mm each on a sheet printed to its edge";
  EXPECT_EQ(boxes.shown, std::vector<std::string>{});
  GetPageDeviceSettings().spooler = nullptr;
  GetPageDeviceSettings().printServer.clear();
}

// The store's file and its factory copy, as host paths.
struct PeriFiles {
  std::string data, factory;
};
PeriFiles StoreFiles(const TempRoot& root) {
  auto* store = dynamic_cast<HDataServerBase*>(FindObjectById(PRINTER_STORE_ID));
  char data[kPresetPathBuffer] = {}, factory[kPresetPathBuffer] = {};
  if (!store || !store->GetDataFilePath(data) || !store->GetFactoryFilePath(factory)) return {};
  return {root.Host(data), root.Host(factory)};
}

int32_t PeriWord(uint32_t offset) {
  HObject asker;
  return AskPeriPresetWord(&asker, offset);
}

void StorePeriWord(uint32_t offset, int32_t value) {
  std::vector<uint8_t> record(kPeriPresetSize, 0);
  HObject asker;
  asker.SendMail(PRINTER_STORE_ID, MAIL_PERI_GET, 15, reinterpret_cast<intptr_t>(record.data()));
  std::memcpy(record.data() + offset, &value, 4);
  asker.SendMail(PRINTER_STORE_ID, MAIL_PERI_STORE, 15, reinterpret_cast<intptr_t>(record.data()));
}

TEST_F(PeripheralPresetRoad, AFactoryLoadShowsTheFactoryRecordAndCancelKeepsTheFile) {
  // A factory copy that differs from the file in the VCR's baud rate and
  // the display's colour temperature.
  const PeriFiles files = StoreFiles(root);
  ASSERT_FALSE(files.data.empty());
  StorePeriWord(PERI_BAUD_RATE, 4800);
  StorePeriWord(PERI_COLOR_TEMPERATURE, 1);
  std::filesystem::create_directories(std::filesystem::path(files.factory).parent_path());
  std::filesystem::copy_file(files.data, files.factory, std::filesystem::copy_options::overwrite_existing);
  StorePeriWord(PERI_BAUD_RATE, 9600);
  StorePeriWord(PERI_COLOR_TEMPERATURE, 0);
  HSimMultiFunBoard& board = HMultiFunDev::Instance().SimulatedBoard();
  board.SetRegister(MFB_LCD_MODE, 0);
  GetBrightnessSetting().SetLevel(9);  // this program keeps no level file
  const std::string before = ReadHostFile(files.data);
  std::string shownRate;
  int32_t shownMode = -1, shownLevel = -1;
  bool loaded = false;
  IdleSteps steps(app, {
      [&] {
        HPeriPresetDlg* d = PeriDialog();
        if (!d) return false;
        d->Pages()->SetCurrentPage(d->RecorderPage());
        ClickOn(Button(d, HPeriPresetDlg::kLoadFactory)->GetRect());
        return true;
      },
      [&] {
        HPeriPresetDlg* d = PeriDialog();
        if (!d || !d->FactoryLoaded()) return false;
        loaded = true;
        HComboBox* rate = d->RecorderPage()->GetCombo(HDVDPresetPage::kBaudRate);
        shownRate = rate && rate->GetCurSel() >= 0 ? rate->GetItemText(rate->GetCurSel()) : "";
        shownMode = board.Register(MFB_LCD_MODE);
        shownLevel = board.Register(75);
        ClickOn(Button(d, DIALOG_CANCEL_ID)->GetRect());
        return true;
      },
  }, {HPeriPresetDlg::kId});
  PostUiInput(PERIPHERAL_PRESET_FUNC, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([&] { return steps.Done() && !PeriDialog(); }));
  EXPECT_TRUE(loaded);
  EXPECT_EQ(shownRate, "4800");
  EXPECT_EQ(shownMode, 1) << "the factory colour temperature was not on the display";
  EXPECT_EQ(board.Register(MFB_LCD_MODE), 0) << "Cancel left the factory colour temperature on the display";
  EXPECT_EQ(shownLevel, 14) << "the factory brightness";
  EXPECT_EQ(board.Register(75), 9) << "Cancel left the factory brightness on the display";
  EXPECT_EQ(GetBrightnessSetting().GetLevel(), 9);
  EXPECT_EQ(boxes.questions, std::vector<std::string>{"Confirm: This option will cover current data,are you sure continue?"});
  EXPECT_EQ(PeriWord(PERI_BAUD_RATE), 9600);
  EXPECT_TRUE(ReadHostFile(files.data) == before) << "Cancel wrote the opening record back";
}

// One run of the dialog: a tab made current, its choices made as a user
// makes them (the lists tell their page), what the program shows looked at
// once the notices are delivered, then a button clicked.
void PeripheralPresetRoad::RunDialog(HAbstractPage* (*tab)(HPeriPresetDlg*),
                                     const std::function<bool(HPeriPresetDlg*)>& choose,
                                     const std::function<void()>& look, int32_t button) {
  IdleSteps steps(app, {
      [&] {
        HPeriPresetDlg* d = PeriDialog();
        if (!d) return false;
        d->Pages()->SetCurrentPage(tab(d));
        return true;
      },
      [&] {
        HPeriPresetDlg* d = PeriDialog();
        return d && choose(d);
      },
      [&] {
        HPeriPresetDlg* d = PeriDialog();
        if (!d) return false;
        look();
        ClickOn(Button(d, button)->GetRect());
        return true;
      },
  }, {HPeriPresetDlg::kId});
  PostUiInput(PERIPHERAL_PRESET_FUNC, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([&] { return steps.Done() && !PeriDialog(); }));
}

void PeripheralPresetRoad::ChooseRecorder(const char* recorderRow, int16_t quality) {
  RunDialog([](HPeriPresetDlg* d) -> HAbstractPage* { return d->RecorderPage(); },
            [&](HPeriPresetDlg* d) {
              HComboBox* recorder = d->RecorderPage()->GetCombo(HDVDPresetPage::kCurrentRecorder);
              if (!recorder) return false;
              recorder->SelectAndNotify(recorder->FindStringExact(recorderRow, 0));
              d->RecorderPage()->GetCombo(HDVDPresetPage::kRecordQuality)->SelectAndNotify(quality);
              return true;
            },
            [] {}, HPeriPresetDlg::kApply);
}

TEST_F(PeripheralPresetRoad, TheRecorderChosenOnTheRecorderTabIsStoredAndControlled) {
  ChooseRecorder("DVR", 2);
  EXPECT_EQ(PeriWord(PERI_CURRENT_RECORDER), 1);
  EXPECT_EQ(PeriWord(56), 2) << "\"EP(4 hr.)\"";
  EXPECT_TRUE(Eventually([] { return dynamic_cast<Hdvr*>(FindObjectById(Hdvr::kId)) != nullptr; }));
  ChooseRecorder("VCR", 0);
  EXPECT_EQ(PeriWord(PERI_CURRENT_RECORDER), 2);
  EXPECT_TRUE(Eventually([] { return FindObjectById(Hdvr::kId) == nullptr; })) << "no DVR control beside the VCR";
  EXPECT_NE(dynamic_cast<HVcr*>(FindObjectById(HVcr::kId)), nullptr);

  // The display tab's colour temperature: the display shows the choice at
  // once; Cancel gives it back the stored one, "Apply" keeps it, and the
  // next start shows it again. Another output size reaches the video
  // output with "Apply".
  HSimMultiFunBoard& board = HMultiFunDev::Instance().SimulatedBoard();
  const auto chooseOnDisplayTab = [&](std::vector<std::pair<int32_t, int16_t>> rows, int32_t button) {
    int32_t shown = -1;
    RunDialog([](HPeriPresetDlg* d) -> HAbstractPage* { return d->DisplayPage(); },
              [&](HPeriPresetDlg* d) {
                for (const auto& [id, row] : rows) {
                  HComboBox* list = d->DisplayPage()->GetCombo(id);
                  if (!list) return false;
                  list->SelectAndNotify(row);
                }
                return true;
              },
              [&] { shown = board.Register(MFB_LCD_MODE); }, button);
    return shown;
  };
  constexpr int16_t kWarm = 1, k800x600 = 1;
  constexpr uint32_t kRevision = 2, kOutputSize = 88, kOutputStandard = 90;
  ASSERT_EQ(PeriWord(PERI_COLOR_TEMPERATURE), 0) << "the shipped presets' \"Cold\"";
  ASSERT_EQ(PeriWord(PERI_VIDEO_OUTPUT), 5) << "PAL 1024x768";
  board.SetRegister(MFB_LCD_MODE, 0);
  board.SetRegister(kRevision, 48);  // a board with the video output's registers
  board.SetRegister(kOutputSize, 0xEE);
  EXPECT_EQ(chooseOnDisplayTab({{HDisplayPresetPage::kColorTemperature, kWarm}}, DIALOG_CANCEL_ID), 1)
      << "the choice did not reach the display at once";
  EXPECT_EQ(board.Register(MFB_LCD_MODE), 0) << "Cancel left the display warm";
  EXPECT_EQ(PeriWord(PERI_COLOR_TEMPERATURE), 0);
  EXPECT_EQ(chooseOnDisplayTab({{HDisplayPresetPage::kColorTemperature, kWarm}, {HDisplayPresetPage::kOutputSize, k800x600}},
                               HPeriPresetDlg::kApply),
            1);
  EXPECT_EQ(PeriWord(PERI_COLOR_TEMPERATURE), 1);
  EXPECT_EQ(board.Register(MFB_LCD_MODE), 1);
  EXPECT_EQ(PeriWord(PERI_VIDEO_OUTPUT), 4) << "PAL 800x600";
  EXPECT_EQ(board.Register(kOutputSize), 1) << "the video output did not take the size";
  EXPECT_EQ(board.Register(kOutputStandard), 0);
  board.SetRegister(kRevision, 0);
  board.SetRegister(MFB_LCD_MODE, 0);  // the board off and on
  Restart();
  EXPECT_EQ(board.Register(MFB_LCD_MODE), 1) << "the start did not give the display its colour temperature";
}

// A spooler with a laser printer and a dedicated video printer, whose
// default paper is its second.
class TwoPrinterSpooler : public HPrintSpooler {
 public:
  int32_t CheckPrinter(const std::string&) override { return PRINT_ERR_NONE; }
  bool Submit(const std::string&, const std::string&, const std::string&) override { return false; }
  bool ListPrinters(std::vector<std::string>& names) override {
    names = {"Ward", "Video"};
    return true;
  }
  bool GetPrinterDriver(const std::string& name, HPrinterDriverInfo& info) override {
    info.model = name == "Video" ? "sony up-d897" : "Laser Jet 5";
    return true;
  }
  bool ListPapers(const std::string& name, std::vector<HSpoolPaper>& papers) override {
    if (name == "Video") {
      papers = {{300, "roll_wide", 1000, 1500, {}}, {301, "roll_small", 800, 1000, {}, true}};
    } else {
      papers = {{9, "A4", 2100, 2970, {4.23, 4.23, 1.0, 1.0}}, {1, "Letter", 2159, 2794, {}}};
    }
    return true;
  }
};

class PrintServiceLayoutRoad : public AppFixture {
 protected:
  // The shipped configuration names the dedicated video printers' drivers;
  // the shipped skin draws the boxes.
  PrintServiceLayoutRoad() : AppFixture(&WithShippedProgramFolder) { GetPageDeviceSettings().spooler = &spooler; }
  ~PrintServiceLayoutRoad() override { GetPageDeviceSettings().spooler = nullptr; }
  // The stored word of a service entry.
  static int32_t EntryWord(int32_t index, uint32_t field) {
    return PeriWord(kPrintServicesOffset + kPrintServiceSize * static_cast<uint32_t>(index) + field);
  }
  static std::string EntryText(int32_t index, uint32_t field) {
    std::vector<uint8_t> record(kPeriPresetSize, 0);
    HObject asker;
    asker.SendMail(PRINTER_STORE_ID, MAIL_PERI_GET, 15, reinterpret_cast<intptr_t>(record.data()));
    return reinterpret_cast<const char*>(record.data() + kPrintServicesOffset + kPrintServiceSize * index + field);
  }
  TwoPrinterSpooler spooler;
};

// The orientation's button: 1 "Landscape", 2 "Portrait".
HGraphObject* OrientationButton(HPeriPresetDlg* d, int32_t button) {
  return dynamic_cast<HGraphObject*>(d->GetOrientation()->FindChildById(HPeriPresetDlg::kOrientationBox + button));
}
// The paper's size as the service's attributes show it.
std::string SizeShown(HPeriPresetDlg* d) {
  auto* text = dynamic_cast<HWidget*>(d->PrinterPage()->FindChildById(HPeriPresetDlg::kSizeText));
  return text && text->GetText() ? text->GetText() : "";
}

// Which of the boxes show, by the service type: the report's printer and
// paper, a digital print's page layout, an analog print's printer type.
std::string ShownBoxes(HPeriPresetDlg* d) {
  std::string shown;
  for (const int32_t id : {HTextPrinterPresetPage::kPrinterBox, HTextPrinterPresetPage::kPaperBox,
                           HTextPrinterPresetPage::kOrientationBox, HTextPrinterPresetPage::kRowsBox,
                           HTextPrinterPresetPage::kAlignBox, HTextPrinterPresetPage::kTopBox,
                           HTextPrinterPresetPage::kPrinterTypeBox, HTextPrinterPresetPage::kPortBox})
    shown += d->PrinterPage()->ServicePage()->GetControl(id)->IsShown() ? '1' : '0';
  return shown;
}

TEST_F(PrintServiceLayoutRoad, EachTypeShowsItsBoxesAndTheLayoutChosenIsStored) {
  {
    HObject asker;
    HPrintServiceEditor editor(&asker);
    editor.Save(editor.Add(HPrintServiceEditor::kDigital, "Ward Laser", nullptr));
    editor.Save(editor.Add(HPrintServiceEditor::kAnalog, "Bedside", nullptr));
  }
  std::vector<std::string> shown, turned;
  bool paperLocked = false;
  const auto choose = [](HPeriPresetDlg* d, int32_t id, int16_t row) { d->GetCombo(id)->SelectAndNotify(row); };
  const auto ok = [](HPeriPresetDlg* d) { ClickOn(Button(d, HPeriPresetDlg::kOkButton)->GetRect()); };
  IdleSteps steps(app, {
      [&] {
        HPeriPresetDlg* d = PeriDialog();
        if (!d || d->SelectedService() != 0) return false;
        shown.push_back(ShownBoxes(d));
        // The report prints on the dedicated video printer: its own paper.
        choose(d, HPeriPresetDlg::kPrinterBox, 2);
        return true;
      },
      [&] {
        HPeriPresetDlg* d = PeriDialog();
        paperLocked = d->GetCombo(HPeriPresetDlg::kPaperBox)->IsDisabled();
        ok(d);
        return true;
      },
      [&] {
        PeriDialog()->GetList()->SetCurSel(1, true);
        return true;
      },
      [&] {
        HPeriPresetDlg* d = PeriDialog();
        if (d->SelectedService() != 1) return false;
        shown.push_back(ShownBoxes(d));
        choose(d, HPeriPresetDlg::kPrinterBox, 1);  // "Ward"
        return true;
      },
      [&] {
        // Its margins come from the printer's edges on A4 (after Letter) ...
        HPeriPresetDlg* d = PeriDialog();
        d->GetCombo(HPeriPresetDlg::kPaperBox)->SetCurSel(1);
        ok(d);
        return true;
      },
      [&] {
        // "Landscape" clicked turns the paper at once: the entry's size and
        // its text follow, and "Portrait" turns it back.
        ClickOn(OrientationButton(PeriDialog(), 1));
        return true;
      },
      [&] {
        HPeriPresetDlg* d = PeriDialog();
        turned.push_back(SizeShown(d) + " " + std::to_string(d->Editor().Word(1, PRINT_ENTRY_ORIENTATION)));
        ClickOn(OrientationButton(d, 2));
        return true;
      },
      [&] {
        HPeriPresetDlg* d = PeriDialog();
        turned.push_back(SizeShown(d) + " " + std::to_string(d->Editor().Word(1, PRINT_ENTRY_ORIENTATION)));
        return true;
      },
      [&] {
        // ... and the user's own stay over them.
        HPeriPresetDlg* d = PeriDialog();
        choose(d, HTextPrinterPresetPage::kRowsBox, 1);
        choose(d, HTextPrinterPresetPage::kColumnsBox, 2);
        choose(d, HTextPrinterPresetPage::kAlignBox, 1);
        choose(d, HTextPrinterPresetPage::kTopBox, 12);
        return true;
      },
      [&] {
        ExpectWidgetGolden(PeriDialog(), "print_service_digital.png");
        ok(PeriDialog());
        return true;
      },
      [&] {
        PeriDialog()->GetList()->SetCurSel(2, true);
        return true;
      },
      [&] {
        HPeriPresetDlg* d = PeriDialog();
        if (d->SelectedService() != 2) return false;
        shown.push_back(ShownBoxes(d));
        choose(d, HTextPrinterPresetPage::kPrinterTypeBox, 1);
        return true;
      },
      [&] {
        ExpectWidgetGolden(PeriDialog(), "print_service_analog.png");
        ClickOn(Button(PeriDialog(), HPeriPresetDlg::kApply)->GetRect());
        return true;
      },
  }, {HPeriPresetDlg::kId});
  PostUiInput(PERIPHERAL_PRESET_FUNC, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([&] { return steps.Done() && !PeriDialog(); }));
  //                  printer, paper, orientation, rows, align, margin, type, port
  EXPECT_EQ(shown, (std::vector<std::string>{"11000000", "11111100", "00000010"}));
  EXPECT_TRUE(paperLocked);
  EXPECT_EQ(EntryText(0, PRINT_ENTRY_PRINTER), "Video");
  EXPECT_EQ(EntryWord(0, PRINT_ENTRY_PAPER_CODE), 301) << "the video printer's default paper";
  EXPECT_EQ(turned, (std::vector<std::string>{"297.0mm * 210.0mm 2", "210.0mm * 297.0mm 1"}));
  EXPECT_EQ(EntryWord(1, PRINT_ENTRY_ROWS), 2);
  EXPECT_EQ(EntryWord(1, PRINT_ENTRY_COLUMNS), 3);
  EXPECT_EQ(EntryWord(1, PRINT_ENTRY_ALIGNMENT), 2) << "\"Ends Align\"";
  EXPECT_EQ(EntryWord(1, PRINT_ENTRY_TOP), 12);
  // 1 + int(1.5 x 4.23 mm) from the printer, kept beside the user's top.
  EXPECT_EQ(EntryWord(1, PRINT_ENTRY_LEFT), 7);
  EXPECT_EQ(EntryWord(2, PRINT_ENTRY_ANALOG_TYPE), 1);
  EXPECT_EQ(EntryText(2, PRINT_ENTRY_PRINTER), "Color Printer");
  EXPECT_TRUE(boxes.shown.empty());
}

}  // namespace
