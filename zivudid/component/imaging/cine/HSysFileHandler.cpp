
#include "zivudid/component/imaging/cine/HSysFileHandler.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "pal/HLog.h"
#include "src/kernel/HResManager.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/UltraSys/SysCtrl/HCineInterface.h"
#include "zivudid/application/shellbase/HSysFileHeader.h"
#include "zivudid/component/imaging/cine/HAsyncCineSaveCtrl.h"
#include "zivudid/component/imaging/cine/HCinSaveTool.h"
#include "zivudid/component/imaging/image/HImg.h"
#include "zivudid/component/patient/annotation/HAnnotationFile.h"
#include "zivudid/component/patient/annotation/HBodyMarkLayer.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/framework/commontool/HDateTime.h"
#include "zivudid/framework/commontool/tasks/HFileTool.h"
#include "zivudid/framework/commontool/ui/HInfoHandlerBox.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HDIB.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HDateTimeCtrl.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/file/HDataSet.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HFileFind.h"

namespace {
namespace handler {
constexpr uint16_t kClockSet = 4, kClockQuery = 9;
// Values of this many bytes or more stay on file until asked for.
constexpr int32_t kLoadLazyBytes = 257;
}  // namespace handler

std::atomic<HOwnFilePatientSource> g_patientSource{nullptr};
std::atomic<HOwnFileResultWindowSource> g_resultWindowSource{nullptr};
std::atomic<HOwnFileResultWindowSink> g_resultWindowSink{nullptr};

// The header at the file's position: a tag-0 group of three fields of at
// most 32 bytes whose product word is this system's.
bool ReadOwnHeader(HFile& file, HSysFileHeader& header) {
  header.Init(HOwnFile::kProduct);
  return header.Read(file) && header.Parse() && header.IsOwnProduct();
}

bool ReadLE64At(HFile& file, int64_t at, uint64_t& value) {
  uint8_t b[8];
  if (file.Seek(at, 0) != at || file.Read(b, 8) != 8) return false;
  value = 0;
  for (int i = 7; i >= 0; --i) value = value << 8 | b[i];
  return true;
}

// A stored date the image clock can take: the Gregorian calendar from 14
// September 1752 on, a real day of its month, a real time of day.
bool UsableDate(const HOwnFileDate& d) {
  if (d.year < 1752 || d.year > 10000 || !HDate::IsValidYMD(d.year, d.month, d.day)) return false;
  if (d.year == 1752 && (d.month < 9 || (d.month == 9 && d.day < 14))) return false;
  return d.hour >= 0 && d.hour <= 23 && d.minute >= 0 && d.minute < 60 && d.second >= 0 && d.second < 60;
}

// A key pressed the moment scanning resumed comes before the new live
// period's first frame: frozen then, the display would hold no frame and
// the save would find nothing, though the screen shows a picture. The
// first frame is one frame period away; the save waits for it, a while.
void AwaitFirstLiveFrame() {
  constexpr HCineFamily kFamilies[] = {HCineFamily::Bc, HCineFamily::M, HCineFamily::Pw, HCineFamily::Cw};
  const HCineInterface& cines = HCineInterface::GetInstance();
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000);
  for (;;) {
    for (HCineFamily family : kFamilies)
      if (cines.GetStoredFrameCount(family, 0) > 0) return;
    if (std::chrono::steady_clock::now() > until) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Every value of the group and the groups below it that a read left on
// file is replaced by its bytes.
void LoadValuesLeftOnFile(HGroupElement& group, HFile& file) {
  std::vector<std::unique_ptr<HIDTag>> onFile;
  for (size_t i = 0; i < group.GetChildCount(); ++i) {
    HElement* child = group.GetChild(i);
    if (child->IsGroup()) LoadValuesLeftOnFile(*static_cast<HGroupElement*>(child), file);
    else if (child->IsIndex()) onFile.push_back(HElement::CloneTag(child->GetTagKind(), child->GetTag()));
  }
  for (const auto& tag : onFile) {
    auto* index = tag ? dynamic_cast<HIndexElement*>(group.FindChild(*tag)) : nullptr;
    std::unique_ptr<HSingleElement> loaded = index ? index->LoadValue(file) : nullptr;
    if (!loaded || !group.RemoveChild(*tag)) continue;
    if (group.AddChild(loaded.get())) loaded.release();
  }
}

}  // namespace

void SetOwnFilePatientSource(HOwnFilePatientSource source) { g_patientSource.store(source); }

void SetOwnFileResultWindowHandlers(HOwnFileResultWindowSource source, HOwnFileResultWindowSink sink) {
  g_resultWindowSource.store(source);
  g_resultWindowSink.store(sink);
}

HSysFileHandler::HSysFileHandler(HObject* parent) : HObject(parent, AutoId{}) {}
HSysFileHandler::~HSysFileHandler() = default;

void HSysFileHandler::Fail(const char* text) {
  HLOG_DEBUG("Halcyra: file: %s\n", text);
  HInfoHandlerStrategy* reporter = m_reporter ? m_reporter : &GetInfoHandlerBox();
  reporter->ShowMessage(Translate(text), Translate("Warning"));
}

bool HSysFileHandler::SaveFrames(const char* path, int32_t fileType, int32_t liveKind) {
  HCinSaveTool* tool = new HCinSaveTool(this);
  const bool ok = tool->Save(path, fileType, liveKind);
  delete tool;
  return ok;
}

bool HSysFileHandler::BuildApplicationData(HOwnFileAppData& data, int32_t fileType) {
  data = HOwnFileAppData{};
  if (HOwnFilePatientSource source = g_patientSource.load(); source && !source(data.patient)) return false;
  const auto* now = reinterpret_cast<const HDateTime*>(SendMail(IMAGE_CLOCK_ID, CLOCK_MAIL_ASK_IMAGING, handler::kClockQuery, 0));
  if (!now) return false;
  // A clock that has not been set yet gives no date rather than a wrong one.
  if (now->IsValid())
    data.date = {now->GetYear(), now->GetMonth(), now->GetDay(), now->GetHour(), now->GetMinute(), now->GetSecond()};
  // A screen that cannot be read gives a file without its cover picture;
  // the frames and the other groups are still worth keeping.
  HCineFileDataSet_DibFace cover;
  if (cover.Capture(m_saveArea)) cover.Write(data);
  // The body marks and comments on the image, each as the group its owner
  // builds; an owner that is not there gives none.
  HDataSet collected(TAG_KIND_INT);
  SendMail(BODY_MARK_LAYER_MNG_ID, BODYMARK_MAIL_STORE_DEFS, 0, reinterpret_cast<intptr_t>(&collected));
  SendMail(COMMENT_BOARD_ID, COMMENT_MAIL_WRITE_FILE, 0, reinterpret_cast<intptr_t>(&collected));
  // The calibration of every image area, for whoever measures on the
  // picture later (a DICOM viewer); a screen whose regions cannot be listed
  // gives a file without them, never an empty list.
  if (!SendMail(DISP_MODE_CONTEXT_ID, DISP_MODE_MAIL_US_REGIONS, 0, reinterpret_cast<intptr_t>(&collected)))
    HLOG_DEBUG("Halcyra: file: no ultrasound regions for the image file\n");
  // A still keeps the calipers on it and the values they gave; a layer
  // that is not there gives none.
  if (fileType == HCinSaveTool::kSingleFrame)
    SendMail(MEAS_LAYER_ID, MEAS_MAIL_SAVE_GRAPHICS, 0, reinterpret_cast<intptr_t>(&collected));
  if (HOwnFileResultWindowSource source = g_resultWindowSource.load(); source && fileType == HCinSaveTool::kMultiFrame)
    data.hasResultWindow = source(data.resultWindow);
  while (!collected.IsEmpty()) {
    const std::unique_ptr<HIDTag> tag = HElement::CloneTag(collected.GetChild(0)->GetTagKind(), collected.GetChild(0)->GetTag());
    HElement* g = tag ? collected.DetachChild(*tag) : nullptr;
    if (!g) break;
    if (g->IsGroup())
      data.annotations.emplace_back(static_cast<HGroupElement*>(g));
    else
      delete g;
  }
  return true;
}

bool HSysFileHandler::SaveFile(int32_t liveKind, const char* path) {
  if (!path || !*path) return false;
  const int32_t type = GetFileTypeByExtension(path);
  PublishMail(HImgIds::kNameMail, 0, 0);
  HOwnFileAppData data;
  bool frozen = SendMail(IMAGING_SYSTEM_ID, MAIL_IMAGING_STOPPED, 0, 0) != 0;
  // A still, or a cine that is not recorded while scanning, is saved from
  // the frozen image: a key pressed while live freezes first, and the file
  // holds what was on the screen at the press.
  if (!frozen && (type == HCinSaveTool::kSingleFrame || liveKind == 0)) {
    AwaitFirstLiveFrame();
    frozen = SendMail(IMAGING_SYSTEM_ID, IMAGING_MAIL_FREEZE, 1, 1) != 0;
  }
  const bool prospective = type != HCinSaveTool::kSingleFrame && !frozen && liveKind != 0 && liveKind != 1;
  bool built = false;
  if (!prospective) {
    const bool shown = SendMail(HELP_BAR_MANAGER_ID, RES_MAIL_APPLY, 1,
                     reinterpret_cast<intptr_t>(Translate(type == HCinSaveTool::kMultiFrame ? "Saving Cine Image. . ."
                                                                                             : "Saving Image. . ."))) != 0;
    built = BuildApplicationData(data, type);
    if (shown) SendMail(HELP_BAR_MANAGER_ID, RES_MAIL_RELEASE, 0, 0);
  }
  // The groups go into the file before it takes its name: a recording's
  // screen is the one at its end, anything else's the one at the press.
  HAsyncCineSaveCtrl::SetAppDataSource([&](HOwnFileAppData& groups) {
    if (prospective) return BuildApplicationData(groups, type);
    groups = data;
    return built;
  });
  const bool saved = (prospective || built) && SaveFrames(path, type, liveKind);
  HAsyncCineSaveCtrl::SetAppDataSource(nullptr);
  if (saved) return true;
  Fail(prospective ? kLiveSaveFailed : kSaveFailed);
  return false;
}

bool HSysFileHandler::LoadFile(const char* path) {
  if (!path) return false;
  HFile file;
  if (!file.Open(path, HFile::MODE_READ)) {
    Fail(kLoadFailed);
    return false;
  }
  HSysFileHeader header;
  uint64_t start = 0, end = 0;
  bool loaded = ReadOwnHeader(file, header) && ReadLE64At(file, HOwnFile::kOffsetsAt, start) &&
                ReadLE64At(file, HOwnFile::kOffsetsAt + 8, end) && start <= end &&
                end <= static_cast<uint64_t>(file.GetSize()) &&
                file.Seek(static_cast<int64_t>(start), 0) == static_cast<int64_t>(start);
  // The data set is the container alone: the application data behind it
  // is not read as part of it.
  HDataSet dataSet(TAG_KIND_INT);
  dataSet.SetLazyLoadThreshold(handler::kLoadLazyBytes);
  dataSet.SetReadEnd(static_cast<int64_t>(end));
  loaded = loaded && dataSet.Read(file);
  if (loaded) {
    HOwnFileLoadRequest request{&dataSet, &file, GetFileTypeByExtension(path), path};
    loaded = NotifyParent(kLoadNotice, kLoadParam, reinterpret_cast<intptr_t>(&request)) != 0;
  }
  file.Close();
  if (!loaded) {
    Fail(kLoadFailed);
    return false;
  }
  RestoreApplicationData(path);
  return true;
}

bool HSysFileHandler::LoadFileAndNotify(const char* path, int32_t objectId) {
  const bool ok = LoadFile(path);
  SendMail(objectId, kLoadedNotice, 0, 0);
  return ok;
}

void HSysFileHandler::RestoreApplicationData(const char* path) {
  HOwnFileInfo info;
  // Groups that do not read are simply not restored.
  if (!HOwnFile::Load(path, info)) return;
  RestoreAnnotations(path, info.appStart);
  if (HOwnFileResultWindowSink sink = g_resultWindowSink.load(); sink && info.hasResultWindow) sink(info.resultWindow);
  if (!info.hasDate || !UsableDate(info.date)) return;
  HDateTime stamp(HDate::HDateYMD(info.date.year, info.date.month, info.date.day),
                  HTime::HTimeHMS(info.date.hour, info.date.minute, info.date.second, 0));
  SendMail(IMAGE_CLOCK_ID, CLOCK_MAIL_ASK_IMAGING, handler::kClockSet, reinterpret_cast<intptr_t>(&stamp));
}

void HSysFileHandler::RestoreAnnotations(const char* path, uint64_t appStart) {
  HFile file;
  HDataSet groups(TAG_KIND_INT);
  if (!file.Open(path, HFile::MODE_READ) || !HOwnFile::ReadTailGroups(file, appStart, handler::kLoadLazyBytes, groups))
    return;
  HAnnotationSource source{&groups, &file};
  const intptr_t marks = SendMail(BODY_MARK_LAYER_MNG_ID, BODYMARK_MAIL_RESTORE_DEFS, 0, reinterpret_cast<intptr_t>(&source));
  const intptr_t comments = SendMail(COMMENT_BOARD_ID, COMMENT_MAIL_READ_FILE, 0, reinterpret_cast<intptr_t>(&source));
  // The picture is shown all the same; the user learns that what was
  // written on it did not come back whole.
  if (marks == ANNOTATION_READ_DAMAGED || comments == ANNOTATION_READ_DAMAGED) {
    HLOG_DEBUG("Halcyra: file: %s\n", kFormatError);
    (m_reporter ? m_reporter : &GetInfoHandlerBox())->ShowError(Translate(kFormatError));
  }
  // The measurement layer reads from memory alone: a trace's points may
  // have stayed on file. A value that cannot be read stays there, and the
  // shape it belongs to is not drawn.
  LoadValuesLeftOnFile(groups, file);
  SendMail(MEAS_LAYER_ID, MEAS_MAIL_RESTORE_GRAPHICS, 0, reinterpret_cast<intptr_t>(&groups));
}

bool HSysFileHandler::ReadCoverPicture(const char* path, HDIB& picture, HDibPixelHolder& holder, int32_t capacity) {
  HOwnFileInfo info;
  if (!path || !HOwnFile::Load(path, info)) return false;
  if (info.kind != HOwnFile::kMultiFrameKind && info.kind != HOwnFile::kSingleFrameKind) return false;
  HCineFileDataSet_DibFace face;
  return face.FillPicture(info, picture, holder, capacity);
}

bool HSysFileHandler::SaveAreaOfSize(int32_t width, int32_t height, HRect& area) {
  struct Size {
    int32_t width, height;
    const char* x;
    const char* y;
  };
  static constexpr Size kSizes[] = {
      {640, 480, "IMAGE_SAVE_AREA_640_480_POSI_X", "IMAGE_SAVE_AREA_640_480_POSI_Y"},
      {800, 600, "IMAGE_SAVE_AREA_800_600_POSI_X", "IMAGE_SAVE_AREA_800_600_POSI_Y"},
      {936, 544, "IMAGE_SAVE_AREA_640_480_POSI_X", "IMAGE_SAVE_AREA_640_480_POSI_Y"},
      {1100, 600, "IMAGE_SAVE_AREA_800_600_POSI_X", "IMAGE_SAVE_AREA_800_600_POSI_Y"},
      {1368, 768, "IMAGE_SAVE_AREA_1024_768_POSI_X", "IMAGE_SAVE_AREA_1024_768_POSI_Y"},
      {1280, 1024, "IMAGE_SAVE_AREA_1280_1024_POSI_X", "IMAGE_SAVE_AREA_1280_1024_POSI_Y"},
  };
  for (const Size& s : kSizes) {
    if (s.width != width || s.height != height) continue;
    const int32_t x = HLayoutInfoFile::Instance().GetValue(s.x), y = HLayoutInfoFile::Instance().GetValue(s.y);
    area = HRect(x, y, x + s.width, y + s.height);
    return true;
  }
  return false;
}

bool HSysFileHandler::ReadCoverPictureArea(const char* path, HRect& area) {
  HDIB picture;
  HDibPixelHolder holder;
  if (!ReadCoverPicture(path, picture, holder, 0)) return false;
  SaveAreaOfSize(picture.GetWidth(), picture.GetHeight(), area);
  return true;
}

bool HSysFileHandler::SeekToDataSet(HFile& file) {
  HSysFileHeader header;
  if (!ReadOwnHeader(file, header)) return false;
  uint8_t low[4];
  if (file.Seek(HOwnFile::kOffsetsAt, 0) != HOwnFile::kOffsetsAt || file.Read(low, 4) != 4) return false;
  const uint32_t start = GetLE32(low);
  file.Seek(static_cast<int64_t>(start), 0);
  return true;
}
