#pragma once
// The records and callbacks of the job framework that the network services
// use: the association parameters of one end and the progress notifier.
#include <cstdint>

#include "zivudid/component/dicom/dicombase/src/DcmPAL/DcmTlsSettings.h"
class DcmStatus;
class DcmULService;

namespace DcmFrmDataStruct {
struct DcmAssociateParam {
  char aeTitle[17] = {};
  char host[64] = {};
  uint16_t port = 0;
  uint32_t maxPDU = 0x4000;
  // The device of the settings' device list that the address was taken from.
  char deviceName[17] = {};
  // The remote end: whether and how its connections are protected (taken
  // from the server device). The local end: the listener's certificate,
  // key and the CA its TLS clients must be signed by.
  DcmTlsSettings tls;
};
}  // namespace DcmFrmDataStruct

// Installed on a service by its proxy; called synchronously on the job thread
// at the progress points of the service. Its answer becomes the service's
// status, so an error ends the exchange.
class DcmServiceProgressNotifyInterface {
 public:
  virtual ~DcmServiceProgressNotifyInterface() = default;
  virtual const DcmStatus& Notify(DcmULService* service) = 0;
};
