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
// The FPGA memory gather (headed by its size), then SaveParaMemories.
bool GatherFpgaRam();
// The scan-control memory, the control-register block and the register
// tables of the register image, each into a file of its own.
bool SaveParaMemories();

// The engineers' gathers of one stage of the signal chain. Each stops the
// scan, sets its bit (and its selector fields) in the gather word, turns
// gathering on, sends the control block, lets the front end run for the
// gather's wait, reads the stage's data (by DMA from the backbone board
// when it is there, else the probe's frame buffer), writes it to a dated
// file behind an 8-byte header (the mode code, then the AD channel or 0),
// then stops the scan, clears its bit (the selectors stay), turns
// gathering off, sends the block again and runs the scan. The waits go
// through the installed clock.
constexpr int32_t kChannelWord = 17, kDscHeadWord = 59;
constexpr uint32_t kCaptureBytes = 0x200000, kDscCaptureBytes = 0x80000;
// The backbone board's DMA area the gathers are read from.
constexpr uint32_t kCaptureDmaArea = 0;
// The front end's depth code (the B sample-rate divisor), down-sampling
// rate and PW frequency code, a low byte each, in bytes 0 to 2.
uint32_t ModeCode();
// The channel goes to the channel word (0xFFFFFFFF again afterwards), the
// low 3 bits of the selector to bits 16 to 18 of the gather word.
bool GatherAdData(uint32_t channel, uint32_t selector);
// The low 3 bits of a to bits 16 to 18 and of b to bits 19 to 21. It tells
// the console "Rate Start." once the front end runs for it and "ReadImg
// End." once its data is read.
bool GatherBfData(uint32_t a, uint32_t b);
bool GatherDeData(uint32_t a, uint32_t b);
bool GatherDsData(uint32_t a, uint32_t b);
bool GatherIqData();
// The scan converter's 512 KiB after one second, headed by control word 59.
bool GatherDscData();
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
