/*
 * Builds and reads DICOMDIR files and stages new images for a file-set. The manager checks each
 * Part 10 file before it enters the directory held in memory, and writes that directory through a
 * temporary file. The file-set buffer sits on top: Open picks the root and may load an existing
 * directory, AddData writes numbered image files, and Commit adds them to the directory and writes
 * it. Files written by AddData are not in the directory until Commit. Rollback, which the
 * destructor also runs, deletes every staged file, committed or not, so results must be copied out
 * before the buffer goes away.
 */
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmMediaStorageManager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "zivudid/component/dicom/dicombase/src/DcmPAL/IDcmPAL.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmByteString.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmDict.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmFile.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmIOBuffer.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmTransferSyntax.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmAssert.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmStatus.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmFileService.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmToolkit.h"

namespace {
// The starting folder has depth 0, so folders down to depth 32 are listed and deeper ones are left
// out. The limit also ends a scan through folders that loop back on themselves.
constexpr int kMaxScanDepth = 32;

// A platform file object for the scope.
struct PalFile {
  // file stays null when there is no factory or it makes no object, so users of this type test it
  // first.
  PalFile() {
    if (IDcmPALFactory* f = DcmPALFactory()) file = f->CreateFile();
  }
  ~PalFile() {
    if (file && IDcmPALFactory::m_spPALFactory) IDcmPALFactory::m_spPALFactory->ReleaseFile(file);
  }
  IDcmFile* file = nullptr;
};
}  // namespace

DcmMediaStorageManager::DcmMediaStorageManager() {
  DcmDict::Instance().Load(true);
  m_dicomDir = new DcmDicomDir();
}

DcmMediaStorageManager::~DcmMediaStorageManager() { delete m_dicomDir; }

// Decides whether a file can be listed: it must read without error or warning, be an image or
// structured report, and carry a patient ID, study UID and series UID. The last three identify the
// records above the image in the directory tree.
const DcmStatus& DcmMediaStorageManager::CheckFile(const char* path) {
  if (!path) return DCM_ERR_ILLEGAL_PARAMETER;
  DcmFileBuffer stream(path, true);
  if (!stream.Open()) return DCM_ERR_FILE_OPEN;
  DcmFile file;
  file.TransferInit();
  const DcmStatus& rs = file.Read(stream);
  if (rs.IsError()) return rs;
  stream.Close();
  // Stricter than the test above: a status that is not an error but also not DCM_NORMAL is refused
  // too.
  if (rs != DCM_NORMAL || !file.HasValidMetaInfo() || !file.GetDataset()) return DCM_ERR_ILLEGAL_PARAMETER;
  std::string sopClass;
  if (!file.GetMetaInfo()->FindString(0x0002, 0x0002, sopClass)) return DCM_ERR_ILLEGAL_PARAMETER;
  while (!sopClass.empty() && sopClass.back() == ' ') sopClass.pop_back();
  if (!DcmIsImageSOPClass(sopClass) && !DcmIsSRSOPClass(sopClass)) return DCM_ERR_ILLEGAL_PARAMETER;
  std::string v;
  DcmDataset* ds = file.GetDataset();
  if (!ds->FindString(0x0010, 0x0020, v) || v.empty()) return DCM_ERR_ILLEGAL_PARAMETER;
  if (!ds->FindString(0x0020, 0x000D, v) || v.empty()) return DCM_ERR_ILLEGAL_PARAMETER;
  if (!ds->FindString(0x0020, 0x000E, v) || v.empty()) return DCM_ERR_ILLEGAL_PARAMETER;
  return DCM_NORMAL;
}

// path must begin with root, compared byte by byte and case included. The remainder without its
// leading backslash becomes the file ID, so root "D:\set" and path "D:\set\DCMIMG\0000_DCM" give
// "DCMIMG\0000_DCM".
const DcmStatus& DcmMediaStorageManager::AddFile(const char* root, const char* path) {
  if (!root || !path) return DCM_ERR_ILLEGAL_PARAMETER;
  size_t rootLength = std::strlen(root);
  if (std::strlen(path) < rootLength || std::strncmp(path, root, rootLength) != 0) return DCM_ERR_ILLEGAL_PARAMETER;
  const DcmStatus& cs = CheckFile(path);
  if (cs.IsError()) return cs;
  std::string rest = path + rootLength;
  if (!rest.empty() && rest[0] == '\\') rest.erase(0, 1);
  if (rest.size() > 127) return DCM_ERR_ILLEGAL_PARAMETER;
  return m_dicomDir->AddFile(path, rest.c_str());
}

const DcmStatus& DcmMediaStorageManager::ReadDicomDir(const char* path) { return m_dicomDir->Read(path); }

const DcmStatus& DcmMediaStorageManager::WriteDicomDir(const char* root) {
  if (!root) return DCM_ERR_ILLEGAL_PARAMETER;
  std::string path = std::string(root) + "\\DICOMDIR";
  // Written beside the old one and renamed over it only when complete.
  std::string temp = path + ".TMP";
  DcmFileBuffer stream(temp.c_str(), false);
  if (!stream.Open()) return DCM_ERR_FILE_OPEN;
  const DcmStatus* written = &m_dicomDir->Write(stream, EXS_LittleEndianExplicit, EET_UndefinedLength);
  // The last bytes reach the file only as it closes.
  if (!stream.Close() && *written == DCM_NORMAL) written = &DCM_ERR_WRITE_FAILED;
  const DcmStatus& s = *written;
  PalFile pal;
  // Only the temporary file is removed here, so a directory that could not be written leaves the
  // existing DICOMDIR as it was. Statuses other than DCM_NORMAL that are not errors are reported
  // as a failed write.
  if (s != DCM_NORMAL) {
    if (pal.file) pal.file->DeleteFile(temp.c_str());
    return s.IsError() ? s : DCM_ERR_WRITE_FAILED;
  }
  if (!pal.file) return DCM_ERR_WRITE_FAILED;
  if (pal.file->FileExists(path.c_str())) pal.file->DeleteFile(path.c_str());
  // The file layer renames through a copy when it must; the platform file
  // interface has no rename, so the finished file is copied into place.
  DcmFileBuffer in(temp.c_str(), true);
  DcmFileBuffer out(path.c_str(), false);
  bool ok = in.Open() && out.Open();
  std::vector<uint8_t> buffer(1 << 16);
  while (ok && !in.IsEnd()) {
    uint64_t n = in.Read(buffer.data(), buffer.size());
    // A read of zero bytes before the end counts as failure; without that test the loop would
    // never finish.
    if (n == 0 || out.Write(buffer.data(), n) != n) ok = false;
  }
  in.Close();
  // Close comes first in the expression so that it runs even after a failed copy, and its own
  // failure still clears ok.
  ok = out.Close() && ok;
  pal.file->DeleteFile(temp.c_str());
  if (!ok) {
    pal.file->DeleteFile(path.c_str());
    return DCM_ERR_WRITE_FAILED;
  }
  return DCM_NORMAL;
}

void DcmMediaStorageManager::ResetDirectory(const char* fileSetID) {
  m_dicomDir->Clear();
  m_dicomDir->SetFileSetID(fileSetID);
}

bool DcmMediaStorageManager::ContainsFile(const DcmItem* dataset) { return m_dicomDir->ContainsFile(dataset); }

DcmDirNode* DcmMediaStorageManager::GetRootNode() const { return m_dicomDir->GetRootNode(); }

// Walks the tree in pre-order, starting behind the root. Records without a Referenced File ID
// (0004,1500), such as those for patients and studies, add nothing.
std::list<std::string> DcmMediaStorageManager::GetReferencedFiles() {
  std::list<std::string> files;
  for (DcmDirNode* n = HMultiTree<DcmDirRecord*>::PreOrderNext(m_dicomDir->GetRootNode()); n;
       n = HMultiTree<DcmDirRecord*>::PreOrderNext(n)) {
    std::string id;
    if (n->record && n->record->FindString(0x0004, 0x1500, id) && !id.empty()) files.push_back(id);
  }
  return files;
}

// Appends full paths to files. The result of a nested scan is not looked at, so a subfolder that
// cannot be listed is skipped, while failure on the starting folder returns false.
bool DcmMediaStorageManager::ScanFolder(const std::string& folder, std::list<std::string>& files, int depth) {
  if (depth > kMaxScanDepth) return false;
  PalFile pal;
  if (!pal.file) return false;
  DcmFindData entry;
  void* search = pal.file->FindFirst((folder + "\\*").c_str(), &entry);
  if (!search) return false;
  // Collected apart and spliced in at the end, so files is untouched when this folder cannot be
  // opened.
  std::list<std::string> found;
  do {
    switch (entry.kind) {
      case DcmFindData::KIND_FOLDER: ScanFolder(folder + "\\" + entry.name, found, depth + 1); break;
      case DcmFindData::KIND_FILE: found.push_back(folder + "\\" + entry.name); break;
      case DcmFindData::KIND_DOT:
      case DcmFindData::KIND_DOTDOT: break;
      default: DCM_ASSERT(false); break;
    }
  } while (pal.file->FindNext(search, &entry));
  pal.file->FindClose(search);
  files.splice(files.end(), found);
  return true;
}

// Local time as year, month, day, hour, minute and second: 14 digits for a four-digit year, within
// the 16 characters DICOM allows for a File-set ID.
std::string DcmMediaStorageManager::MakeFileSetID() {
  DcmTimeRecord t;
  if (IDcmPALFactory* f = DcmPALFactory()) {
    if (IDcmPALToolkit* tk = f->CreateToolkit()) {
      tk->GetLocalTime(&t);
      f->ReleaseToolkit(tk);
    }
  }
  char id[32];
  std::snprintf(id, sizeof(id), "%04d%02d%02d%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  return id;
}

// The folder is scanned before the directory in memory is reset, so a failed scan keeps the old
// entries. After that it is all or nothing: one file that AddFile refuses with an error clears the
// entries and no DICOMDIR is written.
const DcmStatus& DcmMediaStorageManager::RebuildDicomDir(const char* folder) {
  if (!folder) return DCM_ERR_ILLEGAL_PARAMETER;
  std::list<std::string> files;
  if (!ScanFolder(folder, files)) return DCM_UNKNOWN;
  ResetDirectory(MakeFileSetID().c_str());
  std::string dicomDir = std::string(folder) + "\\DICOMDIR";
  for (const std::string& path : files) {
    // The folder's own DICOMDIR is what gets replaced and is not an image, so CheckFile would
    // refuse it and end the rebuild.
    if (path == dicomDir) continue;
    const DcmStatus& s = AddFile(folder, path.c_str());
    if (s.IsError()) {
      m_dicomDir->Clear();
      return s;
    }
  }
  return WriteDicomDir(folder);
}

// ---------------------------------------------------------------- file-set buffer

DcmFileSetBuffer::DcmFileSetBuffer() = default;

DcmFileSetBuffer::~DcmFileSetBuffer() { Rollback(); }

// Writes n in base 32, with the letter O left out of the symbols. Four digits reach 32^4 - 1 =
// 1048575 and carry the suffix: 35 is 1 * 32 + 3 and gives "0013_DCM". From 1048576 on the name
// has eight digits and no suffix, here "00010000", which keeps it within the eight characters of a
// DICOM file ID component.
std::string DcmFileSetBuffer::NameForNumber(int32_t n) {
  static const char kSymbols[] = "0123456789ABCDEFGHIJKLMNPQRSTUVW";
  uint32_t v = static_cast<uint32_t>(n);
  int digits = v < 0x100000u ? 4 : 8;
  std::string name(static_cast<size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i) {
    name[static_cast<size_t>(i)] = kSymbols[v % 32];
    v /= 32;
  }
  if (digits == 4) name += "_DCM";
  return name;
}

// One root at a time: a second call is refused until Rollback clears m_root. That also holds after
// a failed ReadDicomDir, because the root is already set by then.
const DcmStatus& DcmFileSetBuffer::Open(const char* root, const char* dicomDirPath) {
  if (!m_root.empty()) return DCM_ERR_ILLEGAL_CALL;
  if (!root || !*root) return DCM_ERR_ILLEGAL_PARAMETER;
  m_root = root;
  DcmToolkit::MakeDirectories(m_root.c_str());
  PalFile pal;
  if (pal.file && !pal.file->IsDirectory(m_root.c_str())) pal.file->MakeDirectory(m_root.c_str());
  m_manager.ResetDirectory(m_manager.MakeFileSetID().c_str());
  if (!dicomDirPath) return DCM_NORMAL;
  const DcmStatus& s = m_manager.ReadDicomDir(dicomDirPath);
  // Names already in the loaded directory are remembered so that new files do not take them.
  m_existing = m_manager.GetReferencedFiles();
  return s;
}

// Compares without the leading backslash, the form in which AddFile enters file IDs, and adds it
// afterwards so that m_root + name is a full path. The counter moves on with each try, so no
// number is handed out twice before a Rollback.
const DcmStatus& DcmFileSetBuffer::MakeUniqueFileName(std::string& name) {
  do {
    name = "DCMIMG\\" + NameForNumber(m_counter++);
  } while (std::find(m_existing.begin(), m_existing.end(), name) != m_existing.end());
  name = "\\" + name;
  return DCM_NORMAL;
}

const DcmStatus& DcmFileSetBuffer::WriteDataToFile(DcmShareData* source, int32_t index, const char* transferSyntaxUID,
                                                   const char* sopClassUID, const std::string& path) {
  // The data set from the source belongs to this call; a null one means there is nothing to write
  // and is not an error.
  std::unique_ptr<DcmDataset> ds(source->GetImageDataset(index));
  if (!ds) return DCM_NORMAL;
  int32_t frames = 0;
  // Without pixel data (7FE0,0010), as in a structured report, frames stays 0 and the loop below
  // writes nothing.
  if (ds->FindElement(0x7FE0, 0x0010)) DcmToolkit::GetNumberOfFrames(ds.get(), frames);
  DcmToolkit::MakeDirectories(path.c_str());
  DcmMWrite writer(path.c_str(), transferSyntaxUID, sopClassUID);
  const DcmStatus& ws = writer.Write(ds.get());
  ds.reset();
  if (ws.IsError()) return ws;
  IDcmPALFactory* f = DcmPALFactory();
  IDcmMemoryHandle* memory = f ? f->CreateMemoryHandle() : nullptr;
  const DcmStatus* result = &DCM_NORMAL;
  for (int32_t i = 0; i < frames; ++i) {
    uint8_t* frame = nullptr;
    uint32_t length = 0;
    TmpFileShareParam param;
    if (!source->GetImageFrame(index, i, frame, length, param) || !frame) {
      // A failed call may still have handed over a buffer, which has to go back through the same
      // memory handle.
      if (frame && memory) memory->Free(frame);
      result = &DCM_ERR_INVALID_VALUE;
      break;
    }
    const DcmStatus& fs = writer.WriteFrame(frame);
    if (memory) memory->Free(frame);
    if (fs.IsError()) {
      result = &fs;
      break;
    }
  }
  if (memory) f->ReleaseMemoryHandle(memory);
  if (result->IsError()) return *result;  // the writer deletes the unfinished file
  return writer.Close();
}

const DcmStatus& DcmFileSetBuffer::AddData(DcmShareData* source, int32_t index, const char* transferSyntaxUID,
                                           const char* sopClassUID, std::string& name) {
  if (m_root.empty() || !source) return DCM_ERR_ILLEGAL_CALL;
  std::string candidate;
  MakeUniqueFileName(candidate);
  std::unique_ptr<DcmDataset> ds(source->GetImageDataset(index));
  // An image without a data set, or one the directory already holds, also returns DCM_NORMAL but
  // leaves name alone. Callers can tell it was skipped only by clearing name beforehand. Its
  // number is used up, which leaves a gap in the file names.
  if (!ds) return DCM_NORMAL;
  if (m_manager.ContainsFile(ds.get())) return DCM_NORMAL;
  const DcmStatus& s = WriteDataToFile(source, index, transferSyntaxUID, sopClassUID, m_root + candidate);
  if (s == DCM_NORMAL) {
    m_staged.push_back(candidate);
    name = candidate;
  }
  return s;
}

// Adds the staged files first, since WriteDicomDir writes whatever the directory holds at that
// moment. An error stops at once and leaves the files staged for Rollback to delete.
const DcmStatus& DcmFileSetBuffer::Commit() {
  if (m_root.empty()) return DCM_ERR_ILLEGAL_CALL;
  for (const std::string& name : m_staged) {
    const DcmStatus& s = m_manager.AddFile(m_root.c_str(), (m_root + name).c_str());
    if (s.IsError()) return s;
  }
  const DcmStatus& ws = m_manager.WriteDicomDir(m_root.c_str());
  if (ws.IsError()) return ws;
  // Staged as well, so that GetFileList reports the DICOMDIR and Rollback deletes it.
  m_staged.push_back("\\DICOMDIR");
  return DCM_NORMAL;
}

void DcmFileSetBuffer::GetFileList(std::list<std::string>& files, bool fullPaths) const {
  files.clear();
  for (const std::string& name : m_staged) files.push_back(fullPaths ? m_root + name : name);
}

// Files go before "DCMIMG", and "DCMIMG" before the root, because a folder must be empty to be
// removed. Without an open root this does nothing, so a second call does no harm.
void DcmFileSetBuffer::Rollback() {
  if (m_root.empty()) return;
  PalFile pal;
  if (pal.file) {
    for (const std::string& name : m_staged) pal.file->DeleteFile((m_root + name).c_str());
    std::string images = m_root + "\\DCMIMG";
    if (pal.file->IsDirectory(images.c_str())) pal.file->RemoveDirectory(images.c_str());
    if (pal.file->IsDirectory(m_root.c_str())) pal.file->RemoveDirectory(m_root.c_str());
  }
  m_counter = 0;
  m_root.clear();
  m_staged.clear();
  m_existing.clear();
}
