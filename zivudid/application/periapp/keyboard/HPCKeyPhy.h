#pragma once
// The control panel's physical key port. So far its auxiliary queue: the
// bytes of the external (deliver) device line, filled by the line's reader
// and drained by the deliver panel on the application thread. Every chunk
// delivered raises the key port's data line.
#include <cstdint>

#include "pal/HLock.h"
#include "src/kernel/HQueue.h"

// Raised after every chunk the key port took in.
constexpr uint32_t KEY_PORT_DATA_LINE = 0x1;

class HPCKeyPhy {
 public:
  static constexpr int32_t kAuxCapacity = 4096;

  // Made on first use; it takes the multi-function board's keyboard line.
  static HPCKeyPhy& Instance();
  ~HPCKeyPhy();

  // Any thread; bytes that find the queue full are lost.
  void DeliverAux(const uint8_t* bytes, int32_t count);
  // Empties the queue; the first capacity bytes go to out, in order.
  // Answers how many went to out.
  int32_t DrainAux(uint8_t* out, int32_t capacity);

 private:
  HPCKeyPhy();
  HOperationSystem::HLock m_auxLock;
  HQueue<uint8_t> m_aux{kAuxCapacity};
};
