#pragma once
// One DICOM file read into the framework's own data set (its pixel values
// left in the file, read frame by frame when asked), or one image the
// application built as a tree written as a DICOM file. Used outside any
// transaction, on the caller's thread; progress comes in percent steps.
#include <cstdint>
#include <memory>
#include <string>

#include "zivudid/component/dicom/dicombase/src/Framework/DcmFramework.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFrmData.h"

class DcmAppDataManager;
class IDcmCriticalSection;

class IDcmFileParse {
 public:
  // Told each step of a load or a save; one that succeeds adds up to 100.
  class ProgressNotify {
   public:
    virtual ~ProgressNotify() = default;
    virtual void Progress(int32_t addedPercent) = 0;
  };
  virtual ~IDcmFileParse() = default;
  // Null keeps the current one; the parser does not own it.
  virtual void SetProgressNotify(ProgressNotify* notify) = 0;
  // Writes the tree whose root has the id (taken out of the application
  // data) as one DICOM file; a failed save leaves no file behind.
  virtual bool Save(const DcmFrmDataStruct::DcmID& dataId) = 0;
  // The file's data set, owned by the parser and kept for a second call;
  // null on failure.
  virtual bool Load(DcmFrmDataStruct::Dataset*& out, uint32_t offset) = 0;
  // "DICOM ERR" with 16 (no file), 2 (pixel attributes missing) or 36 (no
  // image), or the library's status text and code.
  virtual void GetLastError(std::string& text, int32_t& code) = 0;
};

class DcmFileParse : public IDcmFileParse {
 public:
  enum ParseType : int32_t { SAVE_FILE = 0, LOAD_FILE = 1 };
  DcmFileParse(DcmAppDataManager* data, const char* path, int32_t type);
  ~DcmFileParse() override;
  DcmFileParse(const DcmFileParse&) = delete;
  DcmFileParse& operator=(const DcmFileParse&) = delete;
  void SetProgressNotify(ProgressNotify* notify) override;
  bool Save(const DcmFrmDataStruct::DcmID& dataId) override;
  bool Load(DcmFrmDataStruct::Dataset*& out, uint32_t offset) override;
  void GetLastError(std::string& text, int32_t& code) override;
  // Writes one image of the share data as an ultrasound image file at the
  // path: more than one frame as a multi-frame image in JPEG baseline, else
  // as a single image in explicit little endian. A failed save leaves no
  // file behind; the share data stays the caller's.
  virtual bool SaveImage(DcmShareData* images, int32_t index);

 private:
  class NullObj : public ProgressNotify {
   public:
    void Progress(int32_t) override {}
  };
  void Fail(const std::string& text, int32_t code);
  void DeleteOutputFile();

  DcmAppDataManager* m_data;  // not owned
  std::string m_path;
  int32_t m_FileParseType;
  NullObj m_null;
  ProgressNotify* m_notify = &m_null;
  std::unique_ptr<DatasetImpl> m_loaded;
  IDcmCriticalSection* m_lock;
  std::string m_errorText;
  int32_t m_errorCode = 0;
};
