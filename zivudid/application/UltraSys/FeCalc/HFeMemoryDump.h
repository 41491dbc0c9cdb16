#pragma once
// Service dumps of the front end for the engineers: the FPGA memory gather
// (the front end is switched into its memory-gather mode for a few seconds
// and the 2 MB it delivers are written to "c:\FPGARam<date>.dat"), and the
// three snapshots of the register image that follow it. Everything runs to
// completion on the caller's thread; the waits go through the installed
// clock. Each dump file is created new (a name already taken moves on to
// the next free one, "_1" and up, before ".dat"); a dump answers false when
// a file could not be written whole, and the front end is set running again
// all the same.
#include <cstdint>
#include <string>

#include "pal/HPALTypes.h"

namespace HFeMemoryDump {

constexpr uint32_t kGatherBytes = 0x200000;
// Control word 13 (0x8034), the gather control word, and its memory bit.
constexpr int32_t kGatherWord = 13;
constexpr uint32_t kMemoryGatherBit = 8;
constexpr uint32_t kControlBytes = 0x140, kScanRamBytes = 0x8000, kTableBytes = 0x15C00;

// prefix, then year, month, day, hour, minute and second joined by "_"
// (no zero padding), then ".dat".
std::string DumpFileName(const char* prefix, const HOperationSystem::HLocalTime& when);
// The two little-endian header words, then size bytes of data; false (and
// no file left) when it cannot be written whole.
bool WriteDumpFile(const char* prefix, const void* data, uint32_t size, const uint32_t header[2],
                   const HOperationSystem::HLocalTime& when);
// The FPGA memory gather, then SaveParaMemories.
bool GatherFpgaRam();
// The scan-control memory, the control-register block and the register
// tables of the register image, each into a file of its own.
bool SaveParaMemories();

// The engineers' captures of one stage of the signal chain. Each stops the
// scan, sets its capture bit (and its selector fields) in control word 76,
// sends the control block, lets the front end run for the capture's wait,
// reads the stage's data (by DMA from the backbone board when it is there,
// else the probe's frame buffer), writes it to a dated file behind an
// 8-byte header (the data's bytes, then the capture bit), and gives word
// 76 back. The waits go through the installed clock.
constexpr int32_t kCaptureWord = 76, kAdValueWord = 80;
constexpr uint32_t kCaptureBytes = 0x200000, kDscCaptureBytes = 0x80000, kFpgaRamBytes = 0x400;
// The backbone board's DMA area the captures are read from.
constexpr uint32_t kCaptureDmaArea = 0;
// value to word 80 (0xFFFFFFFF again afterwards), the low 3 bits of the
// selector to bits 16 to 18 of word 76.
bool CaptureAdData(uint32_t value, uint32_t selector);
// The low 3 bits of a to bits 16 to 18 and of b to bits 19 to 21.
bool CaptureBfData(uint32_t a, uint32_t b);
bool CaptureDeData(uint32_t a, uint32_t b);
bool CaptureDsData(uint32_t a, uint32_t b);
bool CaptureIqData();
// The 2 MiB and then the 1 KiB of control block as it stood, followed by
// SaveScanParameters.
bool CaptureRfData();
// The scan converter's 512 KiB after one second.
bool CaptureDscData();
bool SaveScanParameters();
// The front end of this machine offers no parameter read-back, test mode,
// power test, register dump or system-information script: these answer
// as a front end without them does.
bool GetAllParaForFpga();
void SetScanTestMode(int32_t on);
void RunPowerTest(int32_t kind, int32_t letter);
bool DumpFpgaRegisters(const char* path);
void SaveSysInfoScript(const char* path);

}  // namespace HFeMemoryDump
