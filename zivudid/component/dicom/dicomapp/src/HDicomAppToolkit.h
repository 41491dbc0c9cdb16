#pragma once
// The one way the DICOM senders and send tasks reach what they need from the
// rest of the program: the configured servers of the DICOM presets and the
// commit of a prepared transaction through the DICOM manager. It keeps no
// state; every answer is read from, or forwarded to, its owner.
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/component/dicom/dicomapp/src/sender/HDicomExamObjects.h"
#include "zivudid/component/imaging/image/HUsRegion.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFramework.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFrmConfig.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/simulator/HRegion.h"

struct HOwnFileCover;
struct HDcmSRExamData;
struct HSendToJobData;
// One calibration region of an image, as the image file records it.
using UltrasoundRegion = HUsRegion;

class HDicomAppToolkitInterface {
 public:
  virtual ~HDicomAppToolkitInterface() = default;
  // True when a server of the type is on the default list.
  virtual bool HasDefaultServer(int32_t serviceType) = 0;
  virtual void GetLocalConfig(DcmFrmDataStruct::DcmLocalConfig& localConfig) = 0;
  // Appends copies, in the store's order.
  virtual void GetDefaultRemoteConfigs(int32_t serviceType,
                                       std::vector<DcmFrmDataStruct::DcmRemoteConfig>& configs) = 0;
  // Appends each server of the type once per given name it carries.
  virtual void GetRemoteConfigsByName(const std::vector<std::string>& names, int32_t serviceType,
                                      std::vector<DcmFrmDataStruct::DcmRemoteConfig>& configs) = 0;
  // Hands the transaction and its images to the DICOM manager, which
  // commits them on the application thread (the images are its from then
  // on, also when the commit is refused). Must be called on the
  // application thread.
  virtual bool CommitTransaction(const DcmFrmDataStruct::DcmID& transactionId, DcmShareData* images) = 0;
  // The ultrasound regions an image file of the program recorded, at most
  // capacity; how many were read (0 for none or an unreadable file).
  virtual int32_t ReadUltrasoundRegions(const std::string& path, UltrasoundRegion* regions, int32_t maxRegions) = 0;
  // The ultrasound regions of the image on screen, as an image file saved
  // now would record them: at most kScreenRegions and at most capacity;
  // how many (0 when the screen gives none). Room for the largest screen
  // (four pictures with their strips, three anatomical lines, the spectra),
  // so that a sent screen never loses a region the file would keep.
  static constexpr int32_t kScreenRegions = kMaxUsRegions;
  virtual int32_t ReadScreenUltrasoundRegions(UltrasoundRegion* regions, int32_t maxRegions) = 0;
  // Writes the exam's structured-report content under the transaction
  // node with the template; false when nothing worth writing was made.
  virtual bool CreateStructuredReport(const HDcmSRExamData& exam, const std::string& templateId,
                                      const DcmFrmDataStruct::DcmID& node) = 0;
  // The picture of one of the program's image files (a cine's cover).
  virtual bool DecodeImage(const std::string& path, HOwnFileCover& picture) = 0;
  // The screen area an image file was saved from, known by the picture's
  // size; false when it cannot be decoded. An image of another size leaves
  // the rectangle as it was.
  virtual bool GetSaveArea(const std::string& path, HRect& rect) = 0;
  // The one text of a series the DICOM side sets, its MPPS instance UID:
  // the current exam's series of that index takes it, and its archive row
  // with it; true when an archive took it.
  virtual bool SetMppsSopInstanceUid(int32_t seriesIndex, const char* uid) = 0;
  // What every sender writes about the device and where it stands.
  virtual void GetDeviceInfo(HDicomDeviceInfo& record) = 0;
  // "OB", "GYN", ... for the exam types that have a text.
  virtual bool ExamTypeToText(int32_t examType, std::string& text) = 0;
  // Appends every configured server name of the type; the count afterwards.
  virtual int32_t ListServerNames(int32_t serviceType, std::vector<std::string>& names) = 0;
  // Whether an export may be written onto the drive: any drive but a disc
  // drive may at once; on a disc drive the disc must be in, writable and of
  // the configured disc format, else an error box says why and it is false.
  virtual bool CheckDisc(char driveLetter) = 0;
  // The logged-in user's name; null when nobody is logged in.
  virtual const char* GetSessionText() = 0;

  // The patient side's names for the operations above.
  bool HasDefaultServers(int32_t serviceType) { return HasDefaultServer(serviceType); }
  void GetServersByName(const std::vector<std::string>& names, int32_t serviceType,
                        std::vector<DcmFrmDataStruct::DcmRemoteConfig>& configs) {
    GetRemoteConfigsByName(names, serviceType, configs);
  }
  // Room for kScreenRegions records.
  int32_t GetScreenUltrasoundRegions(UltrasoundRegion* regions) {
    return ReadScreenUltrasoundRegions(regions, kScreenRegions);
  }
  // The series text the DICOM side keeps is its MPPS instance UID.
  bool SetSeriesText(int32_t seriesIndex, const char* text) { return SetMppsSopInstanceUid(seriesIndex, text); }
  // A send-to job's equipment part, from the patient application's
  // settings and the current exam mode's category.
  void FillJobData(HSendToJobData& job);
};

// The save area of a picture of that size saved from the screen (table of
// the known sizes); false for any other size.
bool SaveAreaOfPicture(int32_t width, int32_t height, HRect& rect);

class HDicomAppToolkit : public HDicomAppToolkitInterface {
 public:
  static HDicomAppToolkit& GetInstance();
  bool HasDefaultServer(int32_t serviceType) override;
  void GetLocalConfig(DcmFrmDataStruct::DcmLocalConfig& localConfig) override;
  void GetDefaultRemoteConfigs(int32_t serviceType, std::vector<DcmFrmDataStruct::DcmRemoteConfig>& configs) override;
  void GetRemoteConfigsByName(const std::vector<std::string>& names, int32_t serviceType,
                              std::vector<DcmFrmDataStruct::DcmRemoteConfig>& configs) override;
  bool CommitTransaction(const DcmFrmDataStruct::DcmID& transactionId, DcmShareData* images) override;
  int32_t ReadUltrasoundRegions(const std::string& path, UltrasoundRegion* regions, int32_t maxRegions) override;
  int32_t ReadScreenUltrasoundRegions(UltrasoundRegion* regions, int32_t maxRegions) override;
  bool CreateStructuredReport(const HDcmSRExamData& exam, const std::string& templateId,
                              const DcmFrmDataStruct::DcmID& node) override;
  bool DecodeImage(const std::string& path, HOwnFileCover& picture) override;
  bool GetSaveArea(const std::string& path, HRect& rect) override;
  bool SetMppsSopInstanceUid(int32_t seriesIndex, const char* uid) override;
  void GetDeviceInfo(HDicomDeviceInfo& record) override;
  bool ExamTypeToText(int32_t examType, std::string& text) override;
  int32_t ListServerNames(int32_t serviceType, std::vector<std::string>& names) override;
  bool CheckDisc(char driveLetter) override;
  const char* GetSessionText() override;
  // Appends the name of every default server of the type, in the store's
  // order; none: the list stays as it was.
  virtual void GetDefaultServerNames(int32_t serviceType, std::vector<std::string>& names);

 private:
  HDicomAppToolkit() = default;
};

// A send task's commit: its worker submits it and waits while the
// application thread, where the DICOM manager commits, runs it. A commit
// that never runs (the queue refused or dropped it) releases the
// transaction's images as a refused one does.
class HDcmSyncCommit : public HTaskMessage {
 public:
  HDcmSyncCommit(const DcmFrmDataStruct::DcmID& transactionId, DcmShareData* images)
      : m_transaction(transactionId), m_images(images) {}
  void Execute() override;
  void OnNotExecuted() override;
  bool GetResult() const { return m_result; }
  // Commits from any thread and waits for the answer.
  static bool Commit(const DcmFrmDataStruct::DcmID& transactionId, DcmShareData* images);

 private:
  const DcmFrmDataStruct::DcmID& m_transaction;
  DcmShareData* m_images;
  bool m_result = false;
};
