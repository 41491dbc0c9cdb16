#pragma once
// Part 10 files: preamble, "DICM", the file meta information (group 0002,
// always explicit VR little endian) and the data set.
#include <string>

#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmItem.h"

class DcmMetaInfo : public DcmItem {
 public:
  enum PreambleState : int32_t { PRE_NOT_STARTED = 0, PRE_DONE = 1, PRE_IN_PROGRESS = 2, PRE_NOT_INIT = 3 };

  DcmMetaInfo();
  DcmMetaInfo(const DcmMetaInfo& other);

  int32_t Ident() const override { return EIDENT_metainfo; }
  void TransferInit() override;
  void TransferEnd() override;
  uint64_t CalcElementLength(int32_t xfer, int32_t encType) override;
  const DcmStatus& Read(DcmIOBuffer& stream, int32_t xfer, int32_t glenc = EGL_noChange,
                        uint32_t maxReadLength = 4096) override;
  const DcmStatus& Write(DcmIOBuffer& stream, int32_t xfer, int32_t encType) override;
  DcmItem* Clone() const override { return new DcmMetaInfo(*this); }

  int32_t GetXfer() const { return m_xfer; }
  const uint8_t* GetPreamble() const { return m_preamble; }

 private:
  void ResetPreamble();
  uint8_t m_preamble[128];
  char m_marker[4];
  int32_t m_preambleState = PRE_NOT_STARTED;
  int32_t m_xfer = 2;
  uint64_t m_preambleRead = 0;
};

class DcmFile : public DcmObject {
 public:
  // The SOP class is taken from the data set (the default marker).
  DcmFile();
  // sopClassSource: written as Media Storage SOP Class UID instead.
  explicit DcmFile(const char* sopClassSource);
  ~DcmFile() override;

  int32_t Ident() const override { return EIDENT_file; }
  uint32_t GetVM() override { return 1; }
  void TransferInit() override;
  void TransferEnd() override;
  uint64_t CalcElementLength(int32_t xfer, int32_t encType) override;
  uint64_t GetLength(int32_t xfer, int32_t encType) override { return CalcElementLength(xfer, encType); }
  const DcmStatus& Read(DcmIOBuffer& stream, int32_t xfer = -1, int32_t glenc = EGL_noChange,
                        uint32_t maxReadLength = 4096) override;
  const DcmStatus& Write(DcmIOBuffer& stream, int32_t xfer, int32_t encType) override;
  void Clear() override;
  const DcmStatus& Verify(bool autocorrect) override;
  bool CanWriteXfer(int32_t newXfer, int32_t oldXfer) override;
  bool IsLeaf() const override { return false; }

  const DcmStatus& WriteFile(DcmIOBuffer& stream, int32_t xfer, int32_t encType, int32_t glenc,
                             int32_t padenc, uint32_t padlen, uint32_t subPadlen, uint32_t instanceLength);
  DcmMetaInfo* GetMetaInfo() const { return m_metaInfo; }
  DcmDataset* GetDataset() const { return m_dataset; }
  void SetDataset(DcmDataset* dataset, bool owns);
  DcmDataset* TakeDataset();
  void SetUpdateMetaInfo(bool update) { m_updateMetaInfo = update ? 1 : 0; }
  bool HasValidMetaInfo() const;

 private:
  void FillMetaInfo(int32_t xfer);

  DcmMetaInfo* m_metaInfo;
  DcmDataset* m_dataset;
  uint8_t m_ownsDataset = 1;
  uint8_t m_updateMetaInfo = 1;
  std::string m_sopClassSource;
  bool m_defaultSource = true;
};
