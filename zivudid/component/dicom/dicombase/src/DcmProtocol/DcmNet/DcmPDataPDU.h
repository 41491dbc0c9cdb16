#pragma once
// P-DATA-TF: a DIMSE message (command set, then an optional data set or raw
// bytes) sent in fragments that fit the negotiated PDU length, and
// reassembled from as many PDUs as it takes on the receiving side.
#include <cstdint>
#include <memory>
#include <vector>

#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmPDU.h"

class DcmObject;
class DcmDataset;
class DcmIOBuffer;
class DcmCmdSet;

class DcmPDV {
 public:
  enum Kind : int32_t { PDV_COMMAND = 0, PDV_DATASET = 1, PDV_STREAM = 2, PDV_COLLECTING = 3 };
  DcmPDV(int32_t kind, void* object, bool owns) : m_kind(kind), m_object(object), m_owns(owns) {}
  virtual ~DcmPDV();
  int32_t m_kind;
  void* m_object;
  bool m_owns;
  std::vector<uint8_t> m_collected;
  bool m_last = true;     // data PDVs: whether the final fragment carries the last bit
  bool m_padEven = false; // raw stream: pad the value to even length after this PDV
  bool m_done = false;
};

class DcmPDataPDU : public DcmPDU {
 public:
  DcmPDataPDU() : DcmPDU(4) {}
  ~DcmPDataPDU() override;
  const DcmStatus& DoAction(int32_t action) override;
  void Prepare() override;
  const DcmStatus& Parse() override;
  const DcmStatus& Build() override;

  const DcmStatus& AddPDV(DcmObject* object, int32_t kind, bool owns, bool last);
  // Raw bytes sent as they are. padEven: this stream ends a value; when the
  // raw bytes since the last encoded PDV are odd, one zero byte is appended.
  const DcmStatus& AddBufferPDV(DcmIOBuffer* stream, bool owns, bool last, bool padEven = false);
  void SetContext(uint8_t id, const char* transferSyntaxUID);
  void SetLastFlag(bool last);
  void Reset();
  DcmCmdSet* GetCommandSet() const;
  DcmDataset* GetDataset() const;
  void SetFileBuffer(DcmIOBuffer* stream) { m_receiveStream = stream; }
  void ClearFileBuffer() { m_receiveStream = nullptr; }
  uint8_t GetContextID() const { return m_contextID; }
  int32_t GetTransferSyntax() const { return m_transferSyntax; }
  bool IsMessageComplete() const { return m_complete; }

 private:
  const DcmStatus& FinishData(DcmPDV* pdv);
  std::vector<std::unique_ptr<DcmPDV>> m_pdvs;
  uint8_t m_contextID = 0;
  int32_t m_transferSyntax = -1;
  DcmPDV* m_current = nullptr;
  size_t m_currentIndex = 0;
  bool m_lastFlag = true;
  DcmIOBuffer* m_receiveStream = nullptr;
  bool m_complete = false;
  uint64_t m_rawBytes = 0;
};
