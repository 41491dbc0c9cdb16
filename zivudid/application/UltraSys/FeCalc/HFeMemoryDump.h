#pragma once
// Service dumps of the front end for the engineers: the FPGA memory gather
// (the front end is switched into its memory-gather mode for a few seconds
// and the 2 MB it delivers are written to "c:\FPGARam<date>.dat"), and the
// three snapshots of the register image that follow it. Everything runs to
// completion on the caller's thread; the waits go through the installed
// clock. A file that cannot be written loses its data silently, and the
// front end is set running again all the same.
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
// The two little-endian header words, then size bytes of data.
bool WriteDumpFile(const char* prefix, const void* data, uint32_t size, const uint32_t header[2],
                   const HOperationSystem::HLocalTime& when);
// The FPGA memory gather, then SaveParaMemories.
void GatherFpgaRam();
// The scan-control memory, the control-register block and the register
// tables of the register image, each into a file of its own.
void SaveParaMemories();

}  // namespace HFeMemoryDump
