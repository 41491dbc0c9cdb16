// Bytes from the 4D board's serial port: taken in by its port application in
// chunks (the first byte of the input gives the chunk size), parsed into
// frames, and read back by type and in order.
#include <cstdint>

#include "zivudid/application/board4d/H4DBoard.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static HFakePort port(0, 0, 0);
  H4DApp* app = H4DApp::GetInstance();
  app->Attach(&port);
  const size_t chunk = data[0] % 64 + 1;
  PortAppDataType record;
  for (size_t at = 1; at < size; at += chunk) {
    for (size_t i = at; i < size && i < at + chunk; ++i) port.ReceiveRing().Push(data[i]);
    record.type = data[at] & 0x7F;
    record.subType = 1;
    app->ReadPacket(0, 0, record);
  }
  while (app->ReadPacket(0, 1, record)) {
  }
  // A length of 32 drops what waits for the rest of a frame, so that every
  // input starts from nothing.
  for (uint8_t b : {0xAA, 0x07, 0x01, 0x20}) port.ReceiveRing().Push(b);
  app->ReadPacket(0, 0, record);
  while (app->ReadPacket(0, 1, record)) {
  }
  app->ReleasePort();
  return 0;
}
