#pragma once
// The parameter records the M, PW and CW cine memories keep beside their
// lines: what the trace was acquired and shown under, taken from the image
// at the moment a save starts, so that a saved cine says which scale, gate,
// frequency and base line its lines belong to. Little-endian, field by field;
// every byte no field uses is 0.
//
// M record (308 bytes)            PW record (196 bytes)           CW record (144 bytes)
//   0 probe name, 17 bytes + 0      0 probe name, 17 bytes + 0      0 probe name, 17 bytes + 0
//  20 probe id (int16 widened)     20 probe id                     20 probe id
//  24 probe type                   24 probe type                   24 probe type
//  28 acoustic power               28 acoustic power               28 acoustic power
//  32 depth level                  32 steer                        32 PRF (Hz)
//  36 depth (cm, f32)              36 PRF (Hz)                     36 frequency index
//  40 B frequency index            40 frequency index              40 transmit frequency (Hz, f32)
//  44 B frequency (Hz, f32)        44 transmit frequency (Hz, f32) 44 frequency text, 7 bytes + 0
//  48 B frequency text, 7 + 0      48 frequency text, 7 bytes + 0  52 sweep speed
//  56 M gain                       56 sweep speed                  56 wall filter level
//  60 M dynamic range              60 wall filter level            60 wall filter ratio (f32)
//  64 M line correlation           64 wall filter ratio (f32)      64 scan line (f32)
//  68 sweep speed                  68 scan line (f32)              68 gate position (f32)
//  72 scan line depth (f32)        72 gate position (f32)          72 scale level
//  76 B focus index                76 gate size (f32)              76 resolution
//  80 focus position (f32)         80 HPRF switch                  80 base line
//  84 M point range, 2 x int32     84 HPRF first gate              84 angle (degrees)
//  92 scan zoom (f32)              88 HPRF gate block, 24 bytes    88 velocity range (cm/s, 2 x f32)
//  96 scan zoom value (f32)       112 B/colour synchronisation     96 gain
// 100 colour mode                 116 scale level                 100 compression
// 104 colour steer                120 mode                        104 inverted
// 108 colour display density      124 resolution                  108 audio volume
// 112 colour gain                 128 HRS
// 116 colour frequency index      132 base line
// 120 colour frequency (Hz, f32)  136 angle (degrees)
// 124 colour frequency text, 9+3  140 velocity range (cm/s, 2 x f32)
// 136 colour wall filter          148 gain
// 140 wall filter value (f32)     152 compression
// 144 colour scale                156 inverted
// 148 colour packet size          160 audio volume
// 152 colour point range, 2 x     164 tissue velocity mode
// 160 grey map selection
// 164 pseudo colour on
// 168 pseudo colour map
// 172 time mark
#include <cstddef>
#include <cstdint>

#include "zivudid/application/UltraSys/FeCalc/HCineParaRecorder.h"

class HMImg;
class HPwImg;
class HCwImg;

void BuildMCineRecord(const HMImg& image, uint8_t out[kMRecordBytes]);
void BuildPwCineRecord(const HPwImg& image, uint8_t out[kPwRecordBytes]);
void BuildCwCineRecord(const HCwImg& image, uint8_t out[kCwRecordBytes]);
