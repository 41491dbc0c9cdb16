#pragma once
// Byte runs of the power board's line, for the cases on byte queues and on
// the pseudo-terminal alike.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "zivudid/application/periapp/BatMonitor/HPowerBoardWire.h"

using Bytes = std::vector<uint8_t>;

// The boot loader's identity text, count bytes with its "A".
inline Bytes Identity(size_t count) {
  Bytes b{PB_IDENTITY};
  while (b.size() < count) b.push_back(static_cast<uint8_t>('0' + b.size() % 10));
  return b;
}

inline Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}
