#pragma once
// The data the engineering console exchanges with the service PC beyond
// plain texts: the 265-byte snapshot of the front-end record, file packets
// (a file with two names) and the captured image data. Files the console
// reads or writes lie in its service folder only.
//
// Setting (environment configuration):
//   FE_CONSOLE_FOLDER  the service folder (default D:\SERVICE)
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct FeParaInfo;

constexpr size_t kParaSnapshotBytes = 265;
constexpr uint32_t kParaSnapshotDotsPerLine = 480;
constexpr size_t kFilePacketHead = 12;
// Names in a packet are system paths of at most this many characters.
constexpr size_t kFilePacketNameMax = 255;
// A file the console sends is at most one message's payload.
constexpr uint32_t kFilePacketMaxBytes = 0xA00000;

// An owned byte buffer that the routines below fill.
struct HConsoleDataBlock {
  std::vector<uint8_t> bytes;
  bool Empty() const { return bytes.empty(); }
};

// The snapshot of the record, little-endian and packed; its reserved bytes
// are zero.
void FillParaSnapshot(const FeParaInfo& info, uint8_t out[kParaSnapshotBytes]);

// The one gate of everything the console reaches the machine with (script
// commands, files, probe packages, captures): open only while a service
// login allows the shell. A refusal is logged with what was refused.
bool ConsoleServiceAllowed(const char* what);

// The service folder as a system path ending in a backslash.
std::string ConsoleServiceFolder();
// A name from the PC or a script as a system path inside the service folder:
// a relative name is placed in it, a path with a drive letter must already
// lie in it. False for "..", empty or odd components, names too long, and
// paths through a symbolic link.
bool ResolveServicePath(const std::string& name, std::string& systemPath);

// Writes the bytes to a file of the service folder, its missing folders made
// first, through a temporary renamed into place; false (nothing left behind)
// for a refused name or a failed write.
bool WriteServiceFile(const std::string& name, const uint8_t* data, size_t size);

// The file at path (inside the service folder) with the two names; false
// and the block untouched when it does not open or is too large.
bool BuildFilePacket(HConsoleDataBlock& block, const char* path, const char* text);
// Writes the packet's data to its second name, as WriteServiceFile does.
// False for a packet whose offsets or names do not fit in it, a refused
// path or a failed write.
bool WriteFilePacket(const uint8_t* packet, uint32_t size);

// The capture collected into one block: the simulated board's image, its
// parameter text and scan frames as the "2222" stream (HMemSimIO); false
// when nothing was collected.
bool CaptureImageData(HConsoleDataBlock& block);

