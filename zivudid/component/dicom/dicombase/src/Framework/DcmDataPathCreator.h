#pragma once
// Paths of the framework's temporary pixel files: one folder per node
// identifier below the temporary folder, the file "Temp.dcm" in the last.
#include <vector>

#include "zivudid/component/dicom/dicombase/src/Framework/DcmFramework.h"

class DcmDataPathCreator {
 public:
  DcmDataPathCreator() { m_path[0] = 0; }
  // Builds the path below the temporary folder and makes its folders; the
  // text lives as long as the creator. Null when it does not fit in 255
  // characters, an identifier is empty or a folder cannot be made.
  const char* CreatePath(const std::vector<DcmFrmDataStruct::DcmID>& ids);
  // Makes every folder the path names below its first component; the part
  // after the last backslash is a file name.
  static bool CreateDirectories(const char* path);
  // Deletes the file or folder, then each parent folder up to (not
  // including) the temporary folder; false where a removal fails (a parent
  // that still holds other entries).
  static bool DeletePath(const char* path);

 private:
  char m_path[256];
};
