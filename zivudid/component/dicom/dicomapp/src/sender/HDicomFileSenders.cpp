/*
 * Turns one exam file into a DICOM data set placed in node, or returns false with a short error
 * text. Stills and pictures are decoded, converted to RGB and wrapped in one step. Cines gather
 * their frames in m_pixels between Begin and BuildImageDataSet, which accepts them only when the
 * announced number has arrived. A DICOM file with several frames is decoded one by one through
 * that same cine path, and its own attributes are then laid over the result.
 */
#include "zivudid/component/dicom/dicomapp/src/sender/HDicomFileSenders.h"

#include <memory>

#include "zivudid/component/dicom/dicomapp/src/HDcmFile.h"
#include "zivudid/component/dicom/dicomapp/src/HDicomAppToolkit.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmItem.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmSequenceOfItems.h"
#include "zivudid/component/imaging/cine/HOwnFile.h"
#include "zivudid/framework/commontool/pictures/HPhotoFile.h"

namespace {
constexpr const char* kUltrasoundImage = "1.2.840.10008.5.1.4.1.1.6.1";
constexpr const char* kSecondaryCapture = "1.2.840.10008.5.1.4.1.1.7";
constexpr const char* kUltrasoundMultiFrame = "1.2.840.10008.5.1.4.1.1.3.1";

bool Refuse(std::string& error, const char* text) {
  error = text;
  return false;
}
}  // namespace

bool HFrmFileDirectSender::Send(const HDicomExamContext& exam, const HDicomInstanceRequest& file,
                                std::unique_ptr<DcmDataset>& node, std::string& error) {
  // The count is cleared before the first check, so a refused file leaves no count from an earlier
  // send behind.
  m_regionCount = 0;
  HOwnFileCover cover;
  if (!HDicomAppToolkit::GetInstance().DecodeImage(file.sourcePath, cover)) return Refuse(error, "File read error");
  std::vector<uint8_t> rgb;
  if (!HDicomExamObjects::ToRgb(cover.pixels.data(), cover.pixels.size(), cover.width, cover.height, 3, rgb))
    return Refuse(error, "Image size error");
  // The regions lie in screen coordinates: a picture of no screen area the
  // program saves from cannot say which of its pixels they calibrate, so
  // it is not sent as an ultrasound image at all.
  if (!SaveAreaOfPicture(cover.width, cover.height, m_saveArea)) return Refuse(error, "Image size error");
  // A still without regions is not refused: the region step below is skipped and the image is made
  // without them.
  m_regionCount = HDicomAppToolkit::GetInstance().ReadUltrasoundRegions(file.sourcePath, m_regions, kMaxUsRegions);
  node.reset(HDicomExamObjects::MakeImageDataset(exam, kUltrasoundImage, file, cover.width, cover.height, rgb));
  if (!node) return Refuse(error, "Prepare image data fail");
  if (m_regionCount > 0)
    HDicomExamObjects::PutUltrasoundRegions(*node, m_regions, m_regionCount, m_saveArea.left, m_saveArea.top,
                                            cover.width, cover.height);
  return true;
}

bool HPhotoFileSender::Send(const HDicomExamContext& exam, const HDicomInstanceRequest& file,
                            std::unique_ptr<DcmDataset>& node, std::string& error) {
  m_area = HRect{};
  if (file.fileType != 0 && file.fileType != 14) return Refuse(error, "File type not supported");
  // Only types 0 and 14 get this far, so what is not a BMP here is a JPEG. The cast gives both
  // branches one pointer type, which the conditional operator needs.
  std::unique_ptr<HPhotoFile> picture(file.fileType == 0 ? static_cast<HPhotoFile*>(new HBmpFile) : new HJpgFile);
  if (!picture->Load(file.sourcePath.c_str())) return Refuse(error, "File read error");
  HDIB dib;
  picture->GetDib(dib);
  m_area = HRect(0, 0, dib.GetWidth(), dib.GetHeight());
  std::vector<uint8_t> rgb;
  // A negative image size becomes 0 instead of wrapping to a huge size_t. The division turns bits
  // into bytes per pixel: 24 gives 3, 32 gives 4.
  if (!HDicomExamObjects::ToRgb(dib.GetBits(), size_t(dib.ImageSize() > 0 ? dib.ImageSize() : 0), m_area.right,
                                m_area.bottom, dib.GetBitCount() / 8, rgb))
    return Refuse(error, "Image size error");
  node.reset(HDicomExamObjects::MakeImageDataset(exam, kSecondaryCapture, file, m_area.right, m_area.bottom, rgb));
  return node ? true : Refuse(error, "Prepare image data fail");
}

// A refusal without a code sets the last error to 0 and so wipes an earlier 7. Zero therefore does
// not mean success; the returned false is what tells.
bool HCineFileSender::Fail(const char* text, int32_t code) {
  m_errorText = text;
  m_lastError = code;
  return false;
}

bool HCineFileSender::SetFrameRate(int32_t framesPerSecond) {
  // Any value is accepted here. Begin is what refuses a rate below 1, so the rate must be set
  // before it.
  m_rate = framesPerSecond;
  return true;
}

bool HCineFileSender::Begin(int32_t frames, int32_t width, int32_t height) {
  // The counts are zeroed before the checks, so a refused Begin leaves m_frames at 0 and both
  // AddFrame and BuildImageDataSet refuse after it.
  m_frames = m_added = 0;
  m_pixels.clear();
  if (frames < 1 || width < 1 || height < 1 || m_rate < 1) return Fail("Prepare image data fail");
  if (!HDicomExamObjects::CineFitsLimit(frames, width, height)) return Fail("File is too large", kErrorTooLarge);
  m_frames = frames;
  m_width = width;
  m_height = height;
  m_lastError = 0;
  return true;
}

bool HCineFileSender::AddFrame(const std::vector<uint8_t>& rgb) {
  const size_t frameBytes = size_t(m_width) * size_t(m_height) * 3;
  if (m_frames < 1) return Fail("Prepare image data fail");
  if (m_added >= m_frames || rgb.size() != frameBytes) return Fail("Image size error");
  // Memory for the whole cine is reserved with the first frame, so later frames do not move those
  // already stored. At 640 x 480 a frame takes 921600 bytes, and 100 frames take 92160000.
  if (m_pixels.empty()) m_pixels.reserve(frameBytes * size_t(m_frames));
  m_pixels.insert(m_pixels.end(), rgb.begin(), rgb.end());
  ++m_added;
  return true;
}

bool HCineFileSender::BuildImageDataSet(const HDicomExamContext& exam, const HDicomInstanceRequest& file,
                                        int32_t originX, int32_t originY, std::unique_ptr<DcmDataset>& node) {
  // A short cine is refused: with 99 frames added of 100 begun, the pixels would not match the
  // frame count given to the data set.
  if (m_frames < 1 || m_added != m_frames) return Fail("Prepare image data fail");
  node.reset(HDicomExamObjects::MakeImageDataset(exam, kUltrasoundMultiFrame, file, m_width, m_height, m_pixels,
                                                 m_frames));
  if (!node || !HDicomExamObjects::SetCineAttributes(*node, m_frames, m_rate)) {
    node.reset();
    return Fail("Prepare image data fail");
  }
  HUsRegion regions[kMaxUsRegions];
  const int32_t count = HDicomAppToolkit::GetInstance().ReadUltrasoundRegions(file.sourcePath, regions, kMaxUsRegions);
  if (count > 0) HDicomExamObjects::PutUltrasoundRegions(*node, regions, count, originX, originY, m_width, m_height);
  return true;
}

namespace {
// The element of the file, as it is there, put into the node in place of
// the node's own; nothing when the file has none.
void CopyElement(const DcmItem& from, DcmItem& to, uint16_t group, uint16_t element) {
  // The clone gives the node an element of its own, independent of the source file object, which
  // ends with Send.
  if (const DcmElement* e = from.FindElement(group, element)) to.Insert(e->Clone(), true);
}
}  // namespace

const char* HDcmFileBackgroundSender::InstanceClass(const DcmItem& file, int32_t frames) {
  std::string sopClass;
  // A secondary capture keeps its class at exactly one frame; with 20 frames it becomes an
  // ultrasound multi-frame image.
  if (frames == 1 && file.FindString(0x0008, 0x0016, sopClass) && sopClass == kSecondaryCapture) return kSecondaryCapture;
  return frames > 1 ? kUltrasoundMultiFrame : kUltrasoundImage;
}

void HDcmFileBackgroundSender::CopyAttributes(const DcmItem& file, DcmItem& node) {
  // The cast of a null pointer is null, so a missing element and one that is no sequence are both
  // passed over, and the node keeps the regions it has.
  if (const auto* regions = dynamic_cast<const DcmSequenceOfItems*>(file.FindElement(0x0018, 0x6011))) {
    auto* copy = new DcmSequenceOfItems(DcmTag(0x0018, 0x6011, EVR_SQ), 0);
    for (uint32_t i = 0; i < regions->Card(); ++i) {
      const DcmItem* region = regions->GetItem(i);
      auto* item = new DcmItem();
      for (const uint16_t e : {0x6018, 0x601A, 0x601C, 0x601E, 0x602C, 0x602E, 0x6024, 0x6026, 0x6012, 0x6014, 0x6016})
        if (region) CopyElement(*region, *item, 0x0018, e);
      copy->Append(item);
    }
    node.Insert(copy, true);
  }
  for (const auto& [group, element] : {std::pair<uint16_t, uint16_t>{0x0020, 0x0013}, {0x0008, 0x0023},
                                       {0x0008, 0x0033}, {0x0008, 0x0012}, {0x0008, 0x0013}, {0x0008, 0x0008}})
    CopyElement(file, node, group, element);
  // Number of Frames in the node marks a clip; without it, the file's Frame Time is not taken
  // over.
  if (node.FindElement(0x0028, 0x0008)) CopyElement(file, node, 0x0018, 0x1063);
  std::string sopClass;
  // The class is read from the node, not from the file, because InstanceClass may have changed it:
  // a secondary capture of several frames gets no conversion type.
  if (node.FindString(0x0008, 0x0016, sopClass) && sopClass == kSecondaryCapture) CopyElement(file, node, 0x0008, 0x0064);
  for (const auto& [group, element] : {std::pair<uint16_t, uint16_t>{0x0020, 0x0020}, {0x0018, 0x5100}, {0x0020, 0x0060}})
    node.PutString(group, element, "");
}

bool HDcmFileBackgroundSender::Send(const HDicomExamContext& exam, const HDicomInstanceRequest& file,
                                    std::unique_ptr<DcmDataset>& node, std::string& error) {
  const auto refuse = [&](const char* text) {
    Fail(text);
    error = GetErrorText();
    node.reset();
    return false;
  };
  if (file.fileType != 16 && file.fileType != 17) return refuse("File type not supported");
  HDcmFile source;
  if (!source.Read(file.sourcePath.c_str()) || source.GetFrameCount() < 1) return refuse("File read error");
  const int32_t width = source.GetWidth(), height = source.GetHeight(), frames = source.GetFrameCount();
  std::vector<uint8_t> picture(source.GetFrameSize()), rgb;
  // Grey samples spread into the three colours, as the other pictures come.
  const auto toRgb = [&] {
    if (source.GetBitCount() == 24)
      return HDicomExamObjects::ToRgb(picture.data(), picture.size(), width, height, 3, rgb);
    // At any depth but 24 bits, each byte is taken as one grey sample: 7 becomes 7, 7, 7, and 100
    // bytes become 300.
    rgb.resize(picture.size() * 3);
    for (size_t i = 0; i < picture.size(); ++i) rgb[3 * i] = rgb[3 * i + 1] = rgb[3 * i + 2] = picture[i];
    return true;
  };
  if (frames == 1) {
    if (!source.ReadFrame(0, picture.data(), picture.size()) || !toRgb()) return refuse("Prepare image data fail");
    node.reset(HDicomExamObjects::MakeImageDataset(exam, InstanceClass(*source.GetDataset(), 1), file, width, height,
                                                   rgb));
    if (!node) return refuse("Prepare image data fail");
    CopyAttributes(*source.GetDataset(), *node);
    return true;
  }
  // The text of Begin is passed on as it is, so a clip refused for its size says so instead of
  // giving the general text.
  if (!SetFrameRate(source.GetFrameRate() > 0 ? source.GetFrameRate() : 25) || !Begin(frames, width, height)) {
    error = GetErrorText();
    return false;
  }
  for (int32_t i = 0; i < frames; ++i)
    if (!source.ReadFrame(i, picture.data(), picture.size()) || !toRgb() || !AddFrame(rgb))
      return refuse("Prepare image data fail");
  if (!BuildImageDataSet(exam, file, 0, 0, node)) {
    error = GetErrorText();
    return false;
  }
  // The copy comes last because it replaces: regions put in by BuildImageDataSet give way to the
  // file's own sequence when it has one.
  CopyAttributes(*source.GetDataset(), *node);
  return true;
}

bool HCineFileSyncSender::Send(const HDicomExamContext& exam, const HDicomInstanceRequest& file,
                               std::unique_ptr<DcmDataset>& node, std::string& error) {
  if (file.cine && file.cine->live) {
    Fail("Prepare image data fail");
    error = GetErrorText();
    return false;
  }
  return PrepareAndCapture(exam, file, node, error);
}

bool HCineFileOnlineSender::Send(const HDicomExamContext& exam, const HDicomInstanceRequest& file,
                                 std::unique_ptr<DcmDataset>& node, std::string& error) {
  if (!file.cine || !file.cine->live) {
    Fail("Prepare image data fail");
    error = GetErrorText();
    return false;
  }
  return PrepareAndCapture(exam, file, node, error);
}

bool HCineFileSender::PrepareAndCapture(const HDicomExamContext& exam, const HDicomInstanceRequest& file,
                                        std::unique_ptr<DcmDataset>& node, std::string& error) {
  const HDicomCineFrames* cine = file.cine;
  // Each step runs only if the one before it succeeded, so the text of the first refusal survives.
  // An empty frame list reaches Begin as 0 frames and is refused there.
  bool made = cine && SetFrameRate(cine->rate) && Begin(static_cast<int32_t>(cine->frames.size()), cine->width,
                                                         cine->height);
  if (!cine) Fail("Prepare image data fail");
  for (size_t i = 0; made && i < cine->frames.size(); ++i) made = AddFrame(cine->frames[i]);
  made = made && BuildImageDataSet(exam, file, cine->originX, cine->originY, node);
  if (!made) error = GetErrorText();
  return made;
}
