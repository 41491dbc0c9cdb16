#pragma once
// The concrete frame coders: JPEG baseline, JPEG lossless, JPEG 2000 and RLE.
#include <cstdint>

#include "zivudid/framework/Picture/others/src/dcm/HCoder.h"

class HJpegDecoder;

class HDcmJpegCoder : public HCoder {
 public:
  HDcmJpegCoder();
  ~HDcmJpegCoder() override;
  int Encode() override { return 0; }
  int Decode() override { return 0; }

 protected:
  // Empties the pool and drops any result before a new run.
  void ClearResult();
  // Gives the decoder the data set's size as the only one it may decode;
  // false when the option record names none.
  bool ExpectDataSetSize(HJpegDecoder& decoder) const;
  // Takes over a codec's whole output (new[], at least length bytes) as the
  // result; returns 1.
  int TakeOutput(uint8_t* buffer, int64_t length);
};

class HDcmJpegBaseLineCoder : public HDcmJpegCoder {
 public:
  int Encode() override;
  int Decode() override;
};

class HDcmJpegLosslessCoder : public HDcmJpegCoder {
 public:
  int Encode() override;
  int Decode() override;
  // The sample precision of the first frame header, 0 without one.
  static int32_t FindPrecision(const uint8_t* data, int64_t length);
};

class HDcmJpeg2000Coder : public HDcmJpegCoder {
 public:
  int Encode() override;
  int Decode() override;
};

class HDcmRLECoder : public HCoder {
 public:
  HDcmRLECoder();
  ~HDcmRLECoder() override;
  int Encode() override;
  int Decode() override;

  bool PutByte(uint8_t byte);
  bool FlushRow();

 private:
  void WritePacket(const uint8_t* data, int64_t length);
  void WriteLiteral();
  void WriteRun(uint8_t value, int32_t count);
  void Write128Literal();

  uint8_t* m_packet;
  int32_t m_runValue = -1;
  int32_t m_runCount = 0;
  int32_t m_literalLength = 1;
  uint8_t* m_header;
};
