#pragma once
// The per-line tables of the beamformer: for every transmit and receive line
// of the current scan its origin, direction, centre element and receive
// steering in the scan RAM, the receive aperture start rows, and per receive
// channel a focusing delay, quantised and packed nine bits a channel into the
// delay RAM (block 30). B mode has up to three compounding sub-frames; colour
// and PW each have one set behind the B part. Also the colour line timing
// words. Application thread only; nothing is written for inputs that would
// divide by zero, and no table is written past its end.
#include <array>
#include <cstdint>

#include "zivudid/application/UltraSys/SysCtrl/HBeamTiming.h"

class HFeRegImage;

// What the delay tables need beside the array of the timing input.
struct HBeamChannels {
  int32_t channels = 64;  // receive channels, in groups of 16 (at most 64)
  float focusMm = 0;      // the fixed receive focus of the delay tables
  int32_t header = 0;     // the line header each packed record starts with
};

struct HBBeamInput {
  HBTimingInput geo;  // the array, its sub-frames, depth and sound speed
  HBeamChannels rx;
  // B line range in line numbers and its step, and the receive lines made
  // from each transmit line.
  int32_t lineFirst = 0, lineLast = 0, lineStep = 1;
  int32_t recvMultiple = 1;
  bool compound = false;
  uint16_t scanRange[2] = {0, 0};  // the probe's two scan-range values
};

struct HBBeamResult {
  int32_t scanStart = 0, scanEnd = 0;  // transmit lines
  int32_t dispFirst = 0, dispLast = 0;  // receive lines
  int32_t lines = 0;                    // transmit lines a sub-frame
  HDelayQuant quant;
};

// The B scan and display ranges, then the line tables and delays and the
// sub-frame timing words.
bool CalcBScanRange(HFeRegImage& image, const HBBeamInput& in, HBBeamResult* out = nullptr);
// The B line tables, block 31's receive steering, block 21's aperture
// rows, the delays into block 30 and their quantisation (0x812C).
bool CalcBTxRxPara(HFeRegImage& image, const HBBeamInput& in, HBBeamResult& range);

// The three sub-frames of a compounding scan over the array of `array`:
// each one's depth, line spacing and apex, steered by the probe's compound
// angles (radians). The lines share the scan span (elements; a phased
// array's angle) and are numbered from the centre line, so no offset
// centres them. Zero spacing for fewer than two lines or a convex array
// without its radius.
std::array<HSubFrameGeometry, 3> CalcBSubFrameGeometry(const HBTimingInput& array, float span, float lines,
                                                       float apexMm, const std::array<float, 3>& steer);

struct HColourBeamInput {
  HBTimingInput geo;  // the array, sound speed and B depth; sub-frames unused
  HBeamChannels rx;
  float spacing = 0, apexMm = 0, radiusMm = 0, steer = 0;
  float depthMm = 0;
  // The transmit window (fired in half line steps) and the receive lines.
  int32_t txFirst = 0, txLast = 0, lineStep = 2;
  int32_t recvFirst = 0, recvLast = 0;
};
struct HColourBeamResult {
  int32_t txLines = 0, recvLines = 0;
  HDelayQuant quant;
};
bool CalcColourTxRx(HFeRegImage& image, const HColourBeamInput& in, HColourBeamResult* out = nullptr);

struct HZivudidBeamInput {
  HBTimingInput geo;
  HBeamChannels rx;
  float spacing = 0, apexMm = 0, radiusMm = 0;
  float angle = 0;  // the Zivudid steering
  int32_t line = 0;
};
bool CalcZivudidTxRx(HFeRegImage& image, const HZivudidBeamInput& in, HDelayQuant* out = nullptr);

struct HColourTimingInput {
  int32_t geometry = 0;
  int32_t linearFormat = 0;
  int32_t elements = 0, txElements = 0;
  float pitchMm = 0, radiusMm = 0;
  float soundMmPerUs = 0;
  int32_t decimation = 0;  // cd
  int32_t factor = 0;      // used as value + 1
  int32_t r1 = 0;          // a second receive line, used as value + 1
  float spacing = 0, colourRadiusMm = 0, steer = 0, apexMm = 0;
  float depthMm = 0, bDepthMm = 0;
  int32_t blindByte = 0;  // q
};
struct HColourTimingResult {
  int32_t receiveStart = 0;
  float receiveStartDepth = 0;
};
bool CalcColourTiming(HFeRegImage& image, const HColourTimingInput& in, HColourTimingResult* out = nullptr);
