#pragma once
// Clipboard payloads of the graphics code: a copy of a picture ("DIB") or of
// a text ("TXT"). Nothing here goes to disk.
#include <cstdint>

#include "zivudid/framework/commontool/HToolkit.h"
#include "zivudid/framework/simulator/HDIB.h"

// Data: width, height and bit count as signed 32-bit little-endian values,
// then height x bit count x width / 8 pixel bytes (a trailing part byte is
// dropped). A picture without bits, with a negative size or too large for
// the record's 32-bit size gives no data.
class HStorableDIB : public HStorable {
 public:
  explicit HStorableDIB(const HDIB* dib = nullptr);
  static constexpr uint32_t kHeaderSize = 12;
};
