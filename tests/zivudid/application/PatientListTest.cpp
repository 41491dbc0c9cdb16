// The Patient List in the whole running program: exams saved before a
// restart are reached again through Ctrl+O, newest first, as the archive
// (read with sqlite3) orders them; Review opens an exam's images, whose
// Open shows the file in frozen review; Ctrl+V reviews the current exam; a
// header sorts by its column; Delete removes the exams' rows and folders;
// Send To sends the chosen exams to the DICOM servers chosen. With the
// recycle bin configured, deleted exams wait in the bin, which restores or
// empties them; Task Management shows a Send To task and its result.
#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "../component/dicom/dcmnet/NetTestSupport.h"
#include "AppFixture.h"
#include "CineBars.h"
#include "SavedStills.h"
#include "zivudid/component/imaging/views/HBParaArea.h"
#include "zivudid/component/imaging/views/HDispModeLayouting.h"
#include "zivudid/component/imaging/views/HImageParameterItem.h"
#include "zivudid/component/patient/annotation/HBodyMarkLayer.h"
#include "zivudid/component/patient/annotation/HCommentBoard.h"
#include "DialogSteps.h"
#include "ExamModeSteps.h"
#include "FrameStands.h"
#include "PointerClick.h"
#include "SendToSteps.h"
#include "SetupRoad.h"
#include "zivudid/peripheral/OpticalDiscFunc/Dvdrw/HSimMmcDrive.h"
#include "zivudid/peripheral/OpticalDiscFunc/HBurnMng.h"
#include "zivudid/peripheral/OpticalDiscFunc/HOpticalStartup.h"
#include "zivudid/framework/widgets/HViewHeader.h"
#include "PrintServices.h"
#include "patient/RecycleClashSample.h"
#include "src/kernel/HLoopMails.h"
#include "src/kernel/KernelGlue.h"
#include "support/DicomFileSet.h"
#include "support/GoldenFrame.h"
#include "support/HexText.h"
#include "support/RunProgram.h"
#include "support/StillFrame.h"
#include "zivudid/application/HPowerSwitch.h"
#include "zivudid/application/patient/HAmbreloDialog.h"
#include "zivudid/application/patient/HImgReviewDialog.h"
#include "zivudid/application/patient/HPatientApp.h"
#include "zivudid/application/patient/HPatientRecycleDlg.h"
#include "zivudid/application/patient/HPatientTaskMngDlg.h"
#include "zivudid/application/patient/HSendToDialog.h"
#include "zivudid/application/Gui/HMultiButtonElem.h"
#include "zivudid/application/Gui/HMultiButtonResManager.h"
#include "zivudid/application/preset/HDicomPresets.h"
#include "zivudid/application/patient/HPatientInfoForm.h"
#include "zivudid/component/patient/HPatientVerifiers.h"
#include "zivudid/component/dicom/dicomapp/src/HDcmMng.h"
#include "zivudid/component/dicom/dicomapp/src/sender/HBackgroundDicomSender.h"
#include "zivudid/component/dicom/dicomapp/src/sender/HDicomExamObjects.h"
#include "zivudid/component/dicom/dicomapp/src/sender/HDicomTaskTreeAppProvider.h"
#include "zivudid/component/imaging/cine/HOwnFile.h"
#include "zivudid/component/patient/HPatientInputWidgets.h"
#include "zivudid/component/patient/HExamState.h"
#include "zivudid/component/patient/HPatientManager.h"
#include "zivudid/component/patient/HPatientTransfer.h"
#include "zivudid/framework/arch/HInputResManager.h"
#include "zivudid/framework/commontool/pictures/HToolkitValues.h"
#include "zivudid/framework/commontool/ui/HThumbCtrl.h"
#include "zivudid/application/Gui/HParamLayer.h"
#include "zivudid/application/patient/HDissociativeFileHandler.h"
#include "zivudid/application/patient/HImageListWindow.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/application/UltraSys/Image/HImagingStarter.h"
#include "zivudid/application/UltraSys/HProbeSlotManager.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/component/measure/runtime/HMeasMenus.h"
#include "zivudid/peripheral/usb/libusb/HUsbTransport.h"
#include "zivudid/peripheral/usb/simprobe/HSimProbe.h"
#include "zivudid/framework/simulator/HFrameDevice.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/simulator/HOutputDevice.h"
#include "zivudid/framework/commontool/tasks/HTaskMng.h"
#include "zivudid/framework/commontool/tasks/HUserConvention.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/component/report/print/HPrintViewDialog.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/peripheral/Print/localprint/HLocalPrintDC.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/peripheral/file/HHostPath.h"
#include "zivudid/framework/widgets/HNewTreeView.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/os/WinEnv/HDriveScan.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"

namespace {

namespace fs = std::filesystem;
constexpr uint8_t kListCtrl = 4;
constexpr const char* kListPatientData = "D:\\T7\\PATIENTDATA";

// The sizes of the portions in which a deletion tells of the exams gone.
class DeletedPortions : public HObject {
 public:
  explicit DeletedPortions(HObject* parent) : HObject(parent, HObject::AutoId{}) {
    SubscribeMail(PATIENT_MAIL_EXAMS_DELETED, ANY_SENDER);
  }
  ~DeletedPortions() override { UnsubscribeMail(PATIENT_MAIL_EXAMS_DELETED, ANY_SENDER); }
  void OnMail(HMessage& r) override {
    if (r.mailId != PATIENT_MAIL_EXAMS_DELETED || !r.data) return;
    sizes.push_back(reinterpret_cast<const HPatientTransRequest*>(r.data)->exams.size());
    if (onEach) onEach();
  }
  std::vector<size_t> sizes;
  // Runs at each portion, while the deletion goes on.
  std::function<void()> onEach;
};

HImgReviewDialog* Review() { return dynamic_cast<HImgReviewDialog*>(FindObjectById(HImgReviewDialog::kObjectId)); }
HAmbreloDialog* Browser() { return dynamic_cast<HAmbreloDialog*>(FindObjectById(HAmbreloDialog::kObjectId)); }
// The pointer on one of the review's grid choices.
void ClickGrid(int32_t id) { ClickOn(dynamic_cast<HGraphObject*>(Review()->GetGridChoice()->FindChildById(id))); }


// The list's step that chooses every exam and presses Send To.
DialogSteps::Step SendEveryExam() {
  return {HAmbreloDialog::kObjectId, [] {
            Browser()->GetExamPanel()->SelectAll(true);
            Browser()->SendMail(HAmbreloDialog::kObjectId, HAmbreloDialog::kSendToMail, 0, 0);
          }};
}

void Click(HBaseDialog* dialog, int32_t id) {
  HChildMessage click{id, WN_CLICK, 0, 0, 0};
  dialog->OnChildMail(click);
}

// The Send To dialog's step that chooses the DICOM target, ticks each of
// its `servers` storage servers and presses OK.
DialogSteps::Step SendToEveryStorageServer(int32_t servers) {
  return {HSendToDialog::kObjectId, [servers] {
            auto* send = dynamic_cast<HSendToDialog*>(FindObjectById(HSendToDialog::kObjectId));
            const int32_t row = send->FindTarget("DICOM", HSendToDialog::kDicomKind);
            ASSERT_GE(row, 0);
            send->SelectTarget(row);
            HListView* storage = send->GetStorageList();
            ASSERT_EQ(storage->GetItemCount(), servers);
            for (int32_t r = 0; r < servers; ++r) storage->SetItemSelected(r, true);
            ASSERT_TRUE(send->GetOkButton()->IsOwnEnabled());
            Click(send, DIALOG_OK_ID);
          }};
}

// The exams of the list, one "ID|Name|Images" per row.
std::vector<std::string> ListedRows() {
  std::vector<std::string> rows;
  HPatientExamPanel* panel = Browser()->GetExamPanel();
  for (int32_t r = 0; r < panel->RowCount(); ++r)
    rows.push_back(panel->CellText(r, kExamColumnIdent) + "|" + panel->CellText(r, kExamColumnName) + "|" +
                   panel->CellText(r, kExamColumnImages));
  return rows;
}

// The dialogs' area of the user interface's layer.
std::vector<uint32_t> DialogFrame() {
  HFrameDevice* device = GetFrameDeviceRegistry().Get(0);
  std::vector<uint32_t> frame(size_t(HAmbreloDialog::kWidth) * HAmbreloDialog::kHeight);
  if (device) device->ReadBlockEx(0, 0, HAmbreloDialog::kWidth, HAmbreloDialog::kHeight, frame.data(),
                                  HAmbreloDialog::kWidth);
  return frame;
}

// Where the first grid cell of the review shows its file's picture: the
// cell less its margins, beside the room kept for the scroll bar (its last
// column reaches one pixel further in the single cell, so one more is taken).
HRect FirstPicture(int32_t cells) {
  constexpr int32_t kLeft = 20, kTop = 60, kWidth = 722, kHeight = 581, kScrollBar = 26, kMargin = 3;
  return HRect(kLeft + kMargin, kTop + kMargin, kLeft + (kWidth - kScrollBar) / cells - kMargin + 1,
               kTop + kHeight / cells - kMargin);
}

// The review's frame with that picture blanked: what the saved picture
// shows (the run's own imaging and clock) changes from run to run.
std::vector<uint32_t> ReviewFrame(int32_t cells) {
  std::vector<uint32_t> frame = DialogFrame();
  const HRect r = FirstPicture(cells);
  for (int32_t y = r.top; y < r.bottom; ++y)
    for (int32_t x = r.left; x < r.right; ++x) frame[size_t(y) * HAmbreloDialog::kWidth + size_t(x)] = 0x808080;
  return frame;
}

// The mean grey of each block of a grid laid over a picture.
constexpr int32_t kGrid = 8;
std::vector<int32_t> BlockGreys(int32_t width, int32_t height, const std::function<int32_t(int32_t, int32_t)>& grey) {
  std::vector<int64_t> sums(kGrid * kGrid), counts(kGrid * kGrid);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      const size_t block = size_t(y * kGrid / height) * kGrid + size_t(x * kGrid / width);
      sums[block] += grey(x, y);
      ++counts[block];
    }
  std::vector<int32_t> means(sums.size());
  for (size_t i = 0; i < sums.size(); ++i) means[i] = counts[i] ? int32_t(sums[i] / counts[i]) : 0;
  return means;
}

// How far the first cell's picture is from its file's cover, shrunk: the
// largest difference of the mean greys of the blocks (-1: no cover).
constexpr int32_t kSameGreys = 16;
int32_t FirstCellAgainstTheCover(int32_t cells, const std::string& file) {
  HOwnFileInfo info;
  if (!HOwnFile::Load(file, info)) return -1;
  const HOwnFileCover& c = info.cover;
  if (c.pixels.size() != size_t(c.width) * size_t(c.height) * 3 || c.pixels.empty()) return -1;
  const std::vector<int32_t> cover = BlockGreys(c.width, c.height, [&](int32_t x, int32_t y) {
    const uint8_t* p = &c.pixels[(size_t(y) * size_t(c.width) + size_t(x)) * 3];
    return (p[0] + p[1] + p[2]) / 3;
  });
  const std::vector<uint32_t> frame = DialogFrame();
  const HRect r = FirstPicture(cells);
  const std::vector<int32_t> shown = BlockGreys(r.right - r.left, r.bottom - r.top, [&](int32_t x, int32_t y) {
    const uint32_t p = frame[size_t(r.top + y) * HAmbreloDialog::kWidth + size_t(r.left + x)];
    return int32_t(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3;
  });
  int32_t worst = 0;
  for (size_t i = 0; i < cover.size(); ++i) worst = std::max(worst, std::abs(cover[i] - shown[i]));
  return worst;
}

// The first cell shows its file's cover (not the error mark): block by
// block the greys of the two agree.
void ExpectFirstCellShowsTheCover(int32_t cells, const std::string& file) {
  const int32_t worst = FirstCellAgainstTheCover(cells, file);
  EXPECT_GE(worst, 0) << file;
  EXPECT_LT(worst, kSameGreys) << cells << " x " << cells;
}

// Whether the dialogs' area has stood still.
class FrameStands : public LookStands {
 public:
  FrameStands() : LookStands(&DialogFrame) {}
};

// The dialogs' title bar, which names the screen shown.
std::vector<uint32_t> TitleBar(const std::vector<uint32_t>& frame) {
  constexpr int32_t kRows = 14, kColumns = 160;
  std::vector<uint32_t> bar;
  if (frame.size() < size_t(kRows) * HAmbreloDialog::kWidth) return bar;
  for (int32_t y = 0; y < kRows; ++y)
    bar.insert(bar.end(), frame.begin() + y * HAmbreloDialog::kWidth, frame.begin() + y * HAmbreloDialog::kWidth + kColumns);
  return bar;
}

// The control panel's rocker keys as the PC keyboard gives them: Ctrl with
// the digit row presses the key above (1 and 2 the first, 3 and 4 the
// second, 5 and 6 the third, 7 and 8 the fifth, 9 and 0 the sixth place);
// Ctrl with keypad 6 turns the bar's page forward.
void RockerKey(int32_t sdlKey) { WindowInputCapture().KeyDown(sdlKey, kListCtrl, false, false); }

// The function ids the bar's first visible row carries.
std::vector<int32_t> BarRow(int32_t row) {
  std::vector<int32_t> ids;
  auto* bar = dynamic_cast<HMultiButtonResManager*>(FindObjectById(SOFTKEY_BAR_ID));
  for (int32_t c = 0; bar && c < SOFTKEY_COLUMNS; ++c)
    if (HMultiButtonElem* k = bar->GetKey(row, c)) ids.push_back(k->GetFunctionId());
  return ids;
}


// A host folder mounted as a USB drive for as long as the object lives.
struct UsbFolder {
  explicit UsbFolder(const std::string& folder) {
    fs::create_directories(folder);
    letter = MountHostFolderAsUsb(folder.c_str());
    if (letter) PublishDriveChange(letter, true);
  }
  ~UsbFolder() {
    if (!letter) return;
    HHostPath::SetDriveFolder(letter, "");
    HDrvSymbol::Instance().SetDriveKind(letter, DRIVE_NONE);
    HDrvSymbol::Instance().SetMounted(letter, false);
  }
  char letter = 0;
};

// A name as a peer sends it.
struct PeerName {
  const char* id;
  const char* charset;  // the sender's (0008,0005)
  const char* name;     // UTF-8
};

class PatientList : public AppFixture {
 protected:
  // In Chinese, chosen in Setup, or in the factory's language.
  void SendPeerNamesOn(bool chinese, const std::vector<PeerName>& names);
  // Thumbnails load on the loop's tick mails, which the 10-ms timer drives
  // as it does in the program.
  explicit PatientList(void (*prepare)(const TempRoot& root) = &WithShippedDriveC) : AppFixture(prepare) {
    KernelStartDisplayTimer();
    // The used capacity shown is the disk's own: a fixed one here.
    HDriverPanel::SetCapacityQuery([](char, uint32_t& total, uint32_t& available) {
      total = 1000000;
      available = 750000;
      return true;
    });
  }
  ~PatientList() override {
    KernelStopDisplayTimer();
    HDriverPanel::SetCapacityQuery(nullptr);
    // The views leave the display before it stops.
    app->ReleaseUiSources();
    StopDisplay();
    ResourcePackInstance().Unload();
  }

  std::string Sql(const std::string& command) const {
    const std::string db = root.Host(std::string(kListPatientData) + "\\PATIENTINFO.UDB");
    return fs::exists(db) ? RunProgram({"sqlite3", db, command}).out : "";
  }
  // The user's settings of the keys named (quoted, by commas), as sqlite3
  // reads them, in key order.
  static std::string UserChoices(const std::string& keys) {
    std::string db;
    if (!HHostPath::ToHost(GetUserConvention().GetPath(), db)) return "(no settings)";
    return RunProgram({"sqlite3", db, "SELECT TAG_UserInfoValue FROM UserInfo WHERE TAG_UserInfoID IN (" + keys +
                                          ") ORDER BY TAG_UserInfoID;"})
        .out;
  }
  // Rex's exam saved and ended, then Bella's saved and running.
  void RexEndedThenBellaRunning() {
    ASSERT_TRUE(UntilLive());
    RegisterAndSave("VET-0001", "Rex", 1);
    Key(SDLK_n, kListCtrl);
    ASSERT_TRUE(Eventually([&] { return Sql("SELECT TAG_ExamStatus FROM PatientSeriesInfo;") == "0\n"; }));
    RegisterAndSave("VET-0002", "Bella", 2);
  }
  // Each exam's animal and state, in the archive's order.
  std::string Statuses() const {
    return Sql("SELECT TAG_PatientID || ':' || TAG_ExamStatus FROM PatientSeriesInfo JOIN PatientBasicInfo USING "
               "(TAG_PatientIndex) ORDER BY TAG_SeriesIndex;");
  }
  // The machine's running exam: animal, series and state.
  static std::string Running() {
    HPatientRecord current;
    HPatientManager::Instance()->GetCurrentRecord(current);
    return current.basic->TAG_PatientID + ":" + std::to_string(current.series->TAG_SeriesIndex) + ":" +
           std::to_string(current.series->TAG_ExamStatus);
  }
  // The Info key with a new animal, then one still saved into its exam.
  void RegisterAndSave(const char* id, const char* name, size_t filesAfter) {
    ASSERT_NO_FATAL_FAILURE(Register(id, name));
    SaveStill(filesAfter);
  }
  void Register(const char* id, const char* name) {
    DialogSteps user(app, {{HPatientInfoInputDialog::kObjectId, [&] {
                              auto* d = dynamic_cast<HPatientInfoInputDialog*>(
                                  FindObjectById(HPatientInfoInputDialog::kObjectId));
                              d->GetForm().animalId->SetText(id);
                              d->GetForm().lastName->SetText(name);
                              WindowInputCapture().KeyDown(SDLK_i, kListCtrl, false, false);
                            }}});
    Key(SDLK_i, kListCtrl);
    ASSERT_TRUE(Eventually([&] { return user.Done() && !FindObjectById(HPatientInfoInputDialog::kObjectId); }));
  }
  // F10 on live imaging saves a still into the exam in progress.
  void SaveStill(size_t filesAfter) {
    if (Frozen()) {
      PostUiInput(IMG_FUNC_FREEZE, UI_CLICK, 0);
      ASSERT_TRUE(Eventually([] { return !Frozen(); }));
    }
    const int32_t frames = HImagingStarter::Instance().FramesStored2d();
    ASSERT_TRUE(Eventually([&] { return HImagingStarter::Instance().FramesStored2d() > frames + 2; }));
    WindowInputCapture().KeyDown(SDLK_F10, 0, false, false);
    ASSERT_TRUE(Eventually([&] { return Sql("SELECT count(*) FROM ExamFiles;") == std::to_string(filesAfter) + "\n"; }));
  }
  // The saved exam 1 (animal, study and exam rows) copied with sqlite3 as
  // exams 2 to last, a day apart each from the day answered, of several
  // types and counts, ended.
  std::string CopyTheFirstExam(int32_t last) {
    const std::string day0 = std::to_string(DateTimeToMs(HDateTime(HDate::HDateYMD(2026, 3, 1), HTime::HTimeHMS(9, 0, 0, 0))));
    constexpr int64_t kDayMs = 86400000;
    // Each table's row of the saved exam, copied with new keys.
    const auto Copy = [&](const char* table, const char* keyColumn, const std::string& changes) {
      Sql("CREATE TEMP TABLE n(k); WITH RECURSIVE c(k) AS (SELECT 2 UNION ALL SELECT k + 1 FROM c WHERE k < " +
          std::to_string(last) +
          ") INSERT INTO n SELECT k FROM c; CREATE TEMP TABLE b AS SELECT n.k AS k, t.* FROM n, " +
          table + " t WHERE t." + keyColumn + " = 1; UPDATE b SET " + changes + "; ALTER TABLE b DROP COLUMN k; INSERT INTO " +
          table + " SELECT * FROM b;");
    };
    Copy("PatientBasicInfo", "TAG_PatientIndex",
         "TAG_PatientIndex = k, TAG_PatientID = printf('VET-%04d', k), TAG_PatientsLastName = printf('Animal%02d', k), "
         "TAG_PatientsSex = k % 5, TAG_PatientPath = printf('P%04d', k)");
    Copy("PatientStudyInfo", "TAG_StudyIndex",
         "TAG_StudyIndex = k, TAG_PatientIndex = k, TAG_StudyID = printf('S%04d', k), TAG_StudyPath = printf('P%04d\\S%04d', k, k), "
         "TAG_PatientsAgeValue = k % 12, TAG_PatientsAgeUnit = 21000 + k % 4");
    Copy("PatientSeriesInfo", "TAG_SeriesIndex",
         "TAG_SeriesIndex = k, TAG_StudyIndex = k, TAG_PatientIndex = k, TAG_SeriesID = printf('E%04d', k), "
         "TAG_SeriesPath = printf('E%04d', k), TAG_ExamStatus = 0, TAG_ImageNumber = k % 4, TAG_ClipNumber = k % 3, "
         "TAG_ExamType = k % 10, TAG_SeriesDateTime = " + day0 + " + k * " + std::to_string(kDayMs));
    return day0;
  }
  // Two animals' exams saved, their dates fixed (so that the frames do not
  // follow the clock), and the program started again.
  void TwoExamsThenRestart() {
    ASSERT_TRUE(UntilLive());
    RegisterAndSave("VET-0001", "Rex", 1);
    // End Exam: the next animal gets an exam of its own.
    Key(SDLK_n, kListCtrl);
    ASSERT_TRUE(Eventually([&] { return Sql("SELECT TAG_ExamStatus FROM PatientSeriesInfo;") == "0\n"; }));
    RegisterAndSave("VET-0002", "Bella", 2);
    const std::string older = std::to_string(DateTimeToMs(HDateTime(HDate::HDateYMD(2026, 3, 1), HTime::HTimeHMS(9, 15, 0, 0))));
    const std::string newer = std::to_string(DateTimeToMs(HDateTime(HDate::HDateYMD(2026, 3, 2), HTime::HTimeHMS(14, 40, 0, 0))));
    Sql("UPDATE PatientSeriesInfo SET TAG_SeriesDateTime = CASE TAG_SeriesIndex WHEN 1 THEN " + older + " ELSE " +
        newer + " END;");
    // The display goes with the program and starts again with it.
    app->ReleaseUiSources();
    StopDisplay();
    Restart();
    ASSERT_TRUE(UntilLive());
  }
  // The archive's own order, newest first.
  std::vector<std::string> ArchiveOrder() const {
    const std::string out = Sql(
        "SELECT TAG_PatientID || '|' || TAG_PatientsLastName || '|' || TAG_ImageNumber FROM PatientSeriesInfo JOIN "
        "PatientBasicInfo USING (TAG_PatientIndex) ORDER BY TAG_SeriesDateTime DESC;");
    std::vector<std::string> rows;
    for (size_t at = 0, end; (end = out.find('\n', at)) != std::string::npos; at = end + 1)
      rows.push_back(out.substr(at, end - at));
    return rows;
  }
};

TEST_F(PatientList, CtrlOShowsTheExamsSavedBeforeARestartNewestFirst) {
  TwoExamsThenRestart();
  ASSERT_EQ(ArchiveOrder(), (std::vector<std::string>{"VET-0002|Bella|1", "VET-0001|Rex|1"}));
  std::vector<std::string> listed;
  std::string newest;
  DialogSteps user(app, {{HAmbreloDialog::kObjectId, [&] {
                            listed = ListedRows();
                            newest = Browser()->GetExamPanel()->CellText(0, kExamColumnDateTime);
                            ExpectGoldenFrame(AppGoldenPath("patient_list.png"), DialogFrame(), HAmbreloDialog::kWidth,
                                              HAmbreloDialog::kHeight);
                            Click(Browser(), HAmbreloDialog::kExitId);
                          },
                          FrameStands()}});
  Key(SDLK_o, kListCtrl);
  ASSERT_TRUE(Eventually([&] { return user.Done() && !Browser(); }));
  EXPECT_EQ(listed, ArchiveOrder());
  EXPECT_EQ(newest, "2026/03/02 14:40:00");
  EXPECT_EQ(boxes.shown, std::vector<std::string>{});
}

// Thirty exams, one an animal saved with keys and twenty-nine more written
// beside it with sqlite3 (a day apart each, several types and counts):
// the list holds them all newest first, as the archive orders them; its
// first page and, with the oldest row chosen, its last page as golden frames.
TEST_F(PatientList, ThirtyExamsAreListedNewestFirstOverTwoPages) {
  ASSERT_TRUE(UntilLive());
  RegisterAndSave("VET-0001", "Rex", 1);
  const std::string day0 = CopyTheFirstExam(30);
  Sql("UPDATE PatientSeriesInfo SET TAG_SeriesDateTime = " + day0 + ", TAG_ExamStatus = 0 WHERE TAG_SeriesIndex = 1;");
  app->ReleaseUiSources();
  StopDisplay();
  Restart();
  ASSERT_TRUE(UntilLive());
  ASSERT_EQ(ArchiveOrder().size(), 30u);
  std::vector<std::string> listed;
  std::vector<uint32_t> first, last;
  DialogSteps user(app, {{HAmbreloDialog::kObjectId,
                          [&] {
                            listed = ListedRows();
                            first = DialogFrame();
                            ExpectGoldenFrame(AppGoldenPath("patient_list_30_first.png"), first, HAmbreloDialog::kWidth,
                                              HAmbreloDialog::kHeight);
                            Browser()->GetExamPanel()->SelectAll(false);
                            Browser()->GetExamPanel()->SelectRow(29);
                          },
                          FrameStands()},
                         {HAmbreloDialog::kObjectId,
                          [&] {
                            ExpectGoldenFrame(AppGoldenPath("patient_list_30_last.png"), last, HAmbreloDialog::kWidth,
                                              HAmbreloDialog::kHeight);
                            Click(Browser(), HAmbreloDialog::kExitId);
                          },
                          // The screen is composed on the display's tick: the
                          // step waits until the scrolled list has stood
                          // still for a while (the pointer is drawn over it
                          // after the list on a loaded machine).
                          [&, stands = FrameStands()]() mutable {
                            if (!stands()) return false;
                            last = DialogFrame();
                            return last != first;
                          }}});
  Key(SDLK_o, kListCtrl);
  ASSERT_TRUE(Eventually([&] { return user.Done() && !Browser(); }));
  EXPECT_EQ(listed, ArchiveOrder());
  ASSERT_EQ(listed.size(), 30u);
  EXPECT_EQ(listed.front(), "VET-0030|Animal30|2");
  EXPECT_EQ(listed.back(), "VET-0001|Rex|1");
  EXPECT_EQ(boxes.shown, std::vector<std::string>{});
}

// Review on the older exam: its one still in the grid, 2 x 2, then 4 x 4
// and 1 x 1 as the pointer chooses them; the review opened again keeps the
// last choice; Open ends both screens and the patient application shows the file in
// frozen review.
TEST_F(PatientList, ReviewShowsTheChosenExamsFileAndOpenShowsItFrozen) {
  TwoExamsThenRestart();
  const std::string stored = Sql(
      "SELECT f.TAG_ExamFiles FROM ExamFiles f JOIN PatientBasicInfo p USING (TAG_PatientIndex) WHERE "
      "p.TAG_PatientID = 'VET-0001';");
  ASSERT_FALSE(stored.empty());
  std::string chosen, title, file, layoutKept;
  int32_t shown = -1;
  std::vector<uint32_t> listFrame, lastFrame;
  // The frame is the last one, and the first cell's picture is not one
  // colour (the empty cell's background).
  const auto Stands = [&](int32_t cells) {
    KeepPointerShown();
    std::vector<uint32_t> now = DialogFrame();
    const HRect r = FirstPicture(cells);
    const uint32_t corner = now[size_t(r.top) * HAmbreloDialog::kWidth + size_t(r.left)];
    bool filled = false;
    for (int32_t y = r.top; y < r.bottom && !filled; ++y)
      for (int32_t x = r.left; x < r.right && !filled; ++x)
        filled = now[size_t(y) * HAmbreloDialog::kWidth + size_t(x)] != corner;
    const bool stands = filled && now == lastFrame;
    lastFrame = std::move(now);
    return stands;
  };
  DialogSteps user(app, {{HAmbreloDialog::kObjectId,
                          [&] {
                            Browser()->GetExamPanel()->SelectAll(false);
                            Browser()->GetExamPanel()->SelectRow(1);
                          }},
                         // The user clicks after the list has shown the choice.
                         {HAmbreloDialog::kObjectId,
                          [&] {
                            ASSERT_TRUE(Browser()->GetButton(HAmbreloDialog::kReviewId)->IsOwnEnabled());
                            listFrame = DialogFrame();
                            Click(Browser(), HAmbreloDialog::kReviewId);
                          }},
                         {HImgReviewDialog::kObjectId,
                          [&] {
                            shown = Review()->GetThumbCtrl()->GetRowCount();
                            title = Review()->GetTitleLabel()->GetText();
                            EXPECT_EQ(Review()->GetGridLayout(), HImgReviewDialog::kGrid2x2);
                            ASSERT_TRUE(Review()->GetThumbCtrl()->GetPath(0, file));
                            ExpectFirstCellShowsTheCover(2, file);
                            ExpectGoldenFrame(AppGoldenPath("image_review_2x2.png"), ReviewFrame(2), HAmbreloDialog::kWidth,
                                              HAmbreloDialog::kHeight);
                            ClickGrid(HImgReviewDialog::kGrid4x4Id);
                          },
                          // The screen is composed on the display's tick, not
                          // in the loop's pass, and thumbnails load on the
                          // tick: the review is on it once its title bar has
                          // replaced the list's, the picture is in its cell and
                          // the screen stands.
                          [&] {
                            const bool stands = TitleBar(DialogFrame()) != TitleBar(listFrame) && Stands(2);
                            std::string first;
                            if (!stands || !Review() || !Review()->GetThumbCtrl()->GetPath(0, first)) return false;
                            const int32_t worst = FirstCellAgainstTheCover(2, first);
                            return worst >= 0 && worst < kSameGreys;
                          }},
                         {HImgReviewDialog::kObjectId,
                          [&] {
                            ExpectFirstCellShowsTheCover(4, file);
                            ExpectGoldenFrame(AppGoldenPath("image_review_4x4.png"), ReviewFrame(4), HAmbreloDialog::kWidth,
                                              HAmbreloDialog::kHeight);
                            EXPECT_EQ(Review()->GetGridLayout(), HImgReviewDialog::kGrid4x4);
                            ClickGrid(HImgReviewDialog::kGrid1x1Id);
                          },
                          [&] {
                            const bool stands = Stands(4);
                            return stands && FirstCellAgainstTheCover(4, file) >= 0 &&
                                   FirstCellAgainstTheCover(4, file) < kSameGreys;
                          }},
                         {HImgReviewDialog::kObjectId,
                          [&] {
                            ExpectFirstCellShowsTheCover(1, file);
                            ExpectGoldenFrame(AppGoldenPath("image_review_1x1.png"), ReviewFrame(1), HAmbreloDialog::kWidth,
                                              HAmbreloDialog::kHeight);
                            Click(Review(), HImgReviewDialog::kPatientListId);
                          },
                          // The thumbnail loads again at its new size.
                          [&] {
                            const bool stands = Stands(1);
                            return stands && FirstCellAgainstTheCover(1, file) >= 0 &&
                                   FirstCellAgainstTheCover(1, file) < kSameGreys;
                          }},
                         {HAmbreloDialog::kObjectId,
                          [&] {
                            layoutKept = UserChoices("'TAG_ImageReviewDialogLayout'");
                            Click(Browser(), HAmbreloDialog::kReviewId);
                          }},
                         // The review opens again in the grid the user chose last.
                         {HImgReviewDialog::kObjectId, [&] {
                            EXPECT_EQ(Review()->GetGridLayout(), HImgReviewDialog::kGrid1x1);
                            EXPECT_EQ(Review()->GetGridChoice()->GetCheckedIndex(), HImgReviewDialog::kGrid1x1);
                            Review()->GetThumbCtrl()->SetCurrentRow(0);
                            Review()->GetThumbCtrl()->SelectRows({0}, true);
                            Review()->UpdateButtons();
                            EXPECT_TRUE(Review()->GetButton(HImgReviewDialog::kOpenId)->IsOwnEnabled());
                            Click(Review(), HImgReviewDialog::kOpenId);
                            chosen = Review()->GetChosenFile();
                          }}});
  Key(SDLK_o, kListCtrl);
  ASSERT_TRUE(Eventually([&] { return user.Done() && !Browser() && !Review(); }));
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(title, "Rex   VET-0001   ABD");
  EXPECT_EQ(layoutKept, "1\n") << "the grid chosen last is the user's setting";
  EXPECT_EQ(chosen.substr(chosen.rfind('\\') + 1) + "\n", stored);
  EXPECT_TRUE(Eventually(Frozen)) << "the file is shown in review";
  EXPECT_EQ(boxes.shown, std::vector<std::string>{});
}

// Ctrl+V reviews the exam that runs: its files, under its animal's line.
// While the list is open the Freeze key still freezes the picture behind
// it, and unfreezes it again: the list keeps the freeze and B items usable.
TEST_F(PatientList, TheFreezeKeyStillFreezesAndUnfreezesWhileTheListIsOpen) {
  ASSERT_TRUE(UntilLive());
  if (Frozen()) {
    PostUiInput(IMG_FUNC_FREEZE, UI_CLICK, 0);
    ASSERT_TRUE(Eventually([] { return !Frozen(); }));
  }
  bool frozenBehind = false, liveAgain = false;
  DialogSteps user(app, {{HAmbreloDialog::kObjectId, [] { PostUiInput(IMG_FUNC_FREEZE, UI_CLICK, 0); }},
                         {HAmbreloDialog::kObjectId,
                          [&] {
                            frozenBehind = Frozen();
                            PostUiInput(IMG_FUNC_FREEZE, UI_CLICK, 0);
                          },
                          [] { return Frozen(); }},
                         {HAmbreloDialog::kObjectId,
                          [&] {
                            liveAgain = !Frozen();
                            Browser()->OnCancel();
                          },
                          [] { return !Frozen(); }}});
  Key(SDLK_o, kListCtrl);
  ASSERT_TRUE(Eventually([&] { return user.Done() && !Browser(); }, 60));
  EXPECT_TRUE(frozenBehind);
  EXPECT_TRUE(liveAgain);
}

TEST_F(PatientList, CtrlVReviewsTheCurrentExam) {
  ASSERT_TRUE(UntilLive());
  RegisterAndSave("VET-0003", "Milo", 1);
  std::string title;
  int32_t shown = -1;
  DialogSteps user(app, {{HImgReviewDialog::kObjectId, [&] {
                            shown = Review()->GetThumbCtrl()->GetRowCount();
                            title = Review()->GetTitleLabel()->GetText();
                            Click(Review(), HImgReviewDialog::kExitId);
                          }}});
  Key(SDLK_v, kListCtrl);
  ASSERT_TRUE(Eventually([&] { return user.Done() && !Review(); }));
  EXPECT_EQ(std::to_string(shown) + "\n", Sql("SELECT count(*) FROM ExamFiles;"));
  EXPECT_EQ(title, "Milo   VET-0003   ABD");
}

// A stored file of another exam shown on the imaging screen through the
// mails of object 271: the header shows the texts handed with it and the
// file stands frozen; a file that cannot be opened answers no, its texts
// shown all the same; the restore mail makes the picture live again under
// the running exam's own header.
TEST_F(PatientList, AnotherExamsFileIsShownUnderItsOwnHeaderUntilTheRunningExamIsRestored) {
  ASSERT_TRUE(UntilLive());
  RegisterAndSave("VET-0003", "Milo", 1);
  auto* strip = dynamic_cast<HImageListWindow*>(FindObjectById(HImageListWindow::kObjectId));
  ASSERT_NE(strip, nullptr);
  ASSERT_TRUE(Eventually([&] { return strip->GetThumbCtrl()->GetRowCount() == 1; }));
  std::string path;
  ASSERT_TRUE(strip->GetThumbCtrl()->GetPath(0, path));
  if (Frozen()) {
    PostUiInput(IMG_FUNC_FREEZE, UI_CLICK, 0);
    ASSERT_TRUE(Eventually([] { return !Frozen(); }));
  }
  auto* header = dynamic_cast<HParamLayer*>(FindObjectById(PARAM_LAYER_ID));
  ASSERT_NE(header, nullptr);
  const auto texts = [&] {
    return std::vector<std::string>{header->GetPatientInfo()->GetText(), header->GetOperatorName()->GetText(),
                                    header->GetAccessionNumber()->GetText()};
  };
  const std::vector<std::string> own = texts();
  ASSERT_NE(own[0].find("VET-0003"), std::string::npos) << own[0];
  HObject caller;
  const auto show = [&](const HDissociativeFileHandler::Texts& t) {
    return caller.SendMail(HDissociativeFileHandler::kObjectId, HDissociativeFileHandler::kShowFileMail, 0,
                           reinterpret_cast<intptr_t>(&t));
  };
  EXPECT_EQ(show({"Luna", "Dr Ash", "ACC-7", "Ward 2", "D:\\T7\\gone.jpg"}), 0);
  EXPECT_EQ(texts(), (std::vector<std::string>{"Luna", "Dr Ash", "ACC-7"}));
  EXPECT_FALSE(Frozen());
  EXPECT_EQ(show({"Luna  VET-0100", "Dr Ash", "ACC-8", "Ward 2", path}), 1);
  EXPECT_TRUE(Eventually(Frozen)) << "the file is shown in review";
  EXPECT_EQ(texts(), (std::vector<std::string>{"Luna  VET-0100", "Dr Ash", "ACC-8"}));
  caller.SendMail(HDissociativeFileHandler::kObjectId, HDissociativeFileHandler::kRestoreMail, 0, 0);
  EXPECT_TRUE(Eventually([] { return !Frozen(); })) << "the running exam's picture is live again";
  EXPECT_TRUE(Eventually([&] { return texts() == own; }));
  EXPECT_EQ(texts(), own);
  // Too few texts carry no file.
  EXPECT_EQ(show({"Luna"}), 0);
}

// Stills saved while the list, then the review, shows the running exam:
// its row counts them, the review's grid takes each (the name the archive
// gave it) after those shown.
TEST_F(PatientList, AStillSavedWhileTheListOrTheReviewShowsTheRunningExamJoinsThem) {
  ASSERT_TRUE(UntilLive());
  RegisterAndSave("VET-0003", "Milo", 1);
  std::vector<std::string> before, after;
  const auto Names = [] {
    std::vector<std::string> names;
    HThumbCtrl* thumbs = Review()->GetThumbCtrl();
    for (int32_t r = 0; r < thumbs->GetRowCount(); ++r) {
      char name[256] = {};
      thumbs->GetName(r, name, sizeof name);
      names.push_back(name);
    }
    return names;
  };
  // A still saved into the running exam, as the Save keys save it.
  const auto Save = [] {
    HObject keys;
    EXPECT_EQ(keys.PublishMail(HPatientApp::kSaveStillMail, 0, 0), 1);
  };
  const auto Images = [] { return Browser()->GetExamPanel()->CellText(0, kExamColumnImages); };
  std::string listed;
  DialogSteps user(app, {{HAmbreloDialog::kObjectId,
                          [&] {
                            listed = Images();
                            Save();
                          }},
                         {HAmbreloDialog::kObjectId, [&] { RockerKey(SDLK_5); }, [&] { return Images() == "2"; }},
                         {HImgReviewDialog::kObjectId,
                          [&] {
                            before = Names();
                            Save();
                          }},
                         {HImgReviewDialog::kObjectId,
                          [&] {
                            after = Names();
                            Click(Review(), HImgReviewDialog::kExitId);
                          },
                          // Exit leaves the list as well.
                          [&] { return Review()->GetThumbCtrl()->GetRowCount() == 3; }}});
  Key(SDLK_o, kListCtrl);
  ASSERT_TRUE(Eventually([&] { return user.Done() && !Browser() && !Review(); }));
  EXPECT_EQ(listed, "1");
  const std::string stored = Sql("SELECT TAG_ExamFiles FROM ExamFiles ORDER BY rowid;");
  ASSERT_EQ(before.size(), 2u);
  ASSERT_EQ(after.size(), 3u);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin())) << "those shown stay where they were";
  EXPECT_EQ(after[0] + "\n" + after[1] + "\n" + after[2] + "\n", stored);
}

// A header click lists again in its column's order, either way; Delete
// asks, then the exam's rows and folder go and the list follows.
TEST_F(PatientList, HeadersSortByTheirColumnAndDeleteRemovesTheExamsRowsAndFolder) {
  TwoExamsThenRestart();
  const std::string folderRow = Sql(
      "SELECT s.TAG_StudyPath || '\\' || e.TAG_SeriesPath FROM PatientSeriesInfo e JOIN PatientStudyInfo s "
      "USING (TAG_StudyIndex) JOIN PatientBasicInfo p ON p.TAG_PatientIndex = e.TAG_PatientIndex WHERE "
      "p.TAG_PatientID = 'VET-0001';");
  ASSERT_FALSE(folderRow.empty());
  const fs::path folder = root.Host(std::string(kListPatientData) + "\\" + folderRow.substr(0, folderRow.size() - 1));
  ASSERT_TRUE(fs::is_directory(folder)) << folder;
  DeletedPortions portions(app);
  std::vector<std::string> byIdUp, byIdDown, afterDelete;
  DialogSteps user(app, {{HAmbreloDialog::kObjectId, [&] {
                            HNewTreeView* list = Browser()->GetExamPanel()->GetList();
                            list->SortByColumn(kExamColumnIdent, 0, 0);
                            byIdUp = ListedRows();
                            list->SortByColumn(kExamColumnIdent, 0, 0);
                            byIdDown = ListedRows();
                            Browser()->GetExamPanel()->SelectAll(false);
                            Browser()->GetExamPanel()->SelectRow(1);
                          }},
                         {HAmbreloDialog::kObjectId, [&] {
                            ASSERT_TRUE(Browser()->GetButton(HAmbreloDialog::kDeleteId)->IsOwnEnabled());
                            Click(Browser(), HAmbreloDialog::kDeleteId);
                            afterDelete = ListedRows();
                            Click(Browser(), HAmbreloDialog::kExitId);
                          }}});
  Key(SDLK_o, kListCtrl);
  ASSERT_TRUE(Eventually([&] { return user.Done() && !Browser(); }));
  EXPECT_EQ(byIdUp, (std::vector<std::string>{"VET-0001|Rex|1", "VET-0002|Bella|1"}));
  EXPECT_EQ(byIdDown, (std::vector<std::string>{"VET-0002|Bella|1", "VET-0001|Rex|1"}));
  EXPECT_EQ(boxes.questions, std::vector<std::string>{"Confirm: Are you sure you want to delete selected items?"});
  EXPECT_EQ(afterDelete, (std::vector<std::string>{"VET-0002|Bella|1"}));
  EXPECT_EQ(portions.sizes, std::vector<size_t>{1}) << "the rest of the program is told of the exam gone";
  EXPECT_EQ(ArchiveOrder(), afterDelete);
  EXPECT_EQ(Sql("SELECT count(*) FROM ExamFiles;"), "1\n");
  EXPECT_FALSE(fs::exists(folder)) << "the exam's folder went with its rows";
  const std::string ls = RunProgram({"ls", folder.parent_path().string()}).out;
  EXPECT_EQ(ls.find(folder.filename().string()), std::string::npos) << ls;
}

// Many exams deleted at once: the rest of the program hears of them in
// portions (the first after the eleventh exam, then every ten, the rest at
// the end), and a long deletion commits after the exam with index 100, as
// sqlite3 sees from outside at each portion while the deletion still runs.
TEST_F(PatientList, ManyExamsAreDeletedInPortionsAndALongDeletionCommitsOnTheWay) {
  ASSERT_TRUE(UntilLive());
  RegisterAndSave("VET-0001", "Rex", 1);
  struct Case {
    int32_t exams;
    std::vector<size_t> portions;
    // The copies sqlite3 counts at each portion.
    std::vector<std::string> seen;
  };
  const auto repeat = [](std::vector<std::string> v, size_t n, const std::string& s) {
    v.insert(v.end(), n, s);
    return v;
  };
  std::vector<size_t> long150{11};
  long150.insert(long150.end(), 13, 10);
  long150.push_back(9);
  const Case cases[] = {
      {25, {11, 10, 4}, repeat({}, 3, "25\n")},
      {150, long150, repeat(repeat({}, 10, "150\n"), 5, "49\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exams);
    // The saved exam stays; its copies go.
    CopyTheFirstExam(c.exams + 1);
    ASSERT_EQ(Sql("SELECT count(*) FROM PatientSeriesInfo;"), std::to_string(c.exams + 1) + "\n");
    DeletedPortions portions(app);
    std::vector<std::string> seen;
    portions.onEach = [&] { seen.push_back(Sql("SELECT count(*) FROM PatientSeriesInfo WHERE TAG_SeriesIndex > 1;")); };
    DialogSteps user(app, {{HAmbreloDialog::kObjectId, [&] {
                              HPatientExamPanel* panel = Browser()->GetExamPanel();
                              ASSERT_EQ(panel->RowCount(), c.exams + 1);
                              panel->SelectAll(true);
                              HNewTreeView* list = panel->GetList();
                              list->SetIndexSelected(list->GetModel()->Index(panel->RowOfSeries(1), 0, HModelIndex()),
                                                     false);
                            }},
                           {HAmbreloDialog::kObjectId, [&] {
                              ASSERT_EQ(Browser()->GetExamPanel()->SelectedCount(), c.exams);
                              ASSERT_TRUE(Browser()->GetButton(HAmbreloDialog::kDeleteId)->IsOwnEnabled());
                              Click(Browser(), HAmbreloDialog::kDeleteId);
                              Click(Browser(), HAmbreloDialog::kExitId);
                            }}});
    Key(SDLK_o, kListCtrl);
    ASSERT_TRUE(Eventually([&] { return user.Done() && !Browser(); }, 120));
    EXPECT_EQ(portions.sizes, c.portions);
    EXPECT_EQ(seen, c.seen);
    EXPECT_EQ(boxes.errors, std::vector<std::string>{});
    EXPECT_EQ(Sql("SELECT TAG_SeriesIndex FROM PatientSeriesInfo;"), "1\n");
  }
}

// The user's click on a header, with the pointer: the list sorts by that
// column, up first, and a second click turns the order round; the header
// marks the column it is sorted by.
TEST_F(PatientList, AClickOnAHeaderSortsByItsColumnAndASecondClickTurnsTheOrder) {
  TwoExamsThenRestart();
  const std::vector<std::string> up = {"VET-0001|Rex|1", "VET-0002|Bella|1"};
  const std::vector<std::string> down = {"VET-0002|Bella|1", "VET-0001|Rex|1"};
  std::vector<std::string> before, afterFirst, afterSecond;
  int32_t marked = -1;
  const auto header = [] { return Browser()->GetExamPanel()->GetList()->GetHeaderWidget(); };
  DialogSteps user(app, {{HAmbreloDialog::kObjectId,
                          [&] {
                            before = ListedRows();
                            ClickOn(header()->GetHeadButton(kExamColumnIdent));
                          }},
                         {HAmbreloDialog::kObjectId,
                          [&] {
                            afterFirst = ListedRows();
                            ClickOn(header()->GetHeadButton(kExamColumnIdent));
                          },
                          [&] { return ListedRows() == up; }},
                         {HAmbreloDialog::kObjectId,
                          [&] {
                            afterSecond = ListedRows();
                            marked = header()->GetSortedColumn();
                            Click(Browser(), HAmbreloDialog::kExitId);
                          },
                          [&] { return ListedRows() == down && header()->GetSortedColumn() == kExamColumnIdent; }}});
  Key(SDLK_o, kListCtrl);
  ASSERT_TRUE(Eventually([&] { return user.Done() && !Browser(); }));
  EXPECT_EQ(before, down) << "newest first before any click";
  EXPECT_EQ(afterFirst, up);
  EXPECT_EQ(afterSecond, down);
  EXPECT_EQ(marked, kExamColumnIdent);
}

// The disc chosen as the data source is taken out: the list goes back to
// the machine's own drive and its exams.
TEST_F(PatientList, TheDataSourceReturnsToTheOwnDriveWhenItsDiscIsTakenOut) {
  TwoExamsThenRestart();
  ASSERT_TRUE(UseSimulatedDisc('E', root.Path() + "/disc/list.img", "CD-R"));
  std::string onDisc, afterRemoval;
  int32_t rowsAfter = -1;
  DialogSteps user(app, {{HAmbreloDialog::kObjectId,
                          [&] {
                            HComboBox* drives = Browser()->GetDriverPanel()->GetDrives();
                            int16_t disc = -1;
                            for (int16_t i = 0; i < drives->GetCount(); ++i)
                              if (drives->GetItemData(i) == 'E') disc = i;
                            ASSERT_GE(disc, 1) << "the disc drive is offered after the machine's own";
                            drives->SelectAndNotify(disc);
                          }},
                         {HAmbreloDialog::kObjectId,
                          [&] {
                            onDisc = Browser()->GetDriverPanel()->GetSource();
                            HSimMmcDrive::Instance().SetRemoved(true);
                          },
                          [] { return Browser()->GetDriverPanel()->GetSource() == "E"; }},
                         {HAmbreloDialog::kObjectId,
                          [&] {
                            afterRemoval = Browser()->GetDriverPanel()->GetSource();
                            rowsAfter = Browser()->GetExamPanel()->RowCount();
                            Click(Browser(), HAmbreloDialog::kExitId);
                          },
                          [] { return Browser()->GetDriverPanel()->GetSource() == "D"; }}});
  Key(SDLK_o, kListCtrl);
  ASSERT_TRUE(Eventually([&] { return user.Done() && !Browser(); }, 60));
  HSimMmcDrive::Instance().SetRemoved(false);
  EXPECT_EQ(onDisc, "E");
  EXPECT_EQ(afterRemoval, "D");
  EXPECT_EQ(rowsAfter, 2);
}

// Each header sorts by its own column's kind: names by their readings, the
// date and time by the moment; a column width the user
// left is the user's at the next opening (sqlite3 reads it in the settings).
TEST_F(PatientList, EachHeaderSortsByItsOwnKindAndTheWidthsStayTheUsers) {
  TwoExamsThenRestart();
  std::vector<std::string> byName, byNameDown, byDate;
  int32_t widthAgain = 0;
  DialogSteps user(app, {{HAmbreloDialog::kObjectId, [&] {
                            HNewTreeView* list = Browser()->GetExamPanel()->GetList();
                            list->SortByColumn(kExamColumnName, 0, 0);
                            byName = ListedRows();
                            list->SortByColumn(kExamColumnName, 0, 0);
                            byNameDown = ListedRows();
                            list->SortByColumn(kExamColumnDateTime, 0, 0);
                            byDate = ListedRows();
                            // As a drag of the header's grip leaves it.
                            list->OnColumnResized(0, kExamColumnName, 200);
                            Click(Browser(), HAmbreloDialog::kExitId);
                          }}});
  Key(SDLK_o, kListCtrl);
  ASSERT_TRUE(Eventually([&] { return user.Done() && !Browser(); }));
  EXPECT_EQ(byName, (std::vector<std::string>{"VET-0002|Bella|1", "VET-0001|Rex|1"}));
  EXPECT_EQ(byNameDown, (std::vector<std::string>{"VET-0001|Rex|1", "VET-0002|Bella|1"}));
  EXPECT_EQ(byDate, (std::vector<std::string>{"VET-0001|Rex|1", "VET-0002|Bella|1"})) << "the older first";
  EXPECT_EQ(UserChoices("'TAG_PtStudyListViewGUID0','TAG_PtStudyListViewGUID1'"), "200\n170\n");
  DialogSteps again(app, {{HAmbreloDialog::kObjectId, [&] {
                             widthAgain = Browser()->GetExamPanel()->GetList()->ColumnWidth(kExamColumnName);
                             Click(Browser(), HAmbreloDialog::kExitId);
                           }}});
  Key(SDLK_o, kListCtrl);
  ASSERT_TRUE(Eventually([&] { return again.Done() && !Browser(); }));
  EXPECT_EQ(widthAgain, 200);
}

// Send To onto the disc in the recorder: the chosen exam's picture is
// staged and burnt in one job; the disc then holds it under its animal's
// folder, a JPEG djpeg reads, and the staging has gone.
TEST_F(PatientList, SendToTheDiscBurnsTheExamsPictureOntoIt) {
  if (!ProgramAvailable("7z")) GTEST_SKIP() << "7z missing";
  fs::create_directories(root.Path() + "/disc");
  const std::string image = root.Path() + "/disc/send.img";
  ASSERT_TRUE(UseSimulatedDisc('E', image, "CD-R"));
  HBurnMng::Instance()->SetDiscFormat(BURN_FORMAT_ISO);
  ASSERT_TRUE(UntilLive());
  RegisterAndSave("VET-0007", "Rex", 1);
  DialogSteps user(app, {{HAmbreloDialog::kObjectId,
                          [&] {
                            ASSERT_EQ(Browser()->GetExamPanel()->SelectedCount(), 1);
                            RockerKey(SDLK_7);
                          }},
                         {HSendToDialog::kObjectId, SendToTarget("E:", HEquipmentList::kDvd)},
                         {HAmbreloDialog::kObjectId, [&] { WindowInputCapture().KeyDown(SDLK_o, kListCtrl, false, false); }}});
  Key(SDLK_o, kListCtrl);
  ASSERT_TRUE(Eventually([&] { return user.Done() && !Browser(); }));
  const std::string out = root.Path() + "/disc/out";
  std::vector<fs::path> files;
  ASSERT_TRUE(Eventually([&] {
    if (HBurnMng::Instance()->IsBusy() || RunProgram({"7z", "x", "-y", "-o" + out, image}).status != 0) return false;
    files.clear();
    for (const auto& e : fs::recursive_directory_iterator(out))
      if (e.is_regular_file() && e.path().extension() == ".JPG") files.push_back(e.path());
    return files.size() == 1;
  }, 60)) << files.size();
  const fs::path rel = fs::relative(files[0], out);
  EXPECT_EQ(rel.begin()->string(), "RexVET-0007");
  EXPECT_EQ(RunProgram({"djpeg", "-pnm", files[0].string()}).status, 0);
  // The send's end follows the burn's on the worker.
  const fs::path staging = root.Host(std::string(kListPatientData) + "\\TempCDROMArchives");
  EXPECT_TRUE(Eventually([&] { return !fs::exists(staging) || fs::is_empty(staging); }))
      << fs::begin(fs::recursive_directory_iterator(staging))->path();
  EXPECT_EQ(boxes.shown, std::vector<std::string>{});
}

// The list lends the bar its soft keys while it is shown; the rocker key
// under the fourth place presses Send To, which copies the chosen exam to
// the USB folder as pictures under its animal's folder; the bar goes back
// when the list closes.
TEST_F(PatientList, TheRockerKeysPressTheListsSoftKeysAndSendToCopiesTheExamToTheUsbFolder) {
  const std::string usb = root.Path() + "/usbstick";
  const UsbFolder stick(usb);
  const char letter = stick.letter;
  ASSERT_NE(letter, 0);
  ASSERT_TRUE(UntilLive());
  RegisterAndSave("VET-0001", "Rex", 1);
  const std::vector<int32_t> before = BarRow(0);
  std::vector<int32_t> shown, secondPage;
  DialogSteps user(app, {{HAmbreloDialog::kObjectId,
                          [&] {
                            shown = BarRow(0);
                            secondPage = BarRow(1);
                            ASSERT_EQ(Browser()->GetExamPanel()->SelectedCount(), 1);
                            RockerKey(SDLK_7);
                          }},
                         {HSendToDialog::kObjectId, SendToTarget(std::string(1, letter) + ":", HEquipmentList::kUsb)},
                         // Ctrl+O again closes the list.
                         {HAmbreloDialog::kObjectId, [&] { WindowInputCapture().KeyDown(SDLK_o, kListCtrl, false, false); }}});
  Key(SDLK_o, kListCtrl);
  ASSERT_TRUE(Eventually([&] { return user.Done() && !Browser(); }));
  EXPECT_EQ(shown, (std::vector<int32_t>{HAmbreloDialog::kInfoFunction, HAmbreloDialog::kReportFunction,
                                         HAmbreloDialog::kReviewFunction, HAmbreloDialog::kSendToFunction,
                                         HAmbreloDialog::kNewExamFunction, HAmbreloDialog::kExitFunction}));
  EXPECT_EQ(secondPage.at(0), HAmbreloDialog::kActivateFunction);
  EXPECT_EQ(BarRow(0), before) << "the bar is the imaging screen's again";
  std::vector<fs::path> files;
  ASSERT_TRUE(Eventually([&] {
    files.clear();
    for (const auto& e : fs::recursive_directory_iterator(usb))
      if (e.is_regular_file() && e.path().extension() == ".JPG") files.push_back(e.path());
    return files.size() == 1;
  })) << files.size();
  const fs::path rel = fs::relative(files[0], usb);
  EXPECT_EQ(rel.begin()->string(), "RexVET-0001");
  EXPECT_EQ(std::distance(rel.begin(), rel.end()), 3);
  EXPECT_EQ(RunProgram({"djpeg", "-pnm", files[0].string()}).status, 0);
  EXPECT_EQ(boxes.shown, std::vector<std::string>{});
}

// The review's Send To and Delete, pressed with the pointer on the chosen
// thumbnail: Send To copies it to the USB folder and the review stays open;
// Delete asks, then removes the file, its row (sqlite3) and its thumbnail.
TEST_F(PatientList, TheReviewsSendToKeepsItOpenAndItsDeleteRemovesTheChosenFile) {
  const std::string usb = root.Path() + "/usbstick";
  const UsbFolder stick(usb);
  ASSERT_NE(stick.letter, 0);
  ASSERT_TRUE(UntilLive());
  RegisterAndSave("VET-0001", "Rex", 1);
  ASSERT_NO_FATAL_FAILURE(SaveStill(2));
  const auto UsbJpegs = [&] {
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(usb))
      if (e.is_regular_file() && e.path().extension() == ".JPG") files.push_back(e.path());
    return files;
  };
  const auto ChooseFirst = [] {
    Review()->GetThumbCtrl()->SetCurrentRow(0);
    Review()->GetThumbCtrl()->SelectRows({0}, true);
    Review()->UpdateButtons();
  };
  std::string deleted;
  bool existed = false;
  int32_t shownBefore = -1, shownAfter = -1;
  DialogSteps user(app, {{HAmbreloDialog::kObjectId, [] { Click(Browser(), HAmbreloDialog::kReviewId); }},
                         {HImgReviewDialog::kObjectId,
                          [&] {
                            shownBefore = Review()->GetThumbCtrl()->GetRowCount();
                            ChooseFirst();
                            ClickOn(Review()->GetButton(HImgReviewDialog::kSendToId));
                          }},
                         {HSendToDialog::kObjectId,
                          [&] {
                            auto* send = dynamic_cast<HSendToDialog*>(FindObjectById(HSendToDialog::kObjectId));
                            const int32_t row = send->FindTarget(std::string(1, stick.letter) + ":", HEquipmentList::kUsb);
                            ASSERT_GE(row, 0);
                            send->SelectTarget(row);
                            Click(send, DIALOG_OK_ID);
                          }},
                         // The review runs on after the send.
                         {HImgReviewDialog::kObjectId,
                          [&] {
                            ChooseFirst();
                            ASSERT_TRUE(Review()->GetThumbCtrl()->GetPath(0, deleted));
                            existed = fs::exists(root.Host(deleted));
                            ClickOn(Review()->GetButton(HImgReviewDialog::kDeleteId));
                          },
                          // The send's task has copied the file it took and ended:
                          // while it runs it holds the exam, and a delete then
                          // is refused as in use.
                          [&] {
                            return !FindObjectById(HSendToDialog::kObjectId) && UsbJpegs().size() == 1 &&
                                   !GetTaskMng()->IsBusy();
                          }},
                         {HImgReviewDialog::kObjectId,
                          [&] {
                            shownAfter = Review()->GetThumbCtrl()->GetRowCount();
                            Click(Review(), HImgReviewDialog::kExitId);
                          },
                          [] { return Review()->FilesChanged(); }}});
  Key(SDLK_o, kListCtrl);
  ASSERT_TRUE(Eventually([&] { return user.Done() && !Browser() && !Review(); }));
  EXPECT_EQ(shownBefore, 2);
  EXPECT_EQ(shownAfter, 1);
  const std::vector<fs::path> files = UsbJpegs();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(RunProgram({"djpeg", "-pnm", files[0].string()}).status, 0);
  const std::string name = deleted.substr(deleted.rfind('\\') + 1);
  EXPECT_EQ(Sql("SELECT count(*) FROM ExamFiles WHERE TAG_ExamFiles = '" + name + "';"), "0\n");
  EXPECT_EQ(Sql("SELECT count(*) FROM ExamFiles;"), "1\n");
  EXPECT_TRUE(existed) << deleted;
  EXPECT_FALSE(fs::exists(root.Host(deleted))) << deleted;
  EXPECT_EQ(boxes.questions, std::vector<std::string>{"Confirm: Are you sure you want to delete selected items?"});
  EXPECT_EQ(boxes.shown, std::vector<std::string>{});
}

// A USB stick holding a DICOM file-set (DCMTK's img2dcm and dcmmkdir):
// chosen as the data source, the list shows its two patients' studies with
// the writing keys off, and the review shows the chosen study's images;
// pulled, its imported rows go.
TEST_F(PatientList, AStickHoldingADicomDirListsItsStudiesReadOnlyAndTheReviewShowsTheirImages) {
  const std::string usb = root.Path() + "/usbstick";
  const UsbFolder stick(usb);
  ASSERT_NE(stick.letter, 0);
  std::string why;
  ASSERT_TRUE(MakeDicomFileSet(usb,
                               {{"IM1", "Rex", "DOG-1", "1.2.826.0.1.3680043.2.1143.72.1", "1.2.826.0.1.3680043.2.1143.72.1.1", "1"},
                                {"IM2", "Rex", "DOG-1", "1.2.826.0.1.3680043.2.1143.72.1", "1.2.826.0.1.3680043.2.1143.72.1.1", "2"},
                                {"IM3", "Tom", "CAT-2", "1.2.826.0.1.3680043.2.1143.72.2", "1.2.826.0.1.3680043.2.1143.72.2.1", "1"}},
                               0x50, why))
      << why;
  const std::string before = RunProgram({"md5sum", usb + "/DICOMDIR", usb + "/IMAGES/IM1"}).out;
  // The program up, and what the stick's arrival posted taken.
  ASSERT_TRUE(UntilLive());
  ASSERT_TRUE(UntilTaken());
  const auto onStick = [] {
    return Browser()->GetShownArchives() && Browser()->GetShownArchives()->IsDicomDir();
  };
  // The middle of the first cell's picture.
  const auto centre = [] {
    const HRect r = FirstPicture(2);
    return DialogFrame()[size_t((r.top + r.bottom) / 2) * HAmbreloDialog::kWidth + size_t((r.left + r.right) / 2)];
  };
  std::vector<std::string> rows;
  std::map<int32_t, bool> enabled;
  bool readOnly = false;
  int32_t shown = -1;
  uint32_t pixel = 0;
  bool imported = false, closed = false;
  // The stick's DICOMDIR converted into the cache of converted databases.
  const fs::path cache = root.Host("D:\\T7\\temporary\\PatientInfo\\TeleArchives");
  const auto copies = [&] {
    int32_t n = 0;
    if (fs::exists(cache))
      for (const auto& e : fs::directory_iterator(cache)) n += e.path().filename() != "TeleArchivesList.PID";
    return n;
  };
  FrameStands stands;
  DialogSteps user(
      app, {// The stick is chosen as a user does: the drive box opened with
            // the pointer, then its row clicked.
            {HAmbreloDialog::kObjectId,
             [&] {
               HComboBox* drives = Browser()->GetDriverPanel()->GetDrives();
               ClickOn(HRect(drives->GetX(), drives->GetY(), drives->GetX() + drives->GetWidth(),
                             drives->GetY() + drives->GetHeight()));
             }},
            {HAmbreloDialog::kObjectId,
             [&] {
               HComboBox* drives = Browser()->GetDriverPanel()->GetDrives();
               for (int16_t i = 0; i < drives->GetCount(); ++i)
                 if (drives->GetItemData(i) == stick.letter) ClickOn(drives->GetDropDownList()->GetItemRect(i));
             },
             [] { return Browser()->GetDriverPanel()->GetDrives()->IsDropDownOpen(); }},
            {HAmbreloDialog::kObjectId,
             [&] {
               ExpectGoldenFrame(AppGoldenPath("patient_list_dicomdir.png"), DialogFrame(), HAmbreloDialog::kWidth,
                                 HAmbreloDialog::kHeight);
               rows = ListedRows();
               readOnly = Browser()->GetShownArchives()->IsReadOnly();
               HPatientExamPanel* panel = Browser()->GetExamPanel();
               panel->SelectAll(false);
               for (int32_t r = 0; r < panel->RowCount(); ++r)
                 if (panel->CellText(r, kExamColumnIdent) == "DOG-1") panel->SelectRow(r);
               Browser()->UpdateButtons();
               for (int32_t id : {HAmbreloDialog::kDeleteId, HAmbreloDialog::kActivateId, HAmbreloDialog::kContinueId,
                                  HAmbreloDialog::kNewExamId, HAmbreloDialog::kReviewId})
                 enabled[id] = Browser()->GetButton(id)->IsOwnEnabled();
               Click(Browser(), HAmbreloDialog::kReviewId);
             },
             [&] { return onStick() && stands(); }},
            // Thumbnails load on the display's tick.
            {HImgReviewDialog::kObjectId,
             [&] {
               shown = Review()->GetThumbCtrl()->GetRowCount();
               pixel = centre();
               Click(Review(), HImgReviewDialog::kPatientListId);
             },
             [&] { return Review() && Review()->GetThumbCtrl()->GetRowCount() > 0 && centre() == 0x505050; }},
            // The stick is pulled while the list shows it.
            {HAmbreloDialog::kObjectId,
             [&] {
               imported = copies() == 1;
               HDrvSymbol::Instance().SetMounted(stick.letter, false);
               HDrvSymbol::Instance().SetDriveKind(stick.letter, DRIVE_NONE);
               PublishDriveChange(stick.letter, false);
             },
             onStick},
            {HAmbreloDialog::kObjectId,
             [&] {
               closed = copies() == 1;
               WindowInputCapture().KeyDown(SDLK_o, kListCtrl, false, false);
             },
             [] { return Browser()->GetShownArchives() && Browser()->GetShownArchives()->IsDefaultArchives(); }}});
  Key(SDLK_o, kListCtrl);
  ASSERT_TRUE(Eventually([&] { return user.Done() && !Browser() && !Review(); }));
  EXPECT_TRUE(imported);
  EXPECT_TRUE(closed) << "the converted copy of the stick that left stays for its return";
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (std::vector<std::string>{"CAT-2|Tom|1", "DOG-1|Rex|2"}));
  EXPECT_TRUE(readOnly);
  const std::map<int32_t, bool> expected = {{HAmbreloDialog::kDeleteId, false},
                                            {HAmbreloDialog::kActivateId, false},
                                            {HAmbreloDialog::kContinueId, false},
                                            {HAmbreloDialog::kNewExamId, false},
                                            {HAmbreloDialog::kReviewId, true}};
  EXPECT_EQ(enabled, expected);
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(pixel, 0x505050u) << "the first image's grey";
  EXPECT_EQ(RunProgram({"md5sum", usb + "/DICOMDIR", usb + "/IMAGES/IM1"}).out, before);
  EXPECT_EQ(boxes.shown, std::vector<std::string>{});
}

// The exam keys with the rocker keys: Activate reopens an ended exam, which
// runs again while the one running ends; Continue resumes a paused exam;
// New Exam registers another exam of the chosen animal; Info edits the
// running exam's record. The archive's rows (sqlite3) and the machine's
// running exam follow.
TEST_F(PatientList, ActivateContinueNewExamAndInfoActOnTheChosenExam) {
  ASSERT_NO_FATAL_FAILURE(RexEndedThenBellaRunning());
  ASSERT_EQ(Statuses(), "VET-0001:0\nVET-0002:3\n");
  // The newest row of an animal, chosen alone; then the rocker keys.
  const auto Choose = [](const char* id) {
    HPatientExamPanel* panel = Browser()->GetExamPanel();
    panel->SelectAll(false);
    for (int32_t r = 0; r < panel->RowCount(); ++r)
      if (panel->CellText(r, kExamColumnIdent) == id) {
        panel->SelectRow(r);
        return;
      }
  };
  const auto Enabled = [](int32_t id) { return Browser()->GetButton(id)->IsOwnEnabled(); };
  // The machine pauses its exam, as the registration's Pause Exam does.
  const auto Pause = [&] {
    HPatientRecord current;
    HPatientManager::Instance()->GetCurrentRecord(current);
    HObject asker;
    ASSERT_EQ(asker.SendMail(HPatientApp::kObjectId, HPatientApp::kExamOperationMail, HPatientApp::kOpPause,
                             reinterpret_cast<intptr_t>(&current)),
              1);
  };
  // The registration is accepted as it comes (Ctrl+I), or with the last
  // name changed.
  const auto Accept = [] { WindowInputCapture().KeyDown(SDLK_i, kListCtrl, false, false); };
  const auto Rename = [&] {
    auto* d = dynamic_cast<HPatientInfoInputDialog*>(FindObjectById(HPatientInfoInputDialog::kObjectId));
    EXPECT_TRUE(d->IsEditable());
    d->GetForm().lastName->SetText("Bella-Rose");
    Accept();
  };
  struct Step {
    const char* what;
    std::function<void()> before;
    const char* animal;
    std::vector<int32_t> keys;
    int32_t button;  // the one enabled for the press
    std::function<void()> registration;
    bool listStays;  // then Ctrl+O closes it
    const char* statuses;
    const char* running;
  };
  const Step steps[] = {
      {"Activate on the ended exam", nullptr, "VET-0001", {SDLK_KP_6, SDLK_1}, HAmbreloDialog::kActivateId, nullptr, false,
       "VET-0001:3\nVET-0002:0\n", "VET-0001:1:3"},
      {"Continue on the paused exam", Pause, "VET-0001", {SDLK_KP_6, SDLK_3}, HAmbreloDialog::kContinueId, nullptr, false,
       "VET-0001:3\nVET-0002:0\n", "VET-0001:1:3"},
      {"New Exam for the other animal", nullptr, "VET-0002", {SDLK_9}, HAmbreloDialog::kNewExamId, Accept, false,
       "VET-0001:0\nVET-0002:0\nVET-0002:3\n", "VET-0002:3:3"},
      {"Info on the running exam edits it", nullptr, "VET-0002", {SDLK_1}, HAmbreloDialog::kInfoId, Rename, true,
       "VET-0001:0\nVET-0002:0\nVET-0002:3\n", "VET-0002:3:3"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.before) step.before();
    bool enabled = false;
    std::vector<DialogSteps::Step> user = {{HAmbreloDialog::kObjectId, [&] { Choose(step.animal); }},
                                           {HAmbreloDialog::kObjectId, [&] {
                                              enabled = Enabled(step.button);
                                              for (int32_t key : step.keys) RockerKey(key);
                                            }}};
    if (step.registration) user.push_back({HPatientInfoInputDialog::kObjectId, step.registration});
    if (step.listStays)
      user.push_back({HAmbreloDialog::kObjectId, [] { WindowInputCapture().KeyDown(SDLK_o, kListCtrl, false, false); }});
    else  // a list that the keys did not end is closed, and the step fails
      user.push_back({HAmbreloDialog::kObjectId, [] { Browser()->OnCancel(); }, [] { return false; }});
    DialogSteps run(app, user);
    Key(SDLK_o, kListCtrl);
    ASSERT_TRUE(Eventually([&] { return !Browser() && !FindObjectById(HPatientInfoInputDialog::kObjectId); }));
    EXPECT_EQ(run.Done(), step.listStays) << "the keys end the list or leave it open";
    EXPECT_TRUE(enabled);
    EXPECT_TRUE(Eventually([&] { return Statuses() == step.statuses; })) << Statuses();
    EXPECT_EQ(Running(), step.running);
    // The new exam keeps its animal.
    EXPECT_EQ(Sql("SELECT count(DISTINCT TAG_PatientIndex) FROM PatientSeriesInfo;"), "2\n");
  }
  EXPECT_EQ(Sql("SELECT TAG_PatientsLastName FROM PatientBasicInfo ORDER BY TAG_PatientIndex;"), "Rex\nBella-Rose\n");
  EXPECT_EQ(boxes.shown, std::vector<std::string>{});
}

// The review's own exam keys, pressed with the pointer: Info shows the
// ended exam's record read-only, Report opens its report, New Exam
// registers another exam of its animal (the running one ends); then the
// Activate Exam soft key's mail continues the other animal's ended exam.
// The archive's rows (sqlite3) and the running exam follow.
TEST_F(PatientList, TheReviewsInfoReportNewExamAndActivateActOnItsExam) {
  ASSERT_NO_FATAL_FAILURE(RexEndedThenBellaRunning());
  ASSERT_EQ(Statuses(), "VET-0001:0\nVET-0002:3\n");
  // The review of an animal's newest exam, from the list.
  const auto ReviewOf = [](const char* id) {
    return std::vector<DialogSteps::Step>{{HAmbreloDialog::kObjectId,
                                           [id] {
                                             HPatientExamPanel* panel = Browser()->GetExamPanel();
                                             panel->SelectAll(false);
                                             for (int32_t r = 0; r < panel->RowCount(); ++r)
                                               if (panel->CellText(r, kExamColumnIdent) == id) panel->SelectRow(r);
                                           }},
                                          {HAmbreloDialog::kObjectId, [] { Click(Browser(), HAmbreloDialog::kReviewId); }}};
  };
  const auto Enabled = [](int32_t id) { return Review()->GetButton(id)->IsOwnEnabled(); };
  bool infoEditable = true;
  std::vector<bool> enabled;
  std::vector<DialogSteps::Step> first = ReviewOf("VET-0001");
  first.push_back({HImgReviewDialog::kObjectId, [&] {
                     enabled = {Enabled(HImgReviewDialog::kInfoId), Enabled(HImgReviewDialog::kReportId),
                                Enabled(HImgReviewDialog::kNewExamId), Review()->CanActivate()};
                     ClickOn(Review()->GetButton(HImgReviewDialog::kInfoId));
                   }});
  first.push_back({HPatientInfoInputDialog::kObjectId, [&] {
                     auto* d = dynamic_cast<HPatientInfoInputDialog*>(FindObjectById(HPatientInfoInputDialog::kObjectId));
                     infoEditable = d->IsEditable();
                     d->OnCancel();
                   }});
  bool reportOpened = false;
  first.push_back({HImgReviewDialog::kObjectId, [] { ClickOn(Review()->GetButton(HImgReviewDialog::kReportId)); },
                   [] { return Review()->IsShown(); }});
  first.push_back({CURRENT_REPORT_DIALOG_ID, [&] {
                     reportOpened = true;
                     dynamic_cast<HBaseDialog*>(FindObjectById(CURRENT_REPORT_DIALOG_ID))->OnCancel();
                   }});
  first.push_back({HImgReviewDialog::kObjectId, [] { ClickOn(Review()->GetButton(HImgReviewDialog::kNewExamId)); }});
  first.push_back({HPatientInfoInputDialog::kObjectId, [] { WindowInputCapture().KeyDown(SDLK_i, kListCtrl, false, false); }});
  {
    DialogSteps run(app, first);
    Key(SDLK_o, kListCtrl);
    ASSERT_TRUE(Eventually([&] { return run.Done() && !Browser() && !Review() && !FindObjectById(HPatientInfoInputDialog::kObjectId); }));
  }
  EXPECT_EQ(enabled, (std::vector<bool>{true, true, true, true}));
  EXPECT_FALSE(infoEditable) << "an ended exam's record is only shown";
  EXPECT_TRUE(reportOpened) << "the saved exam's report";
  EXPECT_EQ(boxes.shown, std::vector<std::string>{});
  EXPECT_TRUE(Eventually([&] { return Statuses() == "VET-0001:0\nVET-0002:0\nVET-0001:3\n"; })) << Statuses();
  EXPECT_EQ(Running(), "VET-0001:3:3");

  std::vector<DialogSteps::Step> second = ReviewOf("VET-0002");
  second.push_back({HImgReviewDialog::kObjectId, [] {
                      Review()->SendMail(HImgReviewDialog::kObjectId, HAmbreloDialog::kActivateMail, 0, 0);
                    }});
  {
    DialogSteps run(app, second);
    Key(SDLK_o, kListCtrl);
    ASSERT_TRUE(Eventually([&] { return run.Done() && !Browser() && !Review(); }));
  }
  EXPECT_TRUE(Eventually([&] { return Statuses() == "VET-0001:0\nVET-0002:3\nVET-0001:0\n"; })) << Statuses();
  EXPECT_EQ(Running(), "VET-0002:2:3");
}

// Rex's still, saved with a body mark and a comment, opened from the list's
// Review: it is shown frozen with both and its cine bar. Activating its
// exam, or ending the exam it reviews (Ctrl+N), gives back the live picture
// without any of them (they would be burned into the next still) and ends
// the review of the still.
TEST_F(PatientList, ActivatingOrEndingAReviewedStillsExamLeavesItsAnnotationsOffTheLivePicture) {
  ASSERT_TRUE(UntilLive());
  auto* board = dynamic_cast<HCommentBoard*>(FindObjectById(COMMENT_BOARD_ID));
  auto* marks = dynamic_cast<HBodyMarkLayer*>(FindObjectById(BODY_MARK_LAYER_ID));
  ASSERT_NE(board, nullptr);
  ASSERT_NE(marks, nullptr);
  ASSERT_NO_FATAL_FAILURE(Register("VET-0001", "Rex"));
  PostUiInput(IMG_FUNC_FREEZE, UI_CLICK, 0);
  ASSERT_TRUE(Eventually(Frozen));
  Key(SDLK_b, kListCtrl);
  Key(SDLK_b, kListCtrl);
  Key(SDLK_t, kListCtrl);
  for (const char c : std::string("Liver\r")) {
    WindowInputCapture().Character(static_cast<uint8_t>(c), 0, false);
    Pump();
  }
  ASSERT_EQ(marks->MarkCount(), 1);
  ASSERT_EQ(board->CommentCount(), 1);
  WindowInputCapture().KeyDown(SDLK_F10, 0, false, false);
  ASSERT_TRUE(Eventually([&] { return Sql("SELECT count(*) FROM ExamFiles;") == "1\n"; }));
  PostUiInput(IMG_FUNC_FREEZE, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return !Frozen(); }));
  Key(SDLK_n, kListCtrl);
  const auto Clean = [&] {
    return !Frozen() && marks->MarkCount() == 0 && board->CommentCount() == 0 && ShownCineBars().empty();
  };
  const auto Shown = [&] {
    return "frozen " + std::to_string(Frozen()) + ", marks " + std::to_string(marks->MarkCount()) + ", comments " +
           std::to_string(board->CommentCount()) + ", cine bars " + std::to_string(ShownCineBars().size());
  };
  ASSERT_TRUE(Eventually([&] { return Statuses() == "VET-0001:0\n" && Clean(); })) << Shown();
  struct Road {
    const char* what;
    std::function<void()> leave;
    const char* statuses;
  };
  const Road roads[] = {
      {"Activate in the list",
       [&] {
         DialogSteps run(app, {{HAmbreloDialog::kObjectId, [] {
                                  Browser()->GetExamPanel()->SelectAll(false);
                                  Browser()->GetExamPanel()->SelectRow(0);
                                }},
                               {HAmbreloDialog::kObjectId, [] {
                                  RockerKey(SDLK_KP_6);
                                  RockerKey(SDLK_1);
                                }}});
         Key(SDLK_o, kListCtrl);
         ASSERT_TRUE(Eventually([&] { return run.Done() && !Browser(); }));
       },
       "VET-0001:3\n"},
      {"End Exam", [&] { Key(SDLK_n, kListCtrl); }, "VET-0001:0\n"},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.what);
    if (Statuses() != "VET-0001:0\n") {
      Key(SDLK_n, kListCtrl);
      ASSERT_TRUE(Eventually([&] { return Statuses() == "VET-0001:0\n" && Clean(); })) << Shown();
    }
    {
      DialogSteps run(app, {{HAmbreloDialog::kObjectId, [] {
                               Browser()->GetExamPanel()->SelectAll(false);
                               Browser()->GetExamPanel()->SelectRow(0);
                             }},
                            {HAmbreloDialog::kObjectId, [] { Click(Browser(), HAmbreloDialog::kReviewId); }},
                            {HImgReviewDialog::kObjectId, [] {
                               Review()->GetThumbCtrl()->SetCurrentRow(0);
                               Review()->GetThumbCtrl()->SelectRows({0}, true);
                               Review()->UpdateButtons();
                               Click(Review(), HImgReviewDialog::kOpenId);
                             }}});
      Key(SDLK_o, kListCtrl);
      ASSERT_TRUE(Eventually([&] { return run.Done() && !Browser() && !Review(); }));
    }
    ASSERT_TRUE(Eventually([&] {
      return Frozen() && marks->MarkCount() == 1 && board->CommentCount() == 1 && ShownCineBars().size() == 1;
    })) << Shown();
    ASSERT_NO_FATAL_FAILURE(road.leave());
    EXPECT_TRUE(Eventually([&] { return Statuses() == road.statuses; })) << Statuses();
    EXPECT_TRUE(Eventually(Clean)) << Shown();
    // Nothing comes back a moment later: the still is no longer shown.
    UntilProbeSent(kFreshCineFrames);
    EXPECT_TRUE(Clean()) << Shown();
  }
  EXPECT_EQ(boxes.shown, std::vector<std::string>{});
}

// A still saved at one gain (the gain keys, Ctrl+Shift+Up) and opened from
// the image strip after the gain went down again: the parameter column
// beside the reviewed still shows the gain the still was saved at, and the
// live gain once the picture runs again.
TEST_F(PatientList, AReviewedStillsParameterColumnShowsItsOwnGain) {
  ASSERT_TRUE(UntilLive());
  ASSERT_NO_FATAL_FAILURE(Register("VET-0005", "Nala"));
  const auto GainShown = [] {
    auto* view = dynamic_cast<HBImageView*>(FindObjectById(VIEW_ID_SINGLE_B));
    HBParaArea* area = view ? view->GetBParaArea() : nullptr;
    return area && area->GetGainItem() ? area->GetGainItem()->GetValueText() : std::string("(no gain row)");
  };
  const auto PressGain = [&](int32_t key, int32_t times) {
    for (int32_t i = 0; i < times; ++i) {
      WindowInputCapture().KeyDown(key, kListCtrl | 1, false, false);
      Pump();
    }
  };
  const std::string before = GainShown();
  PressGain(SDLK_UP, 8);
  ASSERT_TRUE(Eventually([&] { return GainShown() != before; })) << GainShown();
  const std::string saved = GainShown();
  ASSERT_NO_FATAL_FAILURE(SaveStill(1));
  if (Frozen()) PostUiInput(IMG_FUNC_FREEZE, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return !Frozen(); }));
  PressGain(SDLK_DOWN, 16);
  ASSERT_TRUE(Eventually([&] { return GainShown() != saved; })) << GainShown();
  const std::string live = GainShown();
  HImageListWindow* strip = ImageStrip();
  ASSERT_NE(strip, nullptr);
  ASSERT_TRUE(Eventually([&] { return strip->GetThumbCtrl()->GetRowCount() == 1; }));
  ActivateStripThumbnail(*strip);
  EXPECT_TRUE(Eventually([&] { return Frozen() && ShownCineBars().size() == 1 && GainShown() == saved; }))
      << GainShown() << " shown, " << saved << " saved";
  PostUiInput(IMG_FUNC_FREEZE, UI_CLICK, 0);
  EXPECT_TRUE(Eventually([&] { return !Frozen() && GainShown() == live; })) << GainShown() << " shown, " << live << " live";
  EXPECT_EQ(boxes.shown, std::vector<std::string>{});
}

// The convex probe in slot 0 and the linear one in slot 1, on the factory's
// drive.
class PatientListTwoProbes : public PatientList {
 protected:
  static constexpr int32_t kConvexProbe = 33, kLinearProbe = 5;
  PatientListTwoProbes() : PatientList(&WithTwoProbesOnShippedDriveC) {}
  ~PatientListTwoProbes() override { unsetenv("HALCYRA_SIM_PROBES"); }
};

// Rex is scanned on the linear probe in one exam mode (Ctrl+E), his exam
// ended, Bella scanned on the convex probe in another; Rex's exam activated
// again from the list by keys scans on his probe in his exam mode, as the
// front end and the probe's socket show, not on Bella's.
TEST_F(PatientListTwoProbes, AnExamActivatedAgainScansOnItsOwnProbeInItsOwnExamMode) {
  ASSERT_TRUE(UntilLive());
  auto* slots = dynamic_cast<HProbeSlotManager*>(FindObjectById(HProbeSlotManager::kObjectId));
  ASSERT_NE(slots, nullptr);
  const auto Pump = [&](const std::function<bool()>& done) { return Eventually(done); };
  struct Scan {
    int32_t slot, probe;
    FactoryExamMode mode;
  };
  const Scan rex{1, kLinearProbe, {10, "SMP"}}, bella{0, kConvexProbe, {0, "ABD"}};
  const auto ScansOn = [&](const Scan& scan) {
    auto* sim = dynamic_cast<HSimProbe*>(GetUsbTransport());
    return slots->CurrentProbe() == scan.probe && slots->CurrentExam() == scan.mode.id &&
           GetFeParaInfo().ProbeCode == scan.probe && GetFeParaInfo().ExamMode == scan.mode.id &&
           MeasCurrentExamMode() == scan.mode.id && sim && sim->ActiveSocket() == scan.slot && !Frozen();
  };
  const auto Shown = [&] {
    return "probe " + std::to_string(slots->CurrentProbe()) + ", exam " + std::to_string(slots->CurrentExam()) +
           ", front end " + std::to_string(GetFeParaInfo().ProbeCode) + "/" + std::to_string(GetFeParaInfo().ExamMode);
  };
  ASSERT_NO_FATAL_FAILURE(ChooseExamModeByKeys(app, rex.mode.name, Pump, rex.slot));
  ASSERT_TRUE(Eventually([&] { return ScansOn(rex); })) << Shown();
  ASSERT_NO_FATAL_FAILURE(RegisterAndSave("VET-0001", "Rex", 1));
  Key(SDLK_n, kListCtrl);
  ASSERT_TRUE(Eventually([&] { return Statuses() == "VET-0001:0\n"; })) << Statuses();
  ASSERT_NO_FATAL_FAILURE(ChooseExamModeByKeys(app, bella.mode.name, Pump, bella.slot));
  ASSERT_TRUE(Eventually([&] { return ScansOn(bella); })) << Shown();
  ASSERT_NO_FATAL_FAILURE(RegisterAndSave("VET-0002", "Bella", 2));
  const auto Kept = [&] {
    return Sql("SELECT TAG_PatientID || ':' || TAG_ExamMode || ':' || TAG_ProbeId FROM PatientSeriesInfo JOIN "
               "PatientBasicInfo USING (TAG_PatientIndex) ORDER BY TAG_SeriesIndex;");
  };
  const std::string kept = "VET-0001:10:5\nVET-0002:0:33\n";
  ASSERT_EQ(Kept(), kept) << "each exam keeps the exam mode and probe it was scanned with";

  DialogSteps run(app, {{HAmbreloDialog::kObjectId, [] {
                           HPatientExamPanel* panel = Browser()->GetExamPanel();
                           panel->SelectAll(false);
                           for (int32_t r = 0; r < panel->RowCount(); ++r)
                             if (panel->CellText(r, kExamColumnIdent) == "VET-0001") panel->SelectRow(r);
                         }},
                        {HAmbreloDialog::kObjectId, [] {
                           RockerKey(SDLK_KP_6);
                           RockerKey(SDLK_1);
                         }}});
  Key(SDLK_o, kListCtrl);
  ASSERT_TRUE(Eventually([&] { return run.Done() && !Browser(); }));
  EXPECT_TRUE(Eventually([&] { return Statuses() == "VET-0001:3\nVET-0002:0\n"; })) << Statuses();
  EXPECT_TRUE(Eventually([&] { return ScansOn(rex); })) << Shown();
  const int32_t frames = HImagingStarter::Instance().FramesStored2d();
  EXPECT_TRUE(Eventually([&] { return HImagingStarter::Instance().FramesStored2d() > frames + 2; }));
  EXPECT_TRUE(ScansOn(rex)) << Shown();
  EXPECT_EQ(Kept(), kept);
  EXPECT_EQ(boxes.shown, std::vector<std::string>{});
}

// The Patient List's Send To on the printer: the dialog's printer page
// offers the digital image print services; the one chosen prints the
// chosen exam's three stills in its grid (two rows of one on A4), so that
// poppler finds one job of two A4 pages, each carrying a dark ultrasound
// picture; the choice stays in the user's settings (sqlite3). A later Send
// To offers that service first.
TEST_F(PatientList, SendToPrintsTheChosenExamsStillsWithTheChosenPrintService) {
  for (const char* tool : {"pdfinfo", "pdftoppm"})
    if (!ProgramAvailable(tool)) GTEST_SKIP() << tool << " (poppler-utils) is not installed";
  AddDigitalPrintService(1, "Office", 1, 1);
  AddDigitalPrintService(3, "Ward Laser", 2, 1);
  ASSERT_TRUE(UntilLive());
  RegisterAndSave("VET-0001", "Rex", 1);
  for (size_t saved = 2; saved <= 3; ++saved) ASSERT_NO_FATAL_FAILURE(SaveStill(saved));
  // The process's last job may be an earlier program's, in another drive
  // tree under the same job folder's name: the new job's PDF is one that is
  // there afterwards.
  if (const std::string before = GetLastPrintJob().pdf; !before.empty()) std::filesystem::remove(root.Host(before));
  std::vector<std::string> offered;
  const auto chooseTheLaser = [&] {
    auto* send = dynamic_cast<HSendToDialog*>(FindObjectById(HSendToDialog::kObjectId));
    const int32_t row = send->FindTarget("Printer", HSendToDialog::kPrinterKind);
    ASSERT_GE(row, 0);
    send->SelectTarget(row);
    HComboBox* services = send->GetPrinterCombo();
    offered.clear();
    for (int16_t i = 0; i < services->GetCount(); ++i) offered.push_back(services->GetItemText(i));
    offered.push_back(services->GetCurSel() >= 0 ? services->GetItemText(services->GetCurSel()) : "(none)");
    services->SetCurSel(services->FindStringExact("Ward Laser", 0));
    ASSERT_TRUE(send->GetOkButton()->IsOwnEnabled());
    Click(send, DIALOG_OK_ID);
  };
  DialogSteps user(app, {SendEveryExam(),
                         {HSendToDialog::kObjectId, chooseTheLaser},
                         {HAmbreloDialog::kObjectId, [&] { Click(Browser(), HAmbreloDialog::kExitId); }}});
  Key(SDLK_o, kListCtrl);
  ASSERT_TRUE(Eventually([&] { return user.Done() && !Browser(); }));
  EXPECT_EQ(offered, (std::vector<std::string>{"Office", "Ward Laser", "Office"}));
  const std::string pdf = GetLastPrintJob().pdf;
  ASSERT_FALSE(pdf.empty());
  ASSERT_TRUE(std::filesystem::exists(root.Host(pdf))) << pdf;
  const ProgramResult info = RunProgram({"pdfinfo", root.Host(pdf)});
  ASSERT_EQ(info.status, 0) << info.out;
  EXPECT_NE(info.out.find("Pages:           2\n"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("(A4)"), std::string::npos) << info.out;
  for (int page = 1; page <= 2; ++page) {
    int64_t total = 0;
    const int64_t dark = DarkPixelsOfPage(root.Host(pdf), page, root.Path() + "/printed" + std::to_string(page), &total);
    EXPECT_GT(dark, total / 10) << "page " << page << ": " << dark << " of " << total;
  }
  EXPECT_EQ(UserChoices("'TAG_SendMediumType', 'TAG_SendPrinterList', 'TAG_SendIsPrintDataValid'"),
            "1\n4\nWard Laser^\n");
  EXPECT_EQ(boxes.shown, std::vector<std::string>{});
  // The next Send To starts on the printer with that service.
  DialogSteps again(app, {SendEveryExam(),
                          {HSendToDialog::kObjectId,
                           [&] {
                             auto* send = dynamic_cast<HSendToDialog*>(FindObjectById(HSendToDialog::kObjectId));
                             HComboBox* services = send->GetPrinterCombo();
                             EXPECT_TRUE(services->IsShown());
                             EXPECT_STREQ(services->GetItemText(services->GetCurSel()), "Ward Laser");
                             send->OnCancel();
                           }},
                          {HAmbreloDialog::kObjectId, [&] { Click(Browser(), HAmbreloDialog::kExitId); }}});
  Key(SDLK_o, kListCtrl);
  ASSERT_TRUE(Eventually([&] { return again.Done() && !Browser(); }));
  EXPECT_EQ(GetLastPrintJob().pdf, pdf) << "a cancelled Send To prints nothing";
}

// The Patient List's Send To with both exams chosen: the dialog's DICOM
// target with both storage servers ticked queues each exam, whole, to both
// DCMTK storescp; every still arrives once at each as an instance that
// dciodvfy finds clean and whose pixels are those its file's cover holds
// (pydicom); the choice stays in the user's settings (sqlite3).
TEST_F(PatientList, SendToSendsTheChosenExamsToTwoDicomServers) {
  for (const char* tool : {"storescp", "dciodvfy"})
    if (!ProgramAvailable(tool)) GTEST_SKIP() << tool << " missing";
  const std::string received[2] = {root.Path() + "/first", root.Path() + "/second"};
  const uint16_t ports[2] = {nettest::FreePort(), nettest::FreePort()};
  fs::create_directories(received[0]);
  fs::create_directories(received[1]);
  nettest::Peer first({"storescp", "-aet", "FIRST", "-od", received[0], std::to_string(ports[0])}, ports[0]);
  nettest::Peer second({"storescp", "-aet", "SECOND", "-od", received[1], std::to_string(ports[1])}, ports[1]);
  ASSERT_TRUE(first.Ready() && second.Ready());
  // The node's own title (peers refuse an association without one) and
  // the two storage servers, neither a default.
  DcmFrmDataStruct::DcmLocalConfig local = HDicomPresetCache::GetInstance().GetLocalConfig();
  std::snprintf(local.associate.aeTitle, 17, "HALCYRA");
  HDicomPresetCache::GetInstance().SetLocalConfig(local);
  HDicomServiceList servers(2);
  const char* titles[2] = {"FIRST", "SECOND"};
  for (int i = 0; i < 2; ++i) {
    std::snprintf(servers[i].associate.aeTitle, 17, "%s", titles[i]);
    std::snprintf(servers[i].associate.host, 64, "127.0.0.1");
    servers[i].associate.port = ports[i];
    std::snprintf(servers[i].service.serviceName, sizeof(servers[i].service.serviceName), "PACS-%s", titles[i]);
    servers[i].service.serviceType = 3;
  }
  HDicomPresetCache::GetInstance().SetServiceSettings(servers, {});
  ASSERT_TRUE(UntilLive());
  RegisterAndSave("VET-0001", "Rex", 1);
  Key(SDLK_n, kListCtrl);
  ASSERT_TRUE(Eventually([&] { return Sql("SELECT TAG_ExamStatus FROM PatientSeriesInfo;") == "0\n"; }));
  RegisterAndSave("VET-0002", "Bella", 2);
  // The pixels each still's cover holds, as top-down RGB rows.
  std::vector<std::vector<uint8_t>> covers;
  const std::string rows = Sql(
      "SELECT s.TAG_StudyPath || '\\' || e.TAG_SeriesPath || '\\' || f.TAG_ExamFiles FROM ExamFiles f JOIN "
      "PatientSeriesInfo e USING (TAG_SeriesIndex) JOIN PatientStudyInfo s ON s.TAG_StudyIndex = e.TAG_StudyIndex;");
  for (size_t at = 0, end; (end = rows.find('\n', at)) != std::string::npos; at = end + 1) {
    HOwnFileInfo info;
    ASSERT_TRUE(HOwnFile::Load(std::string(kListPatientData) + "\\" + rows.substr(at, end - at), info));
    covers.emplace_back();
    ASSERT_TRUE(HDicomExamObjects::ToRgb(info.cover.pixels.data(), info.cover.pixels.size(), info.cover.width,
                                         info.cover.height, 3, covers.back()));
  }
  ASSERT_EQ(covers.size(), 2u);
  const size_t tasksBefore = HBackgroundDicomSender::GetInstance().GetTasks().size();
  DialogSteps user(app, {SendEveryExam(), SendToEveryStorageServer(2),
                         {HAmbreloDialog::kObjectId, [&] { Click(Browser(), HAmbreloDialog::kExitId); }}});
  Key(SDLK_o, kListCtrl);
  ASSERT_TRUE(Eventually([&] { return user.Done() && !Browser(); }));
  HBackgroundDicomSender& sender = HBackgroundDicomSender::GetInstance();
  ASSERT_TRUE(Eventually([&] { return sender.PendingCount() == 0; }));
  const std::vector<HDicomSendTask> tasks = sender.GetTasks();
  ASSERT_EQ(tasks.size(), tasksBefore + 2) << "one task per exam";
  for (size_t t = tasksBefore; t < tasks.size(); ++t) {
    EXPECT_EQ(tasks[t].state, HDicomSendTask::Done) << tasks[t].text;
    EXPECT_EQ(tasks[t].leaves.size(), 2u);
  }
  for (const std::string& folder : received) {
    SCOPED_TRACE(folder);
    std::vector<std::vector<uint8_t>> arrived;
    std::set<std::string> ids;
    for (const auto& e : fs::directory_iterator(folder)) {
      SCOPED_TRACE(e.path().string());
      const ProgramResult check = RunProgram({"dciodvfy", e.path().string()}, "", {}, true);
      EXPECT_EQ(check.out.find("Error"), std::string::npos) << check.out;
      const std::string pixels = e.path().string() + ".rgb";
      const ProgramResult read = RunProgram({Python3(), "-c",
                                             "import sys, pydicom\n"
                                             "d = pydicom.dcmread(sys.argv[1])\n"
                                             "open(sys.argv[2], 'wb').write(d.pixel_array.tobytes())\n"
                                             "print(d.PatientID)\n",
                                             e.path().string(), pixels});
      ASSERT_EQ(read.status, 0) << read.out;
      ids.insert(read.out);
      std::ifstream in(pixels, std::ios::binary);
      arrived.emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    std::sort(arrived.begin(), arrived.end());
    std::vector<std::vector<uint8_t>> expected = covers;
    std::sort(expected.begin(), expected.end());
    EXPECT_TRUE(arrived == expected) << arrived.size() << " instances; every still once, with its pixels";
    EXPECT_EQ(ids, (std::set<std::string>{"VET-0001\n", "VET-0002\n"}));
  }
  // The choice stays for the next Send To.
  EXPECT_EQ(UserChoices("'TAG_SendMediumName', 'TAG_SendDcmStgServerList', 'TAG_SendIsDicomDataValid'"),
            "PACS-FIRST^PACS-SECOND^\n1\nDICOM\n");
  // The user is told once, when both servers have the exams.
  EXPECT_TRUE(Eventually([&] {
    return boxes.shown == std::vector<std::string>{"Information: Sent to DICOM server successfully."};
  })) << ::testing::PrintToString(boxes.shown);
  boxes.shown.clear();

  // A selection holding an exam that lists no file (gone from the archive
  // since it was chosen) is said once, before any exam is prepared; the
  // exams with files still go, and a selection of none with files queues
  // nothing.
  HPatientQueryRecord rex, gone;
  ASSERT_EQ(std::sscanf(Sql("SELECT e.TAG_PatientIndex, e.TAG_StudyIndex, e.TAG_SeriesIndex FROM PatientSeriesInfo e "
                            "JOIN PatientBasicInfo p USING (TAG_PatientIndex) WHERE p.TAG_PatientID = 'VET-0001';")
                            .c_str(),
                        "%d|%d|%d", &rex.patientIndex, &rex.studyIndex, &rex.seriesIndex),
            3);
  gone = rex;
  gone.seriesIndex = rex.seriesIndex + 1000;
  const std::string noFile = "Information: " + std::string(HDicomTaskTreeAppProvider::kNoImageFile);
  HDicomAppInterface* dicom = HDicomAppInterface::GetInstance();
  EXPECT_TRUE(dicom->SendExamsToServers({gone, rex, gone}, {"PACS-FIRST"}, {}));
  EXPECT_EQ(boxes.shown, std::vector<std::string>{noFile});
  ASSERT_TRUE(Eventually([&] { return sender.PendingCount() == 0; }));
  ASSERT_EQ(sender.GetTasks().size(), tasksBefore + 3) << "the exam with files alone";
  EXPECT_EQ(sender.GetTasks().back().state, HDicomSendTask::Done) << sender.GetTasks().back().text;
  boxes.shown.clear();
  EXPECT_FALSE(dicom->SendExamsToServers({gone}, {"PACS-FIRST"}, {}));
  EXPECT_EQ(boxes.shown, std::vector<std::string>{noFile});
  EXPECT_EQ(sender.GetTasks().size(), tasksBefore + 3);
  // A chosen cine that cannot be shown again (its file gone since it was
  // chosen) fails its exam's send, and the user is told nothing went.
  boxes.shown.clear();
  boxes.errors.clear();
  HPatientQueryRecord lostCine = rex;
  lostCine.files = {std::string(kListPatientData) + "\\GONE.MFR"};
  EXPECT_FALSE(dicom->SendExamsToServers({lostCine}, {"PACS-FIRST"}, {}));
  EXPECT_EQ(boxes.errors, std::vector<std::string>{HDicomTaskTreeAppProvider::kNotQueued});
  EXPECT_EQ(boxes.shown, std::vector<std::string>{});
  EXPECT_EQ(sender.GetTasks().size(), tasksBefore + 3);
}

// Names a peer sends: storescu (DCMTK) stores instances pydicom wrote, each
// name in its own character set, into the running program; the archive
// keeps each name as the installation's code page holds it (sqlite3), and
// the Patient List's Send To hands the instances on to storescp as they
// came, where pydicom reads the same names under the sender's own label.
void PatientList::SendPeerNamesOn(bool chinese, const std::vector<PeerName>& names) {
  for (const char* tool : {"storescu", "storescp"})
    if (!ProgramAvailable(tool)) GTEST_SKIP() << tool << " missing";
  if (RunProgram({Python3(), "-c", "import pydicom"}).status != 0) GTEST_SKIP() << "pydicom missing";
  const std::string received = root.Path() + "/received", made = root.Path() + "/made";
  fs::create_directories(received);
  fs::create_directories(made);
  const uint16_t port = nettest::FreePort();
  nettest::Peer storage({"storescp", "-aet", "ARCHIVE", "-od", received, std::to_string(port)}, port);
  ASSERT_TRUE(storage.Ready());
  DcmFrmDataStruct::DcmLocalConfig local = HDicomPresetCache::GetInstance().GetLocalConfig();
  std::snprintf(local.associate.aeTitle, 17, "HALCYRA");
  HDicomPresetCache::GetInstance().SetLocalConfig(local);
  HDicomServiceList servers(1);
  std::snprintf(servers[0].associate.aeTitle, 17, "ARCHIVE");
  std::snprintf(servers[0].associate.host, 64, "127.0.0.1");
  servers[0].associate.port = port;
  std::snprintf(servers[0].service.serviceName, sizeof(servers[0].service.serviceName), "PACS");
  servers[0].service.serviceType = 3;
  HDicomPresetCache::GetInstance().SetServiceSettings(servers, {});
  ASSERT_TRUE(UntilLive());
  SetupRoad::LanguageBack languageBack;
  if (chinese) {
    SetupRoad::ChooseChinese([&] { Key(SDLK_g, kListCtrl); },
                             [&](const std::function<bool()>& state) { return Eventually(state); });
    if (HasFatalFailure()) return;
  }
  auto* dicom = dynamic_cast<HDcmMng*>(FindObjectById(HDcmMng::kId));
  ASSERT_NE(dicom, nullptr);
  ASSERT_TRUE(Eventually([&] { return dicom->IsListening(); }));

  std::vector<std::string> write{Python3(), "-c",
                                 "import sys\n"
                                 "from pydicom.dataset import FileDataset, FileMetaDataset\n"
                                 "from pydicom.uid import ExplicitVRLittleEndian\n"
                                 "for n, a in enumerate(sys.argv[2:], 1):\n"
                                 "  pid, charset, name = a.split('|')\n"
                                 "  sop = '1.2.9.7.%d.1.1' % n\n"
                                 "  meta = FileMetaDataset()\n"
                                 "  meta.MediaStorageSOPClassUID = '1.2.840.10008.5.1.4.1.1.6.1'\n"
                                 "  meta.MediaStorageSOPInstanceUID = sop\n"
                                 "  meta.TransferSyntaxUID = ExplicitVRLittleEndian\n"
                                 "  ds = FileDataset(None, {}, file_meta=meta, preamble=b'\\0' * 128)\n"
                                 "  ds.SpecificCharacterSet = charset\n"
                                 "  ds.SOPClassUID, ds.SOPInstanceUID = meta.MediaStorageSOPClassUID, sop\n"
                                 "  ds.StudyDate, ds.StudyTime, ds.Modality = '20240103', '101010', 'US'\n"
                                 "  ds.PatientName, ds.PatientID = bytes.fromhex(name).decode('utf-8'), pid\n"
                                 "  ds.StudyInstanceUID, ds.SeriesInstanceUID = '1.2.9.7.%d' % n, '1.2.9.7.%d.1' % n\n"
                                 "  ds.SeriesNumber, ds.InstanceNumber = 1, 1\n"
                                 "  ds.SamplesPerPixel, ds.PhotometricInterpretation = 1, 'MONOCHROME2'\n"
                                 "  ds.Rows = ds.Columns = 4\n"
                                 "  ds.BitsAllocated, ds.BitsStored, ds.HighBit, ds.PixelRepresentation = 8, 8, 7, 0\n"
                                 "  ds.PixelData = bytes(range(16))\n"
                                 "  ds.is_little_endian, ds.is_implicit_VR = True, False\n"
                                 "  ds.save_as('%s/%d.dcm' % (sys.argv[1], n), write_like_original=False)\n",
                                 made};
  std::vector<std::string> push{"storescu", "-to", "30", "-aec", "HALCYRA", "127.0.0.1",
                                std::to_string(dicom->GetListenPort())};
  std::string archived, sent;
  int n = 0;
  for (const PeerName& p : names) {
    write.push_back(std::string(p.id) + "|" + p.charset + "|" + HexText(p.name));
    push.push_back(made + "/" + std::to_string(++n) + ".dcm");
    std::string family = p.name, given;
    if (const size_t caret = family.find('^'); caret != std::string::npos) {
      given = family.substr(caret + 1);
      family.resize(caret);
    }
    archived += std::string(p.id) + "|" + family + "|" + given + "\n";
    sent += std::string(p.id) + " " + p.charset + " " + HexText(p.name) + "\n";
  }
  const ProgramResult written = RunProgram(write);
  ASSERT_EQ(written.status, 0) << written.out;
  // The program takes the association on its loop's idle turns, which the
  // waits below drive.
  std::future<ProgramResult> pushing = std::async(std::launch::async, [&] { return RunProgram(push, "", {}, true); });
  ASSERT_TRUE(Eventually([&] { return pushing.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 120));
  const ProgramResult pushed = pushing.get();
  ASSERT_EQ(pushed.status, 0) << pushed.out;
  const std::string query = "SELECT TAG_PatientID, TAG_PatientsLastName, TAG_PatientsFirstName FROM PatientBasicInfo "
                            "ORDER BY 1;";
  EXPECT_TRUE(Eventually([&] { return Sql(query) == archived; })) << Sql(query);

  DialogSteps user(app, {SendEveryExam(), SendToEveryStorageServer(1),
                         {HAmbreloDialog::kObjectId, [&] { Click(Browser(), HAmbreloDialog::kExitId); }}});
  Key(SDLK_o, kListCtrl);
  ASSERT_TRUE(Eventually([&] { return user.Done() && !Browser(); }));
  HBackgroundDicomSender& sender = HBackgroundDicomSender::GetInstance();
  ASSERT_TRUE(Eventually([&] { return sender.PendingCount() == 0 && !sender.GetTasks().empty(); }));
  std::vector<std::string> read{Python3(), "-c",
                                "import sys, pydicom\n"
                                "for f in sorted(sys.argv[1:], key=lambda f: pydicom.dcmread(f).PatientID):\n"
                                "  d = pydicom.dcmread(f)\n"
                                "  print(d.PatientID, d.SpecificCharacterSet, str(d.PatientName).encode('utf-8').hex())\n"};
  ASSERT_TRUE(Eventually([&] {
    size_t files = 0;
    for (const auto& e : fs::directory_iterator(received)) files += e.path().filename().string().rfind("US", 0) == 0;
    return files == names.size();
  })) << ::testing::PrintToString(sender.GetTasks().back().text);
  for (const auto& e : fs::directory_iterator(received)) read.push_back(e.path().string());
  const ProgramResult got = RunProgram(read);
  ASSERT_EQ(got.status, 0) << got.out;
  EXPECT_EQ(got.out, sent);
}

TEST_F(PatientList, LatinNamesAPeerStoresReachTheArchiveAndGoOnAsTheyCame) {
  SendPeerNamesOn(false,
                  {{"VET-P1", "ISO_IR 100", "M\xC3\xBCller^Zo\xC3\xA9"},
                   {"VET-P2", "ISO_IR 192", "\xC3\x86r\xC3\xB8^Zo\xC3\xA9"},
                   // Letters GB18030 writes in four bytes.
                   {"VET-P3", "GB18030", "\xC3\x84rger^J\xC3\x96rg"}});
}

TEST_F(PatientList, ChineseNamesAPeerStoresReachTheArchiveAndGoOnAsTheyCame) {
  SendPeerNamesOn(true,
                  {{"VET-P4", "GB18030", "\xE5\xBC\xA0\xE4\xB8\x89"},
                   {"VET-P5", "ISO_IR 192", "\xE5\xB0\x8F\xE7\x99\xBD"},
                   {"VET-P6", "ISO_IR 100", "M\xC3\xBCller^Zo\xC3\xA9"}});
}


// The shipped configuration with the recycle bin switched on, as a
// machine configured for it starts.
void WithRecycleBin(const TempRoot& root) {
  WithShippedDriveC(root);
  std::ifstream shipped(std::string(HALCYRA_BINARY_DIR) + "/root/C/Corbanite/app/exe/envconfig.ini");
  const std::string text((std::istreambuf_iterator<char>(shipped)), std::istreambuf_iterator<char>());
  ASSERT_NE(text.find("[CONFIG]"), std::string::npos);
  // The configuration's last section takes the line.
  root.WriteFile("D:\\BinConfig\\recyclebin.ini", text + "\nPatRecycleBin=1\n");
  HEnvironmentConfig::Instance().SetFile("D:\\BinConfig\\recyclebin.ini");
}

class PatientRecycle : public PatientList {
 protected:
  PatientRecycle() : PatientList(&WithRecycleBin) {}
  // Every file below the archive's folder by its path, with its md5sum.
  std::map<std::string, std::string> Files() const {
    std::map<std::string, std::string> out;
    const fs::path top = root.Host(kListPatientData);
    for (const auto& e : fs::recursive_directory_iterator(top))
      if (e.is_regular_file() && e.path().filename() != "PATIENTINFO.UDB" &&
          e.path().filename().string().find("PATIENTINFO") == std::string::npos)
        out[fs::relative(e.path(), top).string()] = RunProgram({"md5sum", e.path().string()}).out.substr(0, 32);
    return out;
  }
  // What the exam tables say, without their keys.
  std::string Rows() const {
    return Sql("SELECT p.TAG_PatientID, p.TAG_PatientsLastName, st.TAG_StudyID, st.TAG_StudyPath, se.TAG_SeriesID, "
               "se.TAG_SeriesPath, se.TAG_ImageNumber, se.TAG_SeriesDateTime, f.TAG_ExamFiles, f.TAG_ImgType FROM "
               "PatientSeriesInfo se JOIN PatientStudyInfo st USING (TAG_StudyIndex) JOIN PatientBasicInfo p ON "
               "p.TAG_PatientIndex = se.TAG_PatientIndex LEFT JOIN ExamFiles f ON f.TAG_SeriesIndex = "
               "se.TAG_SeriesIndex ORDER BY p.TAG_PatientID, f.TAG_ExamFiles;");
  }
  std::string BinCount() const {
    return Sql("SELECT (SELECT count(*) FROM PatientBasicInfoBak) + (SELECT count(*) FROM PatientSeriesInfoBak) + "
               "(SELECT count(*) FROM ExamFilesBak);");
  }
  // The exam of the list's row deleted, through Delete and its question.
  void DeleteRow(int32_t row) {
    Browser()->GetExamPanel()->SelectAll(false);
    Browser()->GetExamPanel()->SelectRow(row);
    Browser()->UpdateButtons();
    ASSERT_TRUE(Browser()->GetButton(HAmbreloDialog::kDeleteId)->IsOwnEnabled());
    Click(Browser(), HAmbreloDialog::kDeleteId);
  }
  // The delete time the bin shows, fixed so that the frame does not follow
  // the clock.
  void FixDeleteTime() {
    const std::string when =
        std::to_string(DateTimeToMs(HDateTime(HDate::HDateYMD(2026, 3, 5), HTime::HTimeHMS(11, 30, 0, 0))));
    Sql("UPDATE PatientSeriesInfoBak SET SeDeleteDateTime = " + when + ";");
  }
};

HPatientRecycleDlg* Bin() { return dynamic_cast<HPatientRecycleDlg*>(FindObjectById(HPatientRecycleDlg::kObjectId)); }

// With the bin switched on, Delete in the Patient List moves the exam into
// the bin and keeps its files; the list's Recycle Bin soft key (the second
// page's third place, with the rocker keys) shows it; Restore Items puts
// the exam back: the same rows but for their keys (sqlite3), the same files
// (md5sum), the list showing it again. Deleted once more, Empty Recycle bin
// removes its rows and its files for good.
TEST_F(PatientRecycle, DeletedExamsWaitInTheBinAndComeBackOrGoForGood) {
  TwoExamsThenRestart();
  ASSERT_STREQ(HEnvironmentConfig::Instance().GetValue("PatRecycleBin"), "1");
  ASSERT_EQ(Sql("SELECT count(*) FROM sqlite_master WHERE name = 'PatientSeriesInfoBak';"), "1\n");
  const std::string rows = Rows();
  const std::map<std::string, std::string> files = Files();
  ASSERT_EQ(files.size(), 2u);
  std::vector<std::string> listedInBin, afterRestore;
  std::string rowsAfterRestore, binAfterRestore;
  std::map<std::string, std::string> filesAfterRestore;
  std::vector<uint32_t> binFrame, listTitle;
  bool emptyDisabled = false, restoreDisabled = false;
  FrameStands stands;
  DialogSteps user(
      app, {{HAmbreloDialog::kObjectId,
             [&] {
               listTitle = TitleBar(DialogFrame());
               DeleteRow(1);
               FixDeleteTime();
               ASSERT_EQ(ListedRows(), (std::vector<std::string>{"VET-0002|Bella|1"}));
               // The second page of the bar, its third place.
               RockerKey(SDLK_KP_6);
               RockerKey(SDLK_5);
             }},
            {HPatientRecycleDlg::kObjectId,
             [&] {
               HListView* list = Bin()->GetList();
               for (int32_t r = 0; r < list->GetItemCount(); ++r)
                 for (int32_t c = 0; c < 6; ++c) listedInBin.push_back(list->GetItemText(c, r));
               restoreDisabled = !Bin()->GetButton(HPatientRecycleDlg::kRestoreId)->IsOwnEnabled();
               Bin()->RepaintNow();
               binFrame = DialogFrame();
               list->SetCurSel(0, true);
             },
             // Once the bin, not the list, stands on the screen.
             [&] { return TitleBar(DialogFrame()) != listTitle && stands(); }},
            // The row chosen, Restore Items can be pressed.
            {HPatientRecycleDlg::kObjectId,
             [&] {
               Click(Bin(), HPatientRecycleDlg::kRestoreId);
               emptyDisabled = !Bin()->GetButton(HPatientRecycleDlg::kEmptyId)->IsOwnEnabled();
               Click(Bin(), HPatientRecycleDlg::kExitId);
             },
             [&] { return Bin()->GetButton(HPatientRecycleDlg::kRestoreId)->IsOwnEnabled(); }},
            {HAmbreloDialog::kObjectId,
             [&] {
               afterRestore = ListedRows();
               rowsAfterRestore = Rows();
               filesAfterRestore = Files();
               binAfterRestore = BinCount();
               DeleteRow(0);
               RockerKey(SDLK_KP_6);
               RockerKey(SDLK_5);
             }},
            {HPatientRecycleDlg::kObjectId,
             [&] {
               Click(Bin(), HPatientRecycleDlg::kEmptyId);
               Click(Bin(), HPatientRecycleDlg::kExitId);
             }},
            {HAmbreloDialog::kObjectId, [&] { Click(Browser(), HAmbreloDialog::kExitId); }}});
  Key(SDLK_o, kListCtrl);
  ASSERT_TRUE(Eventually([&] { return user.Done() && !Browser(); }));
  EXPECT_EQ(listedInBin, (std::vector<std::string>{"VET-0001", "Exam Type", "Rex", "ABD", "2026/03/01 09:15:00",
                                                   "2026/03/05 11:30:00"}));
  EXPECT_TRUE(restoreDisabled) << "nothing chosen yet";
  EXPECT_TRUE(emptyDisabled) << "the bin was empty after the restore";
  ExpectGoldenFrame(AppGoldenPath("recycle_bin.png"), binFrame, HAmbreloDialog::kWidth, HAmbreloDialog::kHeight);
  EXPECT_EQ(afterRestore, (std::vector<std::string>{"VET-0002|Bella|1", "VET-0001|Rex|1"}));
  // Restored: the rows but for their keys, the files byte for byte.
  EXPECT_EQ(rowsAfterRestore, rows);
  EXPECT_EQ(filesAfterRestore, files);
  EXPECT_EQ(binAfterRestore, "0\n");
  // Emptied: Bella's exam and its file are gone for good; Rex's stay.
  EXPECT_EQ(BinCount(), "0\n");
  const std::map<std::string, std::string> left = Files();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(files.at(left.begin()->first), left.begin()->second);
  EXPECT_EQ(Rows().find("Bella"), std::string::npos);
  EXPECT_EQ(rows.find(Rows()), 0u) << "Rex's rows are the rows he had";
  // The empty bin's item is not usable.
  HFuncItem binItem;
  GetFuncItemCatalog().Find(binItem, HPatientApp::kRecycleBinItem);
  EXPECT_EQ(binItem.id, HPatientApp::kRecycleBinItem);
  EXPECT_NE(binItem.flags & FUNC_FLAG_MASKED, 0);
  EXPECT_EQ(Sql("PRAGMA integrity_check;"), "ok\n");
  EXPECT_EQ(boxes.shown, std::vector<std::string>{});
}


// A still deleted in the review waits in the bin beside the exam it came
// from; restored there, it is the exam's again, the same bytes in the same
// place.
TEST_F(PatientRecycle, AStillDeletedInTheReviewComesBackFromTheBin) {
  ASSERT_TRUE(UntilLive());
  RegisterAndSave("VET-0001", "Rex", 1);
  ASSERT_NO_FATAL_FAILURE(SaveStill(2));
  const std::map<std::string, std::string> files = Files();
  ASSERT_EQ(files.size(), 2u);
  std::string deleted, binAfterDelete;
  bool goneAfterDelete = false;
  std::vector<std::string> binRow;
  DialogSteps user(
      app, {{HAmbreloDialog::kObjectId, [] { Click(Browser(), HAmbreloDialog::kReviewId); }},
            {HImgReviewDialog::kObjectId,
             [&] {
               Review()->GetThumbCtrl()->SetCurrentRow(0);
               Review()->GetThumbCtrl()->SelectRows({0}, true);
               Review()->UpdateButtons();
               ASSERT_TRUE(Review()->GetThumbCtrl()->GetPath(0, deleted));
               ClickOn(Review()->GetButton(HImgReviewDialog::kDeleteId));
             }},
            {HImgReviewDialog::kObjectId,
             [&] {
               goneAfterDelete = Review()->GetThumbCtrl()->GetRowCount() == 1;
               binAfterDelete = Sql("SELECT TAG_ExamFiles FROM ExamFilesBak;");
               Click(Review(), HImgReviewDialog::kExitId);
             },
             [] { return Review()->FilesChanged(); }}});
  Key(SDLK_o, kListCtrl);
  // The review's Exit leaves the list as well.
  ASSERT_TRUE(Eventually([&] { return user.Done() && !Browser() && !Review(); }));
  DialogSteps bin(
      app, {{HAmbreloDialog::kObjectId,
             [&] {
               RockerKey(SDLK_KP_6);
               RockerKey(SDLK_5);
             }},
            {HPatientRecycleDlg::kObjectId,
             [&] {
               HListView* list = Bin()->GetList();
               ASSERT_EQ(list->GetItemCount(), 1);
               for (int32_t c = 0; c < 3; ++c) binRow.push_back(list->GetItemText(c, 0));
               list->SetCurSel(0, true);
             }},
            {HPatientRecycleDlg::kObjectId,
             [&] {
               Click(Bin(), HPatientRecycleDlg::kRestoreId);
               Click(Bin(), HPatientRecycleDlg::kExitId);
             },
             [&] { return Bin()->GetButton(HPatientRecycleDlg::kRestoreId)->IsOwnEnabled(); }},
            {HAmbreloDialog::kObjectId, [&] { Click(Browser(), HAmbreloDialog::kExitId); }}});
  Key(SDLK_o, kListCtrl);
  ASSERT_TRUE(Eventually([&] { return bin.Done() && !Browser(); }));
  EXPECT_TRUE(goneAfterDelete) << "the review still shows the deleted still";
  const std::string name = deleted.substr(deleted.rfind('\\') + 1);
  EXPECT_EQ(binAfterDelete, name + "\n") << "the still's row is not in the bin";
  // The bin lists the still itself, of Rex's exam.
  EXPECT_EQ(binRow, (std::vector<std::string>{name, "Image", "Rex"}));
  EXPECT_EQ(Files(), files) << "not the same files, byte for byte";
  EXPECT_EQ(Sql("SELECT count(*) FROM ExamFiles WHERE TAG_ExamFiles = '" + name + "';"), "1\n");
  EXPECT_EQ(Sql("SELECT TAG_ImageNumber FROM PatientSeriesInfo;"), "2\n");
  EXPECT_EQ(BinCount(), "0\n");
  EXPECT_EQ(boxes.shown, std::vector<std::string>{});
}

HPatientTaskMngDlg* Tasks() { return dynamic_cast<HPatientTaskMngDlg*>(FindObjectById(HPatientTaskMngDlg::kObjectId)); }

// The task dialog's part of the screen, its rows' creation times (the run's
// own clock) blanked.
std::vector<uint32_t> TaskFrame() {
  constexpr int32_t kX = (1368 - HPatientTaskMngDlg::kWidth) / 2, kY = (768 - HPatientTaskMngDlg::kHeight) / 2;
  constexpr int32_t kW = HPatientTaskMngDlg::kWidth, kH = HPatientTaskMngDlg::kHeight;
  std::vector<uint32_t> frame(size_t(kW) * kH);
  if (HFrameDevice* device = GetFrameDeviceRegistry().Get(0)) device->ReadBlockEx(kX, kY, kW, kH, frame.data(), kW);
  // The last column of the list, below its header: the page (on the screen,
  // under its hidden tab), the list at 20, 20 in it, seven columns before.
  const HStorageTabPage* page = HPatientTaskMngDlg::Current() ? HPatientTaskMngDlg::Current()->GetPage() : nullptr;
  const int32_t listTop = (page ? page->GetY() - kY : 30) + 20;
  const int32_t kLeft = 40 + 777, kRight = kLeft + 151, kTop = listTop + 25, kBottom = listTop + 351;
  for (int32_t y = kTop; y < kBottom; ++y)
    for (int32_t x = kLeft; x < kRight; ++x) frame[size_t(y) * kW + size_t(x)] = 0x808080;
  return frame;
}

// Send To copies the chosen exam to the USB folder as a task of the worker;
// the list's Task Management soft key (the second page's fourth key, with
// the rocker keys) shows the exam's row: its animal, the drive,
// 100.0%, "Send To" and "Success".
TEST_F(PatientList, TaskManagementShowsTheSendToTaskAndItsResult) {
  const std::string usb = root.Path() + "/usbstick";
  const UsbFolder stick(usb);
  const char letter = stick.letter;
  ASSERT_NE(letter, 0);
  ASSERT_TRUE(UntilLive());
  RegisterAndSave("VET-0001", "Rex", 1);
  auto copied = [&] {
    for (const auto& e : fs::recursive_directory_iterator(usb))
      if (e.is_regular_file() && e.path().extension() == ".JPG") return true;
    return false;
  };
  std::vector<std::string> row;
  std::vector<uint32_t> frame;
  bool cancelEnabled = true;
  DialogSteps user(
      app, {{HAmbreloDialog::kObjectId, [&] { RockerKey(SDLK_7); }},
            {HSendToDialog::kObjectId,
             [&] {
               auto* send = dynamic_cast<HSendToDialog*>(FindObjectById(HSendToDialog::kObjectId));
               const int32_t target = send->FindTarget(std::string(1, letter) + ":", HEquipmentList::kUsb);
               ASSERT_GE(target, 0);
               send->SelectTarget(target);
               Click(send, DIALOG_OK_ID);
             }},
            // Once the copy is done.
            {HAmbreloDialog::kObjectId,
             [&] {
               RockerKey(SDLK_KP_6);
               RockerKey(SDLK_7);
             },
             copied},
            {HPatientTaskMngDlg::kObjectId,
             [&] {
               HStorageTabPage* page = Tasks()->GetPage();
               ASSERT_EQ(page->RowCount(), 1);
               for (int32_t c = 0; c < HStorageTabPage::kColumnCount - 1; ++c) row.push_back(page->CellText(0, c));
               cancelEnabled = Tasks()->GetPage()->GetButton(HStorageTabPage::kCancelId)->IsOwnEnabled();
               Tasks()->RepaintNow();
               frame = TaskFrame();
               Click(Tasks(), HPatientTaskMngDlg::kExitId);
             },
             // The copied file is there before the worker has told the task's
             // end; the dialog's list follows the task on the loop's idle turns.
             [&] {
               HStorageTabPage* page = Tasks() ? Tasks()->GetPage() : nullptr;
               return page && page->RowCount() == 1 && page->CellText(0, 5) == "Success";
             }},
            {HAmbreloDialog::kObjectId, [&] { Click(Browser(), HAmbreloDialog::kExitId); }}});
  Key(SDLK_o, kListCtrl);
  ASSERT_TRUE(Eventually([&] { return user.Done() && !Browser(); }, 120));
  ASSERT_EQ(row.size(), 7u);
  EXPECT_EQ(row[0], "VET-0001");
  EXPECT_EQ(row[2], "USB(" + std::string(1, letter) + ":)");
  EXPECT_EQ((std::vector<std::string>{row[3], row[4], row[5]}),
            (std::vector<std::string>{"100.0%", "Send To", "Success"}));
  EXPECT_FALSE(cancelEnabled) << "nothing chosen";
  ExpectGoldenFrame(AppGoldenPath("task_management.png"), frame, HPatientTaskMngDlg::kWidth, HPatientTaskMngDlg::kHeight);
  EXPECT_EQ(boxes.shown, std::vector<std::string>{});
}

// "Restore Items Confirm" for each kind of clash, as the running program
// draws it: the frames of the four kinds against their committed pictures.
TEST_F(PatientList, EachKindOfRestoreClashShowsItsOwnConfirmation) {
  const HRecycleConflictInfo info = SampleRecycleClash();
  constexpr int32_t kW = HRecycleConflictDialog::kWidth, kH = HRecycleConflictDialog::kHeight;
  for (int32_t kind : {HRecycleArchives::kExamExists, HRecycleArchives::kOpenExam, HRecycleArchives::kPatientDiffers,
                       HRecycleArchives::kNoTarget}) {
    SCOPED_TRACE(kind);
    std::vector<uint32_t> frame(size_t(kW) * kH);
    HRecycleConflictDialog dialog(kind, info);
    DialogSteps user(app, {{HRecycleConflictDialog::kObjectId, [&] {
                              dialog.RepaintNow();
                              if (HFrameDevice* device = GetFrameDeviceRegistry().Get(0))
                                device->ReadBlockEx(dialog.GetX(), dialog.GetY(), kW, kH, frame.data(), kW);
                              dialog.OnCancel();
                            }}});
    dialog.DoModal();
    EXPECT_TRUE(user.Done());
    ExpectGoldenFrame(AppGoldenPath(("restore_conflict_" + std::to_string(kind) + ".png").c_str()), frame, kW, kH);
  }
}

// An exam copy that holds the worker until the test lets it go.
class HeldCopy : public HTaskObject {
 public:
  HeldCopy(HTaskObject* parent, const std::atomic<bool>& go) : HTaskObject(parent, nullptr), m_go(go) {
    auto* info = new HPatientTaskInfo(this, GetCreationTime());
    info->patientId = "VET-0009";
    SetTaskInfo(info);
  }
  bool Execute() override {
    HTaskObject::Execute();
    // Bounded, so that a failed test still ends.
    for (int i = 0; !m_go.load() && i < 60000; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    SetState(TASK_SUCCESS, nullptr, 1.0, nullptr, false);
    return true;
  }

 private:
  const std::atomic<bool>& m_go;
};

// The power switch with a backup still copying: the program does not go
// off; asked again, it shows "Task Management" with the running exam and
// its Exit disabled; once the copy ends, the dialog closes and the program
// powers off with its worker ended. A file save under way holds it too; the
// running copy refuses standby as well.
TEST_F(PatientList, PowerOffWithARunningTaskWaitsInTaskManagementUntilTheTaskEnds) {
  std::atomic<bool> go{false};
  struct Release {
    std::atomic<bool>& go;
    ~Release() { go = true; }
  } release{go};
  auto* job = new HTaskObject(nullptr, nullptr);
  job->SetType(TRANS_KIND_BACKUP);
  job->AddChild(new HeldCopy(job, go), 1, 0.0);
  ASSERT_TRUE(GetTaskMng()->AddTask(job, nullptr));
  ASSERT_TRUE(Eventually([] { return GetTaskMng()->IsBusy(); }));
  // Standby is refused while the copy runs.
  HObject powerSave;
  EXPECT_EQ(powerSave.PublishMail(POWER_SAVE_MAIL_VETO, 0, 1), 1);
  std::vector<std::string> row;
  DialogSteps user(app, {{HPatientTaskMngDlg::kObjectId,
                          [&] {
                            HStorageTabPage* page = Tasks()->GetPage();
                            ASSERT_EQ(page->RowCount(), 1);
                            row = {page->CellText(0, 0), page->CellText(0, 5)};
                            EXPECT_TRUE(Tasks()->GetButton(HPatientTaskMngDlg::kExitAppId)->IsOwnEnabled());
                            go = true;
                          },
                          // The switch's next question while the copy runs.
                          [&] { return !Tasks()->GetButton(HPatientTaskMngDlg::kExitId)->IsOwnEnabled(); }}});
  ASSERT_FALSE(IsShuttingDown()) << "an exit begun before the press would make it do nothing";
  RaiseInterrupt(POWER_INTERRUPT_LINE);
  ASSERT_TRUE(Eventually(&IsShuttingDown));
  ResetShuttingDownForTests();
  EXPECT_TRUE(user.Done());
  EXPECT_EQ(row, (std::vector<std::string>{"VET-0009", "Active"}));
  EXPECT_EQ(Tasks(), nullptr) << "closed once the copy ended";
  EXPECT_EQ(job->GetState(), TASK_SUCCESS);
  EXPECT_TRUE(GetTaskMng()->IsWorkerEnded());
  // Asked again with the worker ended: only a file save under way holds it.
  HObject* power = FindObjectById(POWER_SWITCH_ID);
  ASSERT_NE(power, nullptr);
  SetSavingFile(true);
  EXPECT_EQ(power->PublishMail(POWER_MAIL_OFF, 1, 0), 1);
  SetSavingFile(false);
  EXPECT_EQ(power->PublishMail(POWER_MAIL_OFF, 1, 0), 0);
  // With nothing running standby may come; from its start to its end no
  // new work is taken.
  EXPECT_EQ(powerSave.PublishMail(POWER_SAVE_MAIL_VETO, 0, 1), 0);
  powerSave.PublishMail(POWER_SAVE_MAIL_BACKGROUND, 0, 1);
  EXPECT_FALSE(GetTaskMng()->IsAddingEnabled());
  powerSave.PublishMail(POWER_MAIL_SAVE_STATE, 0, 0);
  EXPECT_TRUE(GetTaskMng()->IsAddingEnabled());
}

}  // namespace
