/*
 * Turns a list of node ids into the path of a temporary pixel file and makes its folders, and
 * removes such a path again. CreatePath writes into the object's own buffer, so the next call on
 * the same creator overwrites the earlier text. DeletePath works from the file upward and needs no
 * object.
 */
#include "zivudid/component/dicom/dicombase/src/Framework/DcmDataPathCreator.h"

#include <cstring>
#include <string>

#include "zivudid/component/dicom/dicombase/src/DcmPAL/IDcmPAL.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmAssert.h"

const char* DcmDataPathCreator::CreatePath(const std::vector<DcmFrmDataStruct::DcmID>& ids) {
  m_path[0] = 0;
  std::string path = DcmFrameworkManager::GetInstance()->GetTempPath();
  for (const DcmFrmDataStruct::DcmID& id : ids) {
    if (id.IsEmpty()) {
      DCM_ASSERT(!id.IsEmpty());
      return nullptr;
    }
    // With the temporary folder C:\T and the ids 1.2 and 1.3, the result is C:\T\1.2\1.3\Temp.dcm.
    path += '\\';
    path += id.c_str();
  }
  path += "\\Temp.dcm";
  // Nothing is made for a path that does not fit.
  if (path.size() >= sizeof(m_path) - 1) return nullptr;
  // The extra byte copies the terminating zero; at most 254 characters get this far.
  std::memcpy(m_path, path.c_str(), path.size() + 1);
  return CreateDirectories(m_path) ? m_path : nullptr;
}

bool DcmDataPathCreator::CreateDirectories(const char* path) {
  DCM_ASSERT(path);
  if (!path || !std::strchr(path, '\\')) return false;
  return DcmToolkit::MakeDirectories(path);
}

bool DcmDataPathCreator::DeletePath(const char* path) {
  if (!path || !*path || path[std::strlen(path) - 1] == '\\') {
    DCM_ASSERT(false);
    return false;
  }
  const std::string root = DcmFrameworkManager::GetInstance()->GetTempPath();
  // The root must have no trailing backslash, because the test below expects one right after it.
  // With the root C:\T, C:\T\1\Temp.dcm passes and C:\T2\Temp.dcm does not.
  if (root.empty() || root.back() == '\\') {
    DCM_ASSERT(false);
    return false;
  }
  IDcmPALFactory* f = DcmPALFactory();
  IDcmFile* file = f ? f->CreateFile() : nullptr;
  if (!file) return false;
  std::string p = path;
  bool ok = true;
  // Only what lies below the temporary folder is ever removed.
  const bool below = p.size() > root.size() && p.compare(0, root.size(), root) == 0 && p[root.size()] == '\\';
  while (ok && below && p != root) {
    const size_t slash = p.rfind('\\');
    if (file->IsDirectory(p.c_str())) ok = file->RemoveDirectory(p.c_str());
    else if (file->FileExists(p.c_str())) ok = file->DeleteFile(p.c_str());
    else ok = false;
    if (slash == std::string::npos) break;
    // Cuts off the last component, so the next round meets the parent folder, by then without the
    // entry just removed. The loop ends when only the root is left.
    p.resize(slash);
  }
  f->ReleaseFile(file);
  return ok && below;
}
