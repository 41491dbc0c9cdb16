#pragma once
// The input ring's records, taken out, as "type,code,value" words: what the
// window's keys, mouse and touch (or a remote viewer's) gave the program.
#include <string>
#include <vector>

#include "zivudid/framework/simulator/HInputEventRing.h"

inline std::vector<std::string> TakeInputRingRecords() {
  std::vector<std::string> out;
  HInputEvent e;
  while (PopInputEvent(e))
    out.push_back(std::to_string(e.type) + "," + std::to_string(e.code) + "," + std::to_string(e.value));
  return out;
}
