/*
 * Holds the replaceable services the patient code calls: one for the screens, one for DICOM and
 * one for stored files. Each has a default object and a pointer that is null until
 * SetPatientManagerInterface, SetInstance or SetPatientFileHandler puts another in its place. The
 * getters look at the pointer on each call, so a change takes effect at the next call, while a
 * reference fetched earlier still names the old object. Sending to default servers and converting
 * an own image to a picture are also worked out here, the latter through the shared convert tool.
 */
#include "zivudid/component/patient/HPatientInterfaces.h"

#include "zivudid/component/patient/HPatientAppSettings.h"
#include "zivudid/component/patient/HPatientArchives.h"
#include "zivudid/component/patient/HPatientRecord.h"
#include "zivudid/component/patient/HPhotoConvertTool.h"
#include "zivudid/component/patient/HPictureOverlay.h"
#include "zivudid/component/patient/HSendToManagerEx.h"
#include "zivudid/component/imaging/cine/HSysFileHandler.h"
#include "zivudid/peripheral/file/HFileFind.h"
#include "zivudid/framework/commontool/HToolkit.h"
#include "zivudid/framework/commontool/HTranslate.h"

namespace {
HPatientManagerInterface g_defaultFace;
// Not owned: whoever installs an object keeps it alive until the pointer is replaced or set to
// null. The same holds for g_dicom and g_handler.
HPatientManagerInterface* g_face = nullptr;
HDicomAppInterface g_defaultDicom;
HDicomAppInterface* g_dicom = nullptr;
HPatientFileHandlerInterface g_defaultHandler;
HPatientFileHandlerInterface* g_handler = nullptr;
}  // namespace

bool HPatientManagerInterface::GetDriveSpace(const char* drive, uint32_t& totalKb, uint32_t& availableKb) {
  // The leading :: picks the free function; without it the name would find this member and the
  // call would recurse without end.
  return ::GetDriveSpace(drive, totalKb, availableKb);
}

HPatientManagerInterface& GetPatientManagerInterface() { return g_face ? *g_face : g_defaultFace; }
void SetPatientManagerInterface(HPatientManagerInterface* face) { g_face = face; }

bool HDicomAppInterface::SendFileToDefaults(int32_t kind, const HPatientQueryRecord& files,
                                            HInfoHandlerStrategy* reporter, bool* noServer) {
  std::vector<std::string> servers;
  GetDefaultServers(kind, servers);
  // Written before either return, so the caller can tell a missing server (true) from a send that
  // was not queued (false with a false result). The list decides this, not the answer of
  // GetDefaultServers.
  if (noServer) *noServer = servers.empty();
  if (!servers.empty()) return SendFilesToServers(kind, files, servers);
  if (reporter) reporter->ShowError(Translate(kNoDefaultServer));
  return false;
}

HDicomAppInterface* HDicomAppInterface::GetInstance() { return g_dicom ? g_dicom : &g_defaultDicom; }
void HDicomAppInterface::SetInstance(HDicomAppInterface* instance) { g_dicom = instance; }

bool HPatientFileHandlerInterface::ConvertToPicture(const HPatientRecord& record, const HPictureOverlayOptions& options,
                                                    const char* source, const char* target, int32_t* error) {
  int32_t code = 0;
  HRect area;
  const std::string destination = target ? target : "";
  // The checks run from cheap to specific and the first that fails sets the code, so a missing
  // source gives 9 even when the target type is unsuitable too.
  if (!source || !HFsObj().IsFileExist(source)) {
    code = 9;
  } else if (!HSysFileHandler::ReadCoverPictureArea(source, area)) {
    code = 11;
  } else if (!HPhotoConvertTool::Converts(destination, source) ||
             (GetFileTypeByExtension(source) != SEND_TYPE_SFR && GetFileTypeByExtension(source) != SEND_TYPE_MFR)) {
    // Only the own files: the overlay block is the handler's.
    code = 12;
  } else {
    const std::array<std::string, 4> texts = PictureOverlayTexts(record, options);
    HPhotoConvertTool& tool = HPhotoConvertTool::Instance();
    // The tool is one shared instance that keeps its settings, so texts, area, date format and
    // font are all set anew before Convert; one left out would carry over from the previous
    // picture.
    tool.SetAnnotationTexts(texts);
    tool.SetArea(area);
    tool.SetDateFormat(options.dateFormat);
    tool.SetOverlayFont(options.font ? options.font : HPictureOverlayFont::Snapshot({texts.begin(), texts.end()}));
    if (!tool.Convert(destination, source)) code = tool.GetLastError();
  }
  // Written on success as well, as 0.
  if (error) *error = code;
  return code == 0;
}

std::array<std::string, 4> PictureOverlayTexts(const HPatientRecord& record, const HPictureOverlayOptions& options) {
  // The position is the meaning: a text switched off leaves its slot empty and does not move the
  // others up. With both switches off, slots 0 and 2 are empty and 1 and 3 are still filled.
  std::array<std::string, 4> texts;
  if (options.showFreeText) texts[0] = options.freeText;
  BuildOverlayInfoLine(record, texts[1], options.info);
  if (options.showOperator) texts[2] = record.series->TAG_Operator;
  texts[3] = record.basic->TAG_AnimalHost;
  return texts;
}

HPictureOverlayOptions PictureOverlayOptionsFromSettings(const HPatientRecord& record) {
  const PatientAppSettings& settings = PatientAppSettings::Instance();
  HPictureOverlayOptions options;
  options.dateFormat.SetDateOrder(settings.localeSetting51);
  options.dateFormat.SetTimeFormat(settings.localeSetting23604);
  const std::array<std::string, 4> texts = PictureOverlayTexts(record, options);
  options.font = HPictureOverlayFont::Snapshot({texts.begin(), texts.end()});
  return options;
}

HPatientFileHandlerInterface& GetPatientFileHandler() { return g_handler ? *g_handler : g_defaultHandler; }
void SetPatientFileHandler(HPatientFileHandlerInterface* handler) { g_handler = handler; }
