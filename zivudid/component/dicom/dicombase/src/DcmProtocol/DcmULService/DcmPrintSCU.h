#pragma once
// Basic print (grayscale or colour print management) on an association that
// is already established: printer status, film session, film boxes filled
// with one job image per image box, printing, and deleting what was created.
#include <cstdint>
#include <string>

#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmPrintParam.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmSCU.h"

class DcmCmdSet;
class DcmDataset;
class DcmSequenceOfItems;
class IDcmMemoryHandle;
struct DcmTagValue;

class DcmPrintSCU : public DcmSCU {
 public:
  static constexpr const char* kFilmSessionClass = "1.2.840.10008.5.1.1.1";
  static constexpr const char* kFilmBoxClass = "1.2.840.10008.5.1.1.2";
  static constexpr const char* kGrayscaleImageBoxClass = "1.2.840.10008.5.1.1.4";
  static constexpr const char* kColorImageBoxClass = "1.2.840.10008.5.1.1.4.1";
  static constexpr const char* kPrinterClass = "1.2.840.10008.5.1.1.16";
  static constexpr const char* kPrinterInstance = "1.2.840.10008.5.1.1.17";
  static constexpr const char* kPrintJobClass = "1.2.840.10008.5.1.1.14";
  static constexpr const char* kGrayscaleMetaClass = "1.2.840.10008.5.1.1.9";
  static constexpr const char* kColorMetaClass = "1.2.840.10008.5.1.1.18";

  DcmPrintSCU();
  ~DcmPrintSCU() override;

  void SetPrintParam(DcmPrintSessionParam* param) { m_param = param; }
  DcmPrintSessionParam* GetPrintParam() const { return m_param; }
  // One whole print run; every message travels in the given transfer syntax.
  const DcmStatus& DIMSE_printUser(const char* transferSyntaxUID);

  // Read by the notifier during the run.
  double GetProgress() const { return m_progress; }
  const DcmStatus& GetStatus() const { return *m_status; }
  DcmDataset* GetResultDataset() const { return m_result; }
  const std::string& GetErrorComment() const { return m_errorComment; }

  // The image item of the N-SET, built over the frame buffer the record
  // points to (which they may rearrange); null when the pixels cannot be sent.
  DcmSequenceOfItems* BuildColorImageSequence(DcmPrintImageInfo& info);
  DcmSequenceOfItems* BuildGrayscaleImageSequence(DcmPrintImageInfo& info);

  // The checks of a film box N-CREATE response data set: the display format
  // and film session it names, and the image box UIDs it lists (which replace
  // those in imageBoxUIDs). DCM_NORMAL, or the failure that ends the film.
  static const DcmStatus& ReadFilmBoxResponse(const DcmDataset& data, const std::string& displayFormat,
                                              const char* filmSessionUID, const std::string& photometric,
                                              DcmPrintList<std::string>& imageBoxUIDs);

 private:
  const DcmStatus& CollectAcceptedPrintSOPs();
  const DcmStatus& GetPrinterStatus();
  const DcmStatus& RequestPrinterStatus(const DcmTagValue* tags, uint32_t count);
  const DcmStatus& createFilmSession();
  const DcmStatus& handleMultiFilmBox();
  const DcmStatus& CreateFilmBox(DcmFilmBoxParam& box);
  const DcmStatus& PrintFilmBox(DcmFilmBoxParam& box);
  const DcmStatus& HandleMultiImageBox(DcmFilmBoxParam& box);
  const DcmStatus& SetImageBox(DcmFilmBoxParam& box, DcmImageBoxParam& image, int32_t position,
                               const std::string& imageBoxUID, std::string& filmStudyUID);
  const DcmStatus& PrepareImage(DcmImageBoxParam& image, std::string& studyUID);
  const DcmStatus& ActionInstance(const char* instanceUID, const char* classUID);
  const DcmStatus& DeleteInstance(const char* instanceUID, const char* classUID);

  // Sends the request (and data set) and reads the response into the P-DATA
  // PDU; answers ParseRsp's result or the first failure.
  const DcmStatus& Exchange(DcmCmdSet& cmd, DcmDataset* data, uint16_t expectedField, const char* sentLine);
  const DcmStatus& Receive();
  const DcmStatus& ParseRsp(uint16_t expectedField);
  const DcmStatus& HandlePrinterEvent(DcmCmdSet& event);
  // Calls the notifier with a progress share; its answer becomes the status.
  void Notify(double share);
  // Notifies with share 0, the share of the run kept.
  void NotifyAside();
  const DcmStatus& Keep(const DcmStatus& s) {
    m_status = &s;
    return s;
  }
  bool ReserveScratchBuffer(uint32_t size);
  DcmCmdSet* Response() const;
  DcmDataset* ResponseDataset() const;

  DcmPrintSessionParam* m_param = nullptr;
  IDcmMemoryHandle* m_memHandle = nullptr;
  DcmDataset* m_result = nullptr;
  const DcmStatus* m_status;
  double m_progress = 0;
  uint8_t* m_frame = nullptr;
  uint32_t m_frameSize = 0;
  uint8_t* m_scratch = nullptr;
  uint32_t m_scratchSize = 0;
  std::string m_errorComment;
  // The presentation context and transfer syntax of every message of a run.
  uint8_t m_contextID = 0;
  std::string m_transferSyntax;
  double m_imageShare = 0;
};
