#include "zivudid/component/patient/HPhotoConvertTool.h"

#include <utility>

#include "zivudid/component/imaging/cine/HCineFileDataSet_DibFace.h"
#include "zivudid/component/imaging/cine/HOwnFile.h"
#include "zivudid/component/patient/HPatientInterfaces.h"
#include "zivudid/component/patient/HPictureOverlay.h"
#include "zivudid/component/patient/HSendToManagerEx.h"
#include "zivudid/framework/commontool/HDateTime.h"
#include "zivudid/framework/commontool/pictures/HPhotoFile.h"
#include "zivudid/framework/simulator/HDIB.h"
#include "zivudid/peripheral/file/HFileError.h"
#include "zivudid/peripheral/file/HFileFind.h"

namespace {

std::atomic<HSendToClipWriter> g_clipWriter{nullptr};

// The picture codec of a file type; none for types that are not pictures.
std::unique_ptr<HPhotoFile> PictureCodec(int32_t type) {
  switch (type) {
    case SEND_TYPE_BMP: return std::make_unique<HBmpFile>();
    case SEND_TYPE_JPG: return std::make_unique<HJpgFile>();
    case SEND_TYPE_TIF: return std::make_unique<HTiffFile>();
    default: return nullptr;
  }
}

// When the own file was saved; invalid when it does not say.
HDateTime SavedAt(const HOwnFileInfo& info) {
  const HOwnFileDate& d = info.date;
  if (info.hasDate && HDate::IsValidYMD(d.year, d.month, d.day) && HTime::IsValidHMS(d.hour, d.minute, d.second, 0))
    return HDateTime(HDate::HDateYMD(d.year, d.month, d.day), HTime::HTimeHMS(d.hour, d.minute, d.second, 0));
  return HDateTime();
}

// A file that could not be put in place, by the file layer's error.
int32_t PlacingErrorCode(int32_t fileError) {
  switch (fileError) {
    case FILE_ERR_NO_DRIVE: return 8;
    case FILE_ERR_BAD_NAME: return 1;
    case FILE_ERR_NO_SPACE: return 3;
    case FILE_ERR_NOT_FOUND: return 9;
    case FILE_ERR_WRITE_PROTECT: return 13;
    default: return 6;
  }
}

// A DICOM file its writer could not write, by the writer's category and
// code; 0 (the code left as it is) for a category of neither kind.
int32_t WriteFailureCode(const HDicomWriteFailure& failure) {
  if (failure.category == "PAL_FILE_ERROR") return PlacingErrorCode(failure.code);
  if (failure.category != "DICOM ERR") return 0;
  switch (failure.code) {
    case 2: return 12;
    case 16: return 11;
    case 36: return 10;
    default: return 6;
  }
}

bool TooLong(const std::string& a, const std::string& b) {
  return a.size() > HPhotoConvertTool::kMaxPathBytes || b.size() > HPhotoConvertTool::kMaxPathBytes;
}

}  // namespace

void SetSendToClipWriter(HSendToClipWriter writer) { g_clipWriter.store(writer); }
HSendToClipWriter GetSendToClipWriter() { return g_clipWriter.load(); }

HPhotoConvertTool::~HPhotoConvertTool() = default;

HPhotoConvertTool& HPhotoConvertTool::Instance() {
  // Never destroyed: a send's worker may still convert while the program's
  // statics go.
  static HPhotoConvertTool* tool = new HPhotoConvertTool;
  return *tool;
}

void HPhotoConvertTool::SetDateFormat(const HDateFormat& format) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_settings.dateFormat = format;
}

void HPhotoConvertTool::SetAnnotationTexts(const std::array<std::string, 4>& texts) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_settings.texts = texts;
}

void HPhotoConvertTool::SetArea(const HRect& area) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_settings.area = area;
}

void HPhotoConvertTool::SetOverlayFont(std::shared_ptr<HPictureOverlayFont> font) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_settings.font = std::move(font);
}

bool HPhotoConvertTool::Fail(int32_t code) {
  m_error.store(code);
  return false;
}

bool HPhotoConvertTool::Converts(const std::string& destination, const std::string& source) {
  const int32_t from = GetFileTypeByExtension(source.c_str());
  const int32_t to = GetFileTypeByExtension(destination.c_str());
  if (from == SEND_TYPE_MFR) return to == SEND_TYPE_AVI;
  return PictureCodec(to) && (from == SEND_TYPE_SFR || PictureCodec(from));
}

bool HPhotoConvertTool::Convert(const std::string& destination, const std::string& source) {
  if (TooLong(destination, source)) return Fail(12);
  if (!HFsObj().IsFileExist(source.c_str())) return Fail(9);
  if (!Converts(destination, source)) return false;
  Settings settings;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    settings = m_settings;
  }
  switch (GetFileTypeByExtension(source.c_str())) {
    case SEND_TYPE_MFR: {
      // The date format serves this one clip.
      std::lock_guard<std::mutex> hold(m_lock);
      m_settings.dateFormat.reset();
      return ConvertOwnClip(destination, source, settings);
    }
    case SEND_TYPE_SFR: return ConvertOwnStill(destination, source, settings);
    default: return ConvertPicture(destination, source);
  }
}

bool HPhotoConvertTool::ConvertPicture(const std::string& destination, const std::string& source) {
  std::unique_ptr<HPhotoFile> reader = PictureCodec(GetFileTypeByExtension(source.c_str()));
  std::unique_ptr<HPhotoFile> writer = PictureCodec(GetFileTypeByExtension(destination.c_str()));
  if (!reader->Load(source.c_str())) return Fail(10);
  HDIB picture;
  reader->GetDib(picture);
  if (!writer->SetDib(picture) || !writer->Save(destination.c_str())) {
    HFsObj().DeleteFile(destination.c_str());
    return Fail(11);
  }
  return true;
}

// Own stills go out as their cover picture with the overlay block; the
// codec replaces the target only once the whole file is written.
bool HPhotoConvertTool::ConvertOwnStill(const std::string& destination, const std::string& source,
                                        const Settings& settings) {
  std::unique_ptr<HPhotoFile> writer = PictureCodec(GetFileTypeByExtension(destination.c_str()));
  HOwnFileInfo info;
  HDIB picture;
  HDibPixelHolder holder;
  HCineFileDataSet_DibFace face;
  if (!HOwnFile::Load(source.c_str(), info) || info.kind != HOwnFile::kSingleFrameKind ||
      !face.FillPicture(info, picture, holder, 0))
    return Fail(6);
  if (settings.font)
    DrawPictureOverlay(picture,
                       PictureOverlayLines(settings.texts, settings.dateFormat.value_or(HDateFormat()), SavedAt(info)),
                       *settings.font);
  if (!writer->SetDib(picture) || !writer->Save(destination.c_str())) {
    HFsObj().DeleteFile(destination.c_str());
    return Fail(11);
  }
  return true;
}

// An own cine as an AVI clip, written under a temporary name and put in
// place whole, the overlay block on each of its frames.
bool HPhotoConvertTool::ConvertOwnClip(const std::string& destination, const std::string& source,
                                       const Settings& settings) {
  const HSendToClipWriter clip = g_clipWriter.load();
  if (!clip) return Fail(12);
  HOwnFileInfo info;
  if (!HOwnFile::Load(source.c_str(), info) || info.kind != HOwnFile::kMultiFrameKind) return Fail(10);
  const std::vector<std::string> lines =
      PictureOverlayLines(settings.texts, settings.dateFormat.value_or(HDateFormat()), SavedAt(info));
  HPictureOverlayFont* font = settings.font.get();
  const HClipFramePainter paint = [&](uint32_t* pixels, int32_t width, int32_t height) {
    if (font) DrawPictureOverlay(pixels, width, height, lines, *font);
  };
  const std::string temporary = destination + ".PART";
  HFsObj fs;
  if (!clip(source, temporary, paint) || !fs.ReplaceFile(temporary.c_str(), destination.c_str())) {
    fs.DeleteFile(temporary.c_str());
    return Fail(11);
  }
  return true;
}

bool HPhotoConvertTool::ConvertToDicom(const HPatientQueryRecord& exam, const std::string& source,
                                       const std::string& destination, std::string& error) {
  if (TooLong(destination, source)) {
    error = SendConvertErrorText(12);
    return Fail(12);
  }
  if (!HFsObj().IsFileExist(source.c_str())) {
    error = SendConvertErrorText(9);
    return Fail(9);
  }
  // Written under a temporary name and put in place whole, as a copy is.
  const std::string temporary = destination + ".PART";
  HFsObj fs;
  HDicomWriteFailure failure;
  if (!HDicomAppInterface::GetInstance()->ConvertFileToDicom(exam, source, temporary, error, failure)) {
    fs.DeleteFile(temporary.c_str());
    // A file its writer gave up on says why by its code; a failure before
    // that leaves the code and the application's text.
    if (const int32_t code = WriteFailureCode(failure)) {
      error = SendConvertErrorText(code);
      return Fail(code);
    }
    if (error.empty()) error = SendConvertErrorText(11);
    return false;
  }
  if (!fs.ReplaceFile(temporary.c_str(), destination.c_str())) {
    const int32_t code = PlacingErrorCode(fs.GetError());
    fs.DeleteFile(temporary.c_str());
    error = SendConvertErrorText(code);
    return Fail(code);
  }
  return true;
}
