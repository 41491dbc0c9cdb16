#include "zivudid/component/dicom/dicombase/src/Framework/DcmMediaStorageJob.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "zivudid/component/dicom/dicombase/src/DcmPAL/IDcmPAL.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmItem.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmParam.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmMediaStorageManager.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFramework.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFrameworkLog.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmToolkit.h"

// Named, not anonymous: the library is built in unity sources, where
// another file's helpers of the same names would meet these.
namespace media_job {

constexpr const char* kExplicitLittleEndian = "1.2.840.10008.1.2.1";
constexpr size_t kMaxPathLength = 235;
constexpr size_t kMaxCopyPathLength = 255;

struct MediaFile {
  MediaFile() {
    if (IDcmPALFactory* f = DcmPALFactory()) file = f->CreateFile();
  }
  ~MediaFile() {
    if (file && DcmPALFactory()) DcmPALFactory()->ReleaseFile(file);
  }
  MediaFile(const MediaFile&) = delete;
  MediaFile& operator=(const MediaFile&) = delete;
  IDcmFile* file = nullptr;
};

std::string LastComponent(const std::string& id) {
  const size_t at = id.find_last_of('\\');
  return at == std::string::npos ? id : id.substr(at + 1);
}

// The page head: HTML 4.01 transitional in the charset the texts are in.
std::string PageHead(const std::string& charset) {
  return "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" "
         "\"http://www.w3.org/TR/1999/REC-html401-19991224/loose.dtd\">\n"
         "<html>\n<head><title>Importable Data</title>\n"
         "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=" +
         charset + "\">\n</head>\n<body text=\"#000000\" bgcolor=\"#ffffff\">\n";
}

// The copy list the visitor takes; its texts are owned here.
class CopyList {
 public:
  CopyList() = default;
  ~CopyList() {
    while (m_head) {
      DcmMediaFileEntry* next = m_head->next;
      delete[] m_head->source;
      delete[] m_head->target;
      delete m_head;
      m_head = next;
    }
  }
  CopyList(const CopyList&) = delete;
  CopyList& operator=(const CopyList&) = delete;
  bool Add(const std::string& source, const std::string& target) {
    if (source.size() > kMaxCopyPathLength || target.size() > kMaxCopyPathLength) return false;
    auto* e = new DcmMediaFileEntry;
    e->source = Copy(source);
    e->target = Copy(target);
    (m_tail ? m_tail->next : m_head) = e;
    m_tail = e;
    return true;
  }
  // Every file below source, at the same place below target; links and
  // other kinds of entry are not followed.
  bool AddFolder(IDcmFile* file, const std::string& source, const std::string& target, int depth = 0) {
    if (depth > 16) return false;
    DcmFindData entry;
    void* search = file->FindFirst((source + "\\*.*").c_str(), &entry);
    if (!search) return false;
    bool ok = true;
    do {
      const std::string name = entry.name;
      if (entry.kind == DcmFindData::KIND_FOLDER)
        ok = AddFolder(file, source + "\\" + name, target + "\\" + name, depth + 1);
      else if (entry.kind == DcmFindData::KIND_FILE)
        ok = Add(source + "\\" + name, target + "\\" + name);
    } while (ok && file->FindNext(search, &entry));
    file->FindClose(search);
    return ok;
  }
  DcmMediaFileEntry* Head() const { return m_head; }

 private:
  static char* Copy(const std::string& text) {
    char* out = new char[text.size() + 1];
    std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
  }
  DcmMediaFileEntry* m_head = nullptr;
  DcmMediaFileEntry* m_tail = nullptr;
};

// The copy's share of the job's progress; a cancel stops the copy.
class BackupProgress : public IMediaVisitorProgressNotify {
 public:
  BackupProgress(DcmJob& job, double base) : m_job(job), m_progress(base) {}
  bool Notify(double percent) override {
    m_progress += 70.0 * percent / 100.0;
    m_job.SetProgress(m_progress);
    return !m_job.IsCancelRequested();
  }
  double Progress() const { return m_progress; }

 private:
  DcmJob& m_job;
  double m_progress;
};

// The SOP class an image is filed under.
std::string SopClassOf(const DcmDataset& ds) {
  std::string uid;
  if (ds.FindString(0x0008, 0x0016, uid) && !uid.empty()) return uid;
  int32_t frames = 0;
  if (!DcmToolkit::GetNumberOfFrames(&ds, frames)) return "1.2.840.10008.5.1.4.1.1.88.33";
  return frames > 1 ? "1.2.840.10008.5.1.4.1.1.3.1" : "1.2.840.10008.5.1.4.1.1.6.1";
}

}  // namespace media_job

// ---------------------------------------------------------------- pages

DcmPDIDataCreator::~DcmPDIDataCreator() { Clear(); }

void DcmPDIDataCreator::SetTargetPath(const std::string& path) {
  m_target = path;
  while (!m_target.empty() && m_target.back() == '\\') m_target.pop_back();
}

void DcmPDIDataCreator::SetCharacterSet(const std::string& dicomCharacterSet) {
  // The texts are the data set's own bytes; the page names their set.
  if (dicomCharacterSet.find("GB18030") != std::string::npos || dicomCharacterSet.find("GBK") != std::string::npos)
    m_charset = "GB18030";
  else if (dicomCharacterSet.find("ISO_IR 192") != std::string::npos)
    m_charset = "UTF-8";
  else
    m_charset = "ISO-8859-1";
}

std::string DcmPDIDataCreator::EscapeText(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c; break;
    }
  }
  return out;
}

const DcmStatus& DcmPDIDataCreator::CreateJPG(DcmShareData* images, int32_t index, const std::string& name) {
  std::unique_ptr<DcmDataset> ds(images ? images->GetImageDataset(index) : nullptr);
  int32_t frames = 0;
  if (!ds || !DcmToolkit::GetNumberOfFrames(ds.get(), frames)) return DCM_NORMAL;
  uint16_t rows = 0, columns = 0, bits = 0, samples = 1;
  ds->FindUint16(0x0028, 0x0010, rows);
  ds->FindUint16(0x0028, 0x0011, columns);
  ds->FindUint16(0x0028, 0x0100, bits);
  ds->FindUint16(0x0028, 0x0002, samples);
  const int32_t pixelBits = static_cast<int32_t>(bits) * samples;
  // Only 8-bit grey and 24-bit colour have a picture form here; the others
  // are filed without one rather than failing the medium.
  if (rows == 0 || columns == 0 || (pixelBits != 8 && pixelBits != 24)) return DCM_NORMAL;
  uint8_t* frame = nullptr;
  uint32_t length = 0;
  TmpFileShareParam param;
  IDcmPALFactory* f = DcmPALFactory();
  const bool got = images->GetImageFrame(index, 0, frame, length, param) && frame;
  const uint64_t needed = static_cast<uint64_t>(rows) * columns * static_cast<uint64_t>(pixelBits / 8);
  bool written = false;
  if (got && length >= needed && f) {
    const std::string path = m_target + "\\IHE_PDI\\JPG\\" + name;
    DcmToolkit::MakeDirectories(path.c_str());
    if (IDcmPALToolkit* tk = f->CreateToolkit()) {
      written = tk->SaveJpeg(columns, rows, pixelBits, frame, path.c_str());
      f->ReleaseToolkit(tk);
    }
    if (written) m_created.push_back(path);
  }
  if (frame && f) {
    if (IDcmMemoryHandle* memory = f->CreateMemoryHandle()) {
      memory->Free(frame);
      f->ReleaseMemoryHandle(memory);
    }
  }
  return written ? DCM_NORMAL : DCM_ERR_INVALID_VALUE;
}

bool DcmPDIDataCreator::ReadDicomDir(const char* path) {
  m_classes.clear();
  m_instances.clear();
  m_patients.clear();
  DcmMediaStorageManager manager;
  if (!manager.ReadDicomDir(path).IsGood()) return false;
  DcmDirNode* root = manager.GetRootNode();
  for (DcmDirNode* p = root ? root->FirstChild() : nullptr; p; p = p->IsLastChild() ? nullptr : p->nextSibling) {
    if (!p->record || p->record->GetRecordType() != ERT_Patient) continue;
    Patient patient;
    p->record->FindString(0x0010, 0x0020, patient.id);
    p->record->FindString(0x0010, 0x0010, patient.name);
    // The records below this patient, in directory order.
    for (DcmDirNode* n = HMultiTree<DcmDirRecord*>::PreOrderNext(p); n; n = HMultiTree<DcmDirRecord*>::PreOrderNext(n)) {
      bool below = false;
      for (DcmDirNode* up = n->parent; up; up = up->parent) below = below || up == p;
      if (!below) break;
      if (!n->record) continue;
      std::string sopClass, sopInstance, file;
      const bool hasClass = n->record->FindString(0x0004, 0x1510, sopClass);
      const bool hasInstance = n->record->FindString(0x0004, 0x1511, sopInstance);
      // A record names both or is not listed, so that the two columns pair.
      if (hasClass && hasInstance) {
        m_classes.push_back(sopClass);
        m_instances.push_back(sopInstance);
      }
      if (n->record->GetRecordType() == ERT_Image && n->record->FindString(0x0004, 0x1500, file) && !file.empty())
        patient.images.push_back(media_job::LastComponent(file) + ".jpg");
    }
    m_patients.push_back(std::move(patient));
  }
  return true;
}

bool DcmPDIDataCreator::WritePage(const std::string& path, const std::string& body) {
  media_job::MediaFile pal;
  if (!pal.file) return false;
  void* handle = pal.file->Open(path.c_str(), "wb");
  if (!handle) return false;
  m_created.push_back(path);
  const std::string page = media_job::PageHead(m_charset) + body + "</body>\n</html>\n";
  int32_t count = 0;
  const bool wrote = pal.file->Write(handle, page.data(), static_cast<int32_t>(page.size()), &count) &&
                     count == static_cast<int32_t>(page.size());
  return pal.file->Close(handle) && wrote;
}

bool DcmPDIDataCreator::CreatePDIFiles() {
  media_job::MediaFile pal;
  if (!pal.file || m_target.empty()) return false;
  const std::string pdi = m_target + "\\IHE_PDI", jpg = pdi + "\\JPG";
  for (const std::string& folder : {pdi, jpg})
    if (!pal.file->IsDirectory(folder.c_str()) && !pal.file->MakeDirectory(folder.c_str())) return false;
  // Each table says what it lists (its summary), so that a reader without
  // sight is told too and checkers find the pages sound.
  std::string body = "<div align=\"center\">\n"
                     "<table border=\"1\" width=\"700\" summary=\"Importable data\">\n<tbody>\n"
                     "<tr><th></th><th>SOP Class UID</th><th>SOP Instance UID</th></tr>\n";
  for (size_t k = 0; k < m_classes.size(); ++k)
    body += "<tr><td>" + std::to_string(k) + "</td><td>" + EscapeText(m_classes[k]) + "</td><td>" +
            EscapeText(m_instances[k]) + "</td></tr>\n";
  body += "</tbody>\n</table>\n</div>\n";
  if (!WritePage(pdi + "\\ImptData.htm", body)) return false;
  body = "<div align=\"center\">\n<table border=\"1\" width=\"700\" summary=\"Patients\">\n<tbody>\n"
         "<tr><th></th><th>Patient ID</th><th>Patient Name</th><th>IMAGES</th></tr>\n";
  for (size_t n = 0; n < m_patients.size(); ++n)
    body += "<tr><td>" + std::to_string(n) + "</td><td>" + EscapeText(m_patients[n].id) + "</td><td>" +
            EscapeText(m_patients[n].name) + "</td><td><a href=\"JPG/" + std::to_string(n) +
            ".htm\">IMAGES</a></td></tr>\n";
  body += "</tbody>\n</table>\n</div>\n";
  if (!WritePage(pdi + "\\Patients.htm", body)) return false;
  for (size_t n = 0; n < m_patients.size(); ++n) {
    body = "<table border=\"0\" width=\"700\" align=\"center\" summary=\"Images\">\n";
    for (const std::string& image : m_patients[n].images)
      body += "<tr><td><img src=\"" + EscapeText(image) + "\" alt=\"" + EscapeText(image) + "\"></td></tr>\n";
    if (m_patients[n].images.empty()) body += "<tr><td></td></tr>\n";
    body += "</table>\n";
    if (!WritePage(jpg + "\\" + std::to_string(n) + ".htm", body)) return false;
  }
  return true;
}

void DcmPDIDataCreator::Clear() {
  media_job::MediaFile pal;
  if (!pal.file || m_target.empty()) return;
  for (const std::string& path : m_created)
    if (pal.file->FileExists(path.c_str())) pal.file->DeleteFile(path.c_str());
  m_created.clear();
  for (const std::string& folder : {m_target + "\\IHE_PDI\\JPG", m_target + "\\IHE_PDI", m_target})
    if (pal.file->IsDirectory(folder.c_str())) pal.file->RemoveDirectory(folder.c_str());
}

// ---------------------------------------------------------------- the job

bool DcmMediaStorage::IsAcceptedPath(const std::string& path) {
  return !path.empty() && path.back() != '\\' && path.size() <= media_job::kMaxPathLength;
}

const DcmStatus& DcmMediaStorage::Run(DcmJob& job, const std::string& tempFolder) {
  auto* cfg = dynamic_cast<DcmMediaStorageConfigParam*>(&job.Config());
  DcmShareData* images = job.GetTransaction() ? job.GetTransaction()->GetShareData() : nullptr;
  if (!cfg) return DCM_ERR_ILLEGAL_PARAMETER;
  const bool asUpdate = cfg->m_operationKind == DcmFrmDataStruct::DcmMediaStorageParam::MEDIA_UPDATE;
  if (!asUpdate && cfg->m_operationKind != DcmFrmDataStruct::DcmMediaStorageParam::MEDIA_CREATE)
    return DCM_ERR_ILLEGAL_PARAMETER;
  job.SetProgress(0);
  const std::string& target = cfg->m_targetPath;
  if (!IsAcceptedPath(target)) return DCM_ERR_MEDIA_COPY;
  IDcmPALFactory* f = DcmPALFactory();
  if (!f) return DCM_ERR_MEDIA_VISITOR;
  std::unique_ptr<IDcmMediaVisitor, void (*)(IDcmMediaVisitor*)> visitor(
      f->CreateMediaVisitor(target.c_str()), [](IDcmMediaVisitor* v) {
        if (v && DcmPALFactory()) DcmPALFactory()->ReleaseMediaVisitor(v);
      });
  if (!visitor || !visitor->IsReady()) return DCM_ERR_MEDIA_VISITOR;
  media_job::MediaFile pal;
  if (!pal.file) return DCM_ERR_MEDIA_VISITOR;

  // Preparation: the buffer in the job's own folder, from the directory
  // already on the target when adding to it.
  const std::string existing = target + "\\DICOMDIR";
  const bool found = pal.file->FileExists(existing.c_str());
  if (asUpdate && !found) return DCM_ERR_DICOMDIR_MISSING_ELEMENT;
  // A set that came to the target after the job was asked for (an earlier
  // export of the same backup) is added to, never written over.
  const bool update = asUpdate || found;
  bool pdi = cfg->m_pdiOption != 0;
  if (update && !pdi) {
    // A medium that already carries the pages keeps them up to date.
    pdi = pal.file->FileExists((target + "\\index.htm").c_str()) &&
          pal.file->IsDirectory((target + "\\IHE_PDI").c_str()) && !cfg->m_indexPageSource.empty();
  }
  if (pdi && !cfg->m_extraFolder.empty() && !IsAcceptedPath(cfg->m_extraFolder)) return DCM_ERR_MEDIA_COPY;
  DcmFileSetBuffer buffer;
  const DcmStatus* s = &buffer.Open(tempFolder.c_str(), update ? existing.c_str() : nullptr);
  if (s->IsError()) return *s;
  DcmPDIDataCreator pages;
  if (pdi) pages.SetTargetPath(tempFolder);
  double progress = 5;
  job.SetProgress(progress);

  // The images, each a file of the set.
  const int32_t count = images ? images->GetImageNum() : 0;
  if (count <= 0) {
    DcmFrameworkLog::Instance().WriteLine(DcmFrameworkLog::LEVEL_TRACE, "Media storage: no image to store\n");
    return DCM_ERR_INVALID_VALUE;
  }
  for (int32_t i = 0; i < count; ++i) {
    if (job.IsCancelRequested()) return DCM_ERR_USER_REJECTION;
    std::unique_ptr<DcmDataset> ds(images->GetImageDataset(i));
    if (!ds) return DCM_ERR_INVALID_VALUE;
    if (i == 0) {
      std::string charset;
      ds->FindString(0x0008, 0x0005, charset);
      pages.SetCharacterSet(charset);
    }
    const std::string sopClass = media_job::SopClassOf(*ds);
    ds.reset();
    std::string name;
    s = &buffer.AddData(images, i, media_job::kExplicitLittleEndian, sopClass.c_str(), name);
    if (s->IsError()) return *s;
    if (pdi && !name.empty()) {
      s = &pages.CreateJPG(images, i, media_job::LastComponent(name) + ".jpg");
      if (s->IsError()) return *s;
    }
    progress += 15.0 / count;
    job.SetProgress(progress);
  }
  s = &buffer.Commit();
  if (s->IsError()) return *s;
  std::string root;
  buffer.GetRoot(root);
  // The pages are extras: a medium without them still holds its images.
  if (pdi && !(pages.ReadDicomDir((root + "\\DICOMDIR").c_str()) && pages.CreatePDIFiles()))
    DcmFrameworkLog::Instance().WriteLine(DcmFrameworkLog::LEVEL_TRACE, "Media storage: no portable data pages\n");
  if (job.IsCancelRequested()) return DCM_ERR_USER_REJECTION;

  // One list for the target: the set, then the extras.
  media_job::CopyList copies;
  std::list<std::string> names;
  buffer.GetFileList(names, false);
  bool listed = true;
  for (const std::string& name : names) listed = listed && copies.Add(root + name, target + name);
  if (pdi && !names.empty()) {
    if (!cfg->m_indexPageSource.empty()) listed = listed && copies.Add(cfg->m_indexPageSource, target + "\\INDEX.HTM");
    if (!cfg->m_readmeSource.empty()) listed = listed && copies.Add(cfg->m_readmeSource, target + "\\README.TXT");
    if (!cfg->m_extraFolder.empty()) listed = listed && copies.AddFolder(pal.file, cfg->m_extraFolder, target);
    listed = listed && copies.AddFolder(pal.file, root + "\\IHE_PDI", target + "\\IHE_PDI");
  }
  if (!listed) return DCM_ERR_MEDIA_COPY;
  media_job::BackupProgress copyProgress(job, progress);
  if (!visitor->Backup(copies.Head(), &copyProgress)) {
    if (job.IsCancelRequested()) return DCM_ERR_USER_REJECTION;
    char text[256] = {};
    int32_t code = 0;
    visitor->GetLastError(text, sizeof(text), &code);
    // The job's failure carries the medium's own text for the user.
    DCM_ERR_MEDIA_ACCESS.SetText(text, code);
    DcmFrameworkLog::Instance().WriteLine(DcmFrameworkLog::LEVEL_ERROR, "Media storage: backup error %d %s\n", code,
                                          text);
    return DCM_ERR_MEDIA_ACCESS;
  }
  // The temporary set goes with the buffer and the creator.
  job.SetProgress(copyProgress.Progress() + 10);
  return DCM_NORMAL;
}
