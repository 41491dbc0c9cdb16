#pragma once
// One sender per kind of exam file: each makes the DICOM instance of one
// saved file. A still (".SFR") becomes an Ultrasound Image with the regions
// of the screen area it was saved from, a picture (".BMP", ".JPG") a
// Secondary Capture Image, a replayed cine an Ultrasound Multi-frame Image.
// Senders are handed out by the application's factory (HDcmAppFactory.h),
// used for one file and deleted; they hold no state between sends.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/component/dicom/dicomapp/src/sender/HDicomExamObjects.h"
#include "zivudid/component/imaging/image/HUsRegion.h"
#include "zivudid/framework/simulator/HRegion.h"

class DcmDataset;
class DcmItem;

// A sender of one single-frame file.
class HFrmFileSender {
 public:
  virtual ~HFrmFileSender() = default;
  // The file's instance in node; false with a short text for the task list.
  virtual bool Send(const HDicomExamContext& exam, const HDicomInstanceRequest& file,
                    std::unique_ptr<DcmDataset>& node, std::string& error) = 0;

 protected:
  HUsRegion m_regions[kMaxUsRegions]{};
  int32_t m_regionCount = 0;
  // The screen area the picture was taken from.
  HRect m_saveArea{};
};

// An own still: its decoded picture, the regions it keeps moved from the
// screen into the picture, refused when its size is that of no save area.
class HFrmFileDirectSender : public HFrmFileSender {
 public:
  bool Send(const HDicomExamContext& exam, const HDicomInstanceRequest& file, std::unique_ptr<DcmDataset>& node,
            std::string& error) override;
};

// An exported picture (file type 0 BMP, 14 JPEG) as a Secondary Capture.
class HPhotoFileSender {
 public:
  virtual ~HPhotoFileSender() = default;
  // Any other file type is refused without opening the file.
  virtual bool Send(const HDicomExamContext& exam, const HDicomInstanceRequest& file,
                    std::unique_ptr<DcmDataset>& node, std::string& error);

 protected:
  // (0, 0, width, height) of the decoded picture.
  HRect m_area{};
};

// A cine's frames as one multi-frame instance. The replay drives it in
// the order SetFrameRate, Begin, AddFrame per frame; BuildImageDataSet
// makes the node.
class HCineFileSender {
 public:
  // The last error when a cine is refused for its size.
  static constexpr int32_t kErrorTooLarge = 7;

  virtual ~HCineFileSender() = default;
  virtual bool Send(const HDicomExamContext& exam, const HDicomInstanceRequest& file,
                    std::unique_ptr<DcmDataset>& node, std::string& error) = 0;

  bool SetFrameRate(int32_t framesPerSecond);
  // frames pictures of width x height RGB; refused (last error 7) when
  // they would reach 4 GiB, and for a rate or a size below 1.
  bool Begin(int32_t frames, int32_t width, int32_t height);
  // One top-down, unpadded RGB picture of the size begun.
  bool AddFrame(const std::vector<uint8_t>& rgb);
  int32_t GetLastError() const { return m_lastError; }
  const std::string& GetErrorText() const { return m_errorText; }

 protected:
  // The instance of the frames added, with the regions of the file
  // (screen coordinates) moved by the pictures' place on the screen.
  bool BuildImageDataSet(const HDicomExamContext& exam, const HDicomInstanceRequest& file, int32_t originX,
                         int32_t originY, std::unique_ptr<DcmDataset>& node);
  bool Fail(const char* text, int32_t code = 0);
  // The request's frames in order through SetFrameRate, Begin, AddFrame
  // and BuildImageDataSet; error takes the text of a refusal.
  bool PrepareAndCapture(const HDicomExamContext& exam, const HDicomInstanceRequest& file,
                         std::unique_ptr<DcmDataset>& node, std::string& error);

 private:
  int32_t m_rate = 0;
  int32_t m_frames = 0;
  int32_t m_width = 0;
  int32_t m_height = 0;
  int32_t m_added = 0;
  int32_t m_lastError = 0;
  std::string m_errorText;
  std::vector<uint8_t> m_pixels;
};

// A DICOM file of the exam (file type 16 one frame, 17 several) sent again
// as a new instance of the exam: every frame decoded into RGB, one frame as
// an ultrasound still, more as a clip at the file's rate (25 a second when
// it names none). A file that cannot be read, names no frame or has a
// frame that cannot be decoded is refused: nothing half made is sent.
// What the file says of itself stays with the new instance (CopyAttributes);
// the patient, study and series are the exam's, the pixels the decoded ones.
class HDcmFileBackgroundSender : public HCineFileSender {
 public:
  bool Send(const HDicomExamContext& exam, const HDicomInstanceRequest& file, std::unique_ptr<DcmDataset>& node,
            std::string& error) override;
  // The file's calibration (its ultrasound regions: their corners, spacing,
  // units, format, data type and flags), its instance number, content and
  // creation times, image type, frame time (of a clip), a secondary
  // capture's conversion type; each only when the file has it. Patient
  // Orientation, Patient Position and Laterality are left empty, as the
  // file's frames say nothing of this exam's patient.
  static void CopyAttributes(const DcmItem& file, DcmItem& node);
  // The class of the new instance: a secondary capture of one frame stays
  // one; everything else is an ultrasound image, or a multi-frame one.
  static const char* InstanceClass(const DcmItem& file, int32_t frames);
};

// A saved cine, replayed by the program (on the application thread) into
// the request's frames before the send; the sender feeds them through the
// frame export as the replay hands them over.
class HCineFileSyncSender : public HCineFileSender {
 public:
  bool Send(const HDicomExamContext& exam, const HDicomInstanceRequest& file, std::unique_ptr<DcmDataset>& node,
            std::string& error) override;
};

// A cine sent the moment it is saved: its frames taken from the frozen
// cine memory that still holds it, with no replay of the file. Frames of a
// replay are refused: they are the other sender's.
class HCineFileOnlineSender : public HCineFileSender {
 public:
  bool Send(const HDicomExamContext& exam, const HDicomInstanceRequest& file, std::unique_ptr<DcmDataset>& node,
            std::string& error) override;
};
