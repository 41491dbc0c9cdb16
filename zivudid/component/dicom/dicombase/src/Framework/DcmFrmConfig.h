#pragma once
// The stored settings of the local DICOM node and of one remote service, as
// the DICOM preset stores keep them and the DICOM application reads them.
#include <cstdint>
#include <cstring>
#include <string>

#include "zivudid/component/dicom/dicombase/src/Framework/DcmFrmDataStruct.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmMediaStorageParam.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmPrintServiceParam.h"

class IDcmSocket;

namespace DcmFrmDataStruct {

constexpr uint16_t kDefaultDicomPort = 104;
constexpr int32_t kServiceTypeNone = 12;

struct DcmLocalServiceParam {
  int32_t serviceType = kServiceTypeNone;
  bool imageStorageSCP = false;
  int32_t simultaneousAssociations = 1;
  int32_t logLevel = 1;  // 0 none, 1 results, 2 process, 65535 all
  std::string logFileName;
  // The listener's TLS port (0: none), served beside the plain port with
  // the local end's TLS settings.
  uint16_t tlsPort = 0;
  // Not stored: what one transaction's local job serves. The folder a
  // storage provider writes received objects into, and the accepted
  // connection an incoming-association job serves (the job owns it).
  std::string storageFolder;
  IDcmSocket* connection = nullptr;
  // How long, in seconds, an accepted connection may stay silent (before
  // its request or between its messages) until the node closes it; 0 is
  // the library's own limit.
  uint32_t idleTimeoutSeconds = 0;
};

// The title a fresh installation calls and answers under until Setup's
// local page names the node: with none, every association to or from it was
// refused before the user had a chance to learn why.
constexpr char kFactoryLocalAeTitle[] = "HALCYRA";

struct DcmLocalConfig {
  DcmLocalConfig() {
    associate.port = kDefaultDicomPort;
    std::memcpy(associate.aeTitle, kFactoryLocalAeTitle, sizeof kFactoryLocalAeTitle);
  }
  DcmAssociateParam associate;
  DcmLocalServiceParam service;
};

// A storage job's crop request: the frames are cut to the rectangle.
struct ResizeParam {
  uint8_t resize = 0;
  uint16_t x = 0;
  uint16_t y = 0;
  uint16_t width = 0;
  uint16_t height = 0;
};

// The colour form in which a storage job sends its images.
enum COLOR_TYPE_ENUM : int32_t { Mix = 0, Color = 1, Gray = 2 };

struct DcmRemoteServiceParam {
  DcmRemoteServiceParam() {
    print.m_magnificationType = "NONE";
    print.m_imageDisplayFormat.clear();
  }
  int32_t serviceType = kServiceTypeNone;  // 3, 5, 7, 9, 11, 13 or 17
  char serviceName[65] = {};
  int32_t maxRetries = 0;
  int32_t intervalSeconds = 15;
  int32_t timeoutSeconds = 15;
  int32_t fourthTiming = 30;
  int32_t compression = 0;
  int32_t colorType = Mix;
  ResizeParam resize;
  int32_t secondServiceValue = 0;
  bool allowMultiFrame = true;
  bool secondServiceFlag = true;
  bool srEnabled = false;
  // Print texts: an empty text means none is chosen.
  DcmPrintServiceParam print;
  char scheduledStationAE[17] = {};
  char associatedStorageService[65] = {};
  // Media storage (13): the target and its extras.
  DcmMediaStorageParam media;
};

struct DcmRemoteConfig {
  DcmRemoteConfig() { associate.port = kDefaultDicomPort; }
  DcmAssociateParam associate;
  DcmRemoteServiceParam service;
};

}  // namespace DcmFrmDataStruct
