#pragma once
// The requesting side of an association and its services: verification and
// storage. The job framework builds one object per job, initialises it from
// the job's configuration, associates, runs the one service operation and
// releases (or aborts) the association.
#include <cstdint>
#include <string>

#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmULService.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmToolkit.h"

class DcmDataset;
class DcmCmdSet;
class DcmIOBuffer;
class IDcmMemoryHandle;

class DcmSCU : public DcmULService {
 public:
  DcmSCU() = default;
  ~DcmSCU() override = default;
  virtual const DcmStatus& MapDimseStatus(uint16_t status);

  const DcmStatus& InitAssocParam(DcmConfigParam* config);
  const DcmStatus& AddPresentationContexts(const char* abstractSyntax);
  const DcmStatus& Associate();
  const DcmStatus& Release();
  const DcmStatus& Abort();
  const DcmStatus& FindRequestedContext(std::string& transferSyntax, uint8_t& id, bool fallback);
  const DcmStatus& FindAcceptedContext(std::string& transferSyntax, const char* abstractSyntax, uint8_t& id,
                                       bool fallback);
  bool IsAssociated() const { return m_associated != 0; }

 protected:
  // Queues cmd (and data when given) on the context for abstractSyntax and
  // sends it; the P-DATA PDU is reset afterwards.
  const DcmStatus& SendMessage(DcmCmdSet* cmd, DcmDataset* data, const char* abstractSyntax);
  // Waits (in slices, calling the notifier) for one whole DIMSE message; a
  // total of 0 waits once, for the association's own time-out.
  const DcmStatus& ReceiveMessage(int32_t totalSeconds, int32_t sliceSeconds);
  uint8_t m_associated = 0;
};

class DcmVerifySCU : public DcmSCU {
 public:
  DcmVerifySCU();
  ~DcmVerifySCU() override;
  DcmVerifySCU(const DcmVerifySCU&) = delete;
  DcmVerifySCU& operator=(const DcmVerifySCU&) = delete;
  const DcmStatus& DIMSE_echoUser();
  // Stays empty: an echo has no result, but the notifier reads one from
  // every service.
  DcmDataset* GetResultDataset() const { return m_result; }
  const std::string& GetErrorComment() const { return m_errorComment; }

 private:
  DcmDataset* m_result;
  std::string m_errorComment;
};

class DcmStorageSCU : public DcmSCU {
 public:
  DcmStorageSCU();
  ~DcmStorageSCU() override;
  void SetPixelParams(const TmpFileShareParam& p) { m_pixel = p; }
  void SetAllowMultiFrame(bool b) { m_allowMultiFrame = b ? 1 : 0; }
  void SetEnableStructuredReport(bool b) { m_enableSR = b ? 1 : 0; }
  void SetResponseTimeout(int32_t seconds) { m_responseSlice = seconds; }
  double GetProgress() const { return m_progress; }
  const DcmStatus& GetStatus() const { return *m_status; }
  DcmDataset* GetPatientDataset() const { return m_patient; }
  const std::string& GetErrorComment() const { return m_errorComment; }
  // Sends every image of the provider; frames already in the target syntax.
  const DcmStatus& ProcessStorage(DcmShareData& images, const char* transferSyntax);
  // The SOP classes this SCU sends.
  static bool IsImageStorageClass(const std::string& sopClass);
  static bool IsSecondaryCaptureClass(const std::string& sopClass);
  static bool IsUltrasoundImageClass(const std::string& sopClass);
  static bool IsUltrasoundMultiFrameClass(const std::string& sopClass);
  // For an object without pixel data: only a structured report waits for
  // structured reporting to be enabled.
  bool IsSendableWithoutFrames(const std::string& sopClass) const;

 private:
  const DcmStatus& SendImage(DcmShareData& images, double share, DcmDataset* ds, int32_t index,
                             const char* transferSyntax, int32_t frames);
  const DcmStatus& SendPData(DcmIOBuffer* buffer, const char* sopClass, const char* transferSyntax, bool last,
                             bool padEven);
  const DcmStatus& CStoreRSP();
  bool PrepareDataset(DcmDataset* ds, const char* transferSyntax, int32_t frames, std::string& sopClass);
  // The syntax an object of the class goes in: the configured one when the
  // peer took it for the class, else a plain one it took (a peer that reads
  // no compressed syntax still gets the object).
  const char* SyntaxForClass(const std::string& sopClass, const char* transferSyntax);
  // Announces the job's crop and colour conversion in the image pixel module
  // (the image provider delivers the frames that way).
  const DcmStatus& AdjustPixelModule(DcmDataset* ds, int32_t frames);
  const DcmStatus& Notify();
  // Whether an object of this class with this many frames goes to the peer.
  bool IsSent(const std::string& sopClass, int32_t frames) const;
  IDcmMemoryHandle* m_memory = nullptr;
  DcmDataset* m_patient = nullptr;
  double m_progress = 0;
  const DcmStatus* m_status;
  TmpFileShareParam m_pixel;
  uint8_t m_allowMultiFrame = 1;
  uint8_t m_enableSR = 0;
  uint8_t* m_frame = nullptr;
  uint32_t m_frameLength = 0;
  int32_t m_responseSlice = 30;
  std::string m_errorComment;
  uint16_t m_requestID = 0;
};
