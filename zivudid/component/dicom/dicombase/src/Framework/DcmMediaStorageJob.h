#pragma once
// Media storage jobs: the transaction's images become a DICOM file-set
// (DICOMDIR media) in a temporary folder of the job, with the portable
// data pages beside them when asked, and the whole folder is then handed
// to the platform's media visitor in one list, so that a disc writer gets
// one complete tree and a target never holds half a file-set's directory.
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmStatus.h"

class DcmJob;
class DcmShareData;

// The pages of a portable data medium that need no viewer: a JPEG of each
// image, the table of referenced objects, the patients and each patient's
// pictures, all under "IHE_PDI" of the folder it works in.
class DcmPDIDataCreator {
 public:
  DcmPDIDataCreator() = default;
  virtual ~DcmPDIDataCreator();
  DcmPDIDataCreator(const DcmPDIDataCreator&) = delete;
  DcmPDIDataCreator& operator=(const DcmPDIDataCreator&) = delete;

  // path: the folder the pages go under, without a closing backslash.
  void SetTargetPath(const std::string& path);
  // The character set the pages declare, from the data set's (0008,0005).
  void SetCharacterSet(const std::string& dicomCharacterSet);
  // A JPEG of the image's first frame as IHE_PDI\JPG\name; an image
  // without pixels gets none and no error.
  const DcmStatus& CreateJPG(DcmShareData* images, int32_t index, const std::string& name);
  bool ReadDicomDir(const char* path);
  bool CreatePDIFiles();
  // Deletes what it wrote, and its folders when they are left empty.
  void Clear();

  // A text as page text: every markup character escaped.
  static std::string EscapeText(const std::string& text);

 private:
  struct Patient {
    std::string id, name;
    std::vector<std::string> images;
  };
  bool WritePage(const std::string& path, const std::string& body);

  std::string m_target;
  std::string m_charset = "ISO-8859-1";
  std::list<std::string> m_created;
  std::vector<std::string> m_classes, m_instances;
  std::vector<Patient> m_patients;
};

namespace DcmMediaStorage {
// The file-set of the job's images at its target: created (operation 2)
// or added to the one there (3); built in tempFolder, which is removed.
const DcmStatus& Run(DcmJob& job, const std::string& tempFolder);
// A target or extra folder path a job may take.
bool IsAcceptedPath(const std::string& path);
}  // namespace DcmMediaStorage
