#pragma once
// The other end of an association for the network fuzz targets: a socket
// whose incoming bytes are the fuzzer's input, as a peer would send them,
// and which swallows whatever our side sends. When the input is used up the
// connection fails, so every wait ends at once instead of timing out.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/FuzzRoot.h"
#include "zivudid/component/dicom/dicomapp/src/pal/MyDcmPALFactory.h"
#include "zivudid/component/dicom/dicombase/src/DcmPAL/IDcmPAL.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmDict.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmAssert.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmStatus.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmItem.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmPixelData.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmSequenceOfItems.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmParam.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmPrintParam.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmSCU.h"

// What every stand-in socket answers the same way: no connection to make, a
// peer on the loopback address.
class FuzzSocketBase : public IDcmSocket {
 public:
  bool Create(int32_t) override { return true; }
  bool Close() override { return true; }
  int32_t GetLastErrorKind() override { return 0; }
  void GetErrorText(char* text, int32_t size, int32_t* code) override {
    if (text && size > 0) std::snprintf(text, static_cast<size_t>(size), "%s", "no more input");
    if (code) *code = 0;
  }
  bool Connect(const char*, uint16_t, int32_t, int32_t) override { return true; }
  bool Listen(const char*, uint16_t, int32_t) override { return false; }
  uint16_t GetLocalPort() override { return 0; }
  IDcmSocket* Accept(int32_t) override { return nullptr; }
  bool GetPeer(char* host, int32_t size, uint16_t* port) override {
    if (host && size > 0) std::snprintf(host, static_cast<size_t>(size), "%s", "127.0.0.1");
    if (port) *port = 104;
    return true;
  }
};

class FuzzPeerSocket : public FuzzSocketBase {
 public:
  FuzzPeerSocket(const uint8_t* data, size_t size) : m_data(data, data + size) {}
  bool ReceiveExact(void* buffer, uint32_t length, uint32_t* received, int32_t, int32_t) override {
    size_t n = std::min<size_t>(length, m_data.size() - m_pos);
    if (n) std::memcpy(buffer, m_data.data() + m_pos, n);
    m_pos += n;
    if (received) *received = static_cast<uint32_t>(n);
    return n == length;
  }
  bool Send(const void*, uint32_t length, uint32_t* sent, int32_t, int32_t) override {
    if (sent) *sent = length;
    return true;
  }

 private:
  std::vector<uint8_t> m_data;
  size_t m_pos = 0;
};

// The requestor's configuration the SCU targets and their seeds share, so
// that recorded answers fit the contexts and messages of the target.
inline void FuzzScuConfig(DcmConfigParam& cfg, std::vector<std::string> syntaxes, uint32_t maxPDU = 0x4000) {
  std::snprintf(cfg.m_local.aeTitle, 17, "%s", "HALSCU");
  std::snprintf(cfg.m_remote.aeTitle, 17, "%s", "PEER");
  std::snprintf(cfg.m_remote.host, 64, "%s", "127.0.0.1");
  cfg.m_remote.port = 104;
  cfg.m_vpLocalTransSyntax = std::move(syntaxes);
  cfg.m_timeout = 1;
  cfg.m_responseWaitSlice = 1;
  cfg.m_local.maxPDU = maxPDU;
  cfg.m_remote.maxPDU = maxPDU;
}

// Opens the association of an SCU over the given socket.
inline bool FuzzAssociate(DcmSCU& scu, DcmConfigParam& cfg, IDcmSocket* socket,
                          std::initializer_list<const char*> classes) {
  scu.UseOwnPDUBuffer(0x4000 + 128);
  scu.SetConfig(&cfg);
  scu.AssocParam().socket = socket;  // the association releases it
  if (scu.InitAssocParam(&cfg).IsError()) return false;
  for (const char* c : classes) scu.AddPresentationContexts(c);
  return scu.Associate().IsGood();
}

// A notifier that lets every step of a service go on.
class FuzzQuietNotify : public DcmServiceProgressNotifyInterface {
 public:
  const DcmStatus& Notify(DcmULService*) override { return DCM_NORMAL; }
};

// The identifiers the query targets send: 0 C-FIND, 1 C-MOVE, 2 worklist.
inline void FuzzIdentifier(int kind, DcmDataset& id) {
  if (kind == 2) {
    id.PutString(0x0010, 0x0010, "");
    id.PutString(0x0010, 0x0020, "");
    DcmSequenceOfItems* steps = new DcmSequenceOfItems(DcmTag(0x0040, 0x0100, EVR_SQ), 0);
    DcmItem* step = new DcmItem();
    step->PutString(0x0008, 0x0060, "US");
    step->PutString(0x0040, 0x0002, "");
    steps->Append(step);
    id.Insert(steps, true);
    return;
  }
  id.PutString(0x0008, 0x0052, "STUDY");
  if (kind == 0) {
    id.PutString(0x0010, 0x0010, "");
    id.PutString(0x0020, 0x000D, "");
  } else {
    id.PutString(0x0020, 0x000D, "1.2.3.4");
    id.PutString(0x0000, 0x0600, "HALSCP");
  }
}

// The procedure step the MPPS target sends: 0 its creation, 1 its completion.
inline void FuzzProcedureStep(int kind, DcmDataset& step) {
  step.PutString(0x0040, 0x0252, kind == 0 ? "IN PROGRESS" : "COMPLETED");
  step.PutString(0x0010, 0x0010, "REX^DOG");
  if (kind == 1) step.PutString(0x0000, 0x1001, "1.2.826.0.1.3680043.2.77.5");
}

// Two small grey images for the print run's films.
class FuzzPrintImages : public DcmShareData {
 public:
  int32_t GetImageNum() override { return 2; }
  DcmDataset* GetImageDataset(int32_t) override {
    DcmDataset* ds = new DcmDataset();
    ds->PutString(0x0008, 0x0016, "1.2.840.10008.5.1.4.1.1.6.1");
    ds->PutString(0x0020, 0x000D, "1.2.826.0.1.3680043.2.77.100");
    ds->PutUint16(0x0028, 0x0002, 1);
    ds->PutString(0x0028, 0x0004, "MONOCHROME2");
    ds->PutUint16(0x0028, 0x0010, 4);
    ds->PutUint16(0x0028, 0x0011, 4);
    ds->PutUint16(0x0028, 0x0100, 8);
    ds->PutUint16(0x0028, 0x0101, 8);
    ds->PutUint16(0x0028, 0x0102, 7);
    ds->PutUint16(0x0028, 0x0103, 0);
    ds->Insert(new DcmPixelData(DcmTag(0x7FE0, 0x0010, EVR_OB), 0), true);
    return ds;
  }
  bool GetImageFrame(int32_t, int32_t, uint8_t*& frame, uint32_t& length, const TmpFileShareParam&) override {
    IDcmMemoryHandle* mem = DcmPALFactory()->CreateMemoryHandle();
    if (frame) mem->Free(frame);
    frame = static_cast<uint8_t*>(mem->Alloc(16));
    DcmPALFactory()->ReleaseMemoryHandle(mem);
    for (uint32_t i = 0; i < 16; ++i) frame[i] = static_cast<uint8_t>(i * 9);
    length = 16;
    return true;
  }
};

// The print session the print target runs: two images on one film.
inline bool FuzzPrintSession(DcmPrintSessionParam& session, FuzzPrintImages& images) {
  session.m_imageDisplayFormat = "STANDARD\\1,2";
  session.m_ConfigParam.photometricInterpretion = "MONOCHROME2";
  session.m_printLevel = 1;
  return BuildFilmBox(&session, &images, 2, "1.2.840.10008.1.2");
}

// The DICOM library ready for a target: platform, dictionary, quiet
// assertions, the fuzz drive tree with a folder for received objects.
inline const std::string& FuzzDicomSetUp() {
  static const bool ready = [] {
    MyDcmPALFactory::Install();
    DcmDict::Instance().Load(true);
    DcmSetAssertHandler([](const char*, const char*, int) {});
    std::filesystem::create_directories(FuzzDriveRoot() + "/D/in");
    return true;
  }();
  (void)ready;
  return FuzzDriveRoot();
}
