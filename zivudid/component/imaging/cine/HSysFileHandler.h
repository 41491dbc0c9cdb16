#pragma once
// The object through which the rest of the system saves an own image or
// cine file, loads it back for review and reads its cover picture. A save
// has the frames written through the cine save tool, which adds the
// application groups (patient, date, cover picture) behind the container
// before the file takes its name;
// a load checks the header, reads the data set and hands it up the object
// tree to the imaging system's file loader (notification 2538), then puts
// the stored date back on the image clock. Made on the caller's stack for
// one operation, with the caller as parent.
#include <cstdint>

#include "src/kernel/HObject.h"
#include "zivudid/component/imaging/cine/HCineFileDataSet_DibFace.h"
#include "zivudid/component/imaging/cine/HOwnFile.h"
#include "zivudid/framework/simulator/HRegion.h"

class HDIB;
class HFile;
class HInfoHandlerStrategy;
class HElement;

// Where the patient identification of a saved file comes from: the patient
// application installs its source of the current exam's record. Without one
// the group is written with its texts empty.
using HOwnFilePatientSource = bool (*)(HOwnFilePatient& patient);
void SetOwnFilePatientSource(HOwnFilePatientSource source);
// The PW parameter map a cine keeps: the measurement side fills it when a
// cine is saved and takes it back when one is loaded. Without them a cine
// has no such group and a loaded one changes nothing.
using HOwnFileResultWindowSource = bool (*)(HOwnFileResultWindow& window);
using HOwnFileResultWindowSink = void (*)(const HOwnFileResultWindow& window);
void SetOwnFileResultWindowHandlers(HOwnFileResultWindowSource source, HOwnFileResultWindowSink sink);

// The data of notification 2538: the data set read from the open file,
// whose values it left on file, and the path the file was opened by.
struct HOwnFileLoadRequest {
  HElement* dataSet = nullptr;
  HFile* file = nullptr;
  int32_t fileType = 0;
  const char* path = nullptr;
};

class HSysFileHandler : public HObject {
 public:
  static constexpr int32_t kLoadNotice = 2538;
  static constexpr uint16_t kLoadParam = 3;
  static constexpr int32_t kLoadedNotice = 0x5D00;
  static constexpr char kSaveFailed[] = "Save image data or application data failed.";
  static constexpr char kLiveSaveFailed[] = "Save image or application data failed.";
  static constexpr char kLoadFailed[] = "The file could not be loaded.";
  static constexpr char kFormatError[] = "Cine file format error.";

  explicit HSysFileHandler(HObject* parent);
  ~HSysFileHandler() override;
  const char* GetClassName() const override { return "HSysFileHandler"; }

  // liveKind 0 none, 1 retrospective, 2 prospective live cine.
  bool SaveFile(int32_t liveKind, const char* path);
  // A file that does not load (unreadable, not whole, refused by the
  // imaging system) is reported in a box and leaves the screen as it was.
  bool LoadFile(const char* path);
  // As LoadFile, then mail 0x5D00 to the object whatever the outcome.
  bool LoadFileAndNotify(const char* path, int32_t objectId);
  // Patient, date and cover picture of the screen as it is now.
  bool BuildApplicationData(HOwnFileAppData& data, int32_t fileType);

  // The picture is described in picture, its pixels left in holder (see
  // HDibPixelHolder; capacity 0 lets the read size them).
  static bool ReadCoverPicture(const char* path, HDIB& picture, HDibPixelHolder& holder, int32_t capacity);
  // The screen area a picture of this size was saved from (left, top,
  // right, bottom); false, area unchanged, for a size no save area has.
  static bool SaveAreaOfSize(int32_t width, int32_t height, HRect& area);
  // The save area of the cover picture's size; a size without its layout
  // keys leaves area as it was.
  static bool ReadCoverPictureArea(const char* path, HRect& area);
  // On a file positioned at its start: checks the header and moves to the
  // data set start; the answer is whether its low four bytes were read.
  static bool SeekToDataSet(HFile& file);

  // The screen rectangle the cover picture takes (the whole screen unless
  // set) and who shows the failure boxes (the program's boxes unless set).
  void SetSaveArea(const HRect& area) { m_saveArea = area; }
  void SetReporter(HInfoHandlerStrategy* reporter) { m_reporter = reporter; }

 private:
  bool SaveFrames(const char* path, int32_t fileType, int32_t liveKind);
  void Fail(const char* text);
  void RestoreApplicationData(const char* path);
  // The body marks and comments of the groups behind the container.
  void RestoreAnnotations(const char* path, uint64_t appStart);

  HRect m_saveArea{0, 0, 1368, 768};
  HInfoHandlerStrategy* m_reporter = nullptr;
};
