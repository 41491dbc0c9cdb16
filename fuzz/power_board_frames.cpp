// Bytes from the power board: cut into frames in the chunks the channel's
// reader delivers (the first byte picks the chunk size), the answers a
// command would wait for taken out of the queue, and what stays handed to
// the report intake, which echoes, checks and forwards the reports.
#include <algorithm>
#include <cstdint>
#include <deque>
#include <vector>

#include "zivudid/application/periapp/BatMonitor/HBatMonitor.h"
#include "zivudid/application/periapp/BatMonitor/HKT30MonitorCtr.h"
#include "zivudid/application/periapp/BatMonitor/HPowerBoardWire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Made once and kept to the end: they are the program's, not the input's.
  // The controller talks to the simulated board, which answers its reset,
  // so that the reports that need one are taken in too.
  static HObject* root = [] {
    auto* r = new HObject(nullptr, 0);
    new HBatMonitor(r);
    HKT30MonitorCtr::Instance().Reset();
    return r;
  }();
  if (size == 0) return 0;
  const size_t chunk = static_cast<size_t>(data[0] % 32) + 1;
  std::deque<uint8_t> arrived, queue;
  for (size_t at = 1; at < size; at += chunk) {
    arrived.insert(arrived.end(), data + at, data + std::min(size, at + chunk));
    CutPowerFrames(arrived, queue);
  }
  std::vector<uint8_t> answer;
  for (uint8_t code : {PB_ACK, uint8_t(PB_SHAKE_HAND), uint8_t(PB_RESET), uint8_t(PB_SET_PHV_VOLT), uint8_t(PB_GET_BAT_TEMP)})
    TakePowerAnswer(queue, code, answer);
  std::deque<uint8_t>& reports = HKT30MonitorCtr::Instance().Port().Queue();
  reports.assign(queue.begin(), queue.end());
  root->SendMail(BATTERY_INTAKE_ID, POWER_PORT_MAIL_FRAMES, 0, 0);
  reports.clear();
  return 0;
}
