#pragma once
// B frames through the enhancement library. The binding loads the library
// the environment configuration names under "Enhance" once for the process
// (a base name, looked up beside the program only) and keeps one library
// instance per object; the processor lays a frame out the way the library
// wants it (width a multiple of 4, lines a multiple of its block height),
// calls it and writes the result back, or passes the frame through when
// enhancement is off, no library is there or the frame is too small.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/component/ultrasys/src/algorithm/HBeImgRecord.h"

// The three entry points of the library.
struct HBEnhanceEntries {
  intptr_t (*instance)() = nullptr;
  void (*destroy)(intptr_t) = nullptr;
  int32_t (*enhance)(intptr_t, uint8_t* out, const uint8_t* in, int32_t width, int32_t lines,
                     const uint8_t* block) = nullptr;
  bool Complete() const { return instance && destroy && enhance; }
};

class HBEnhanceAlgmDll {
 public:
  // Binds the configured library (loading it when no object holds it yet).
  HBEnhanceAlgmDll();
  // Binds given entry points (a library already at hand).
  explicit HBEnhanceAlgmDll(const HBEnhanceEntries& entries);
  virtual ~HBEnhanceAlgmDll();
  HBEnhanceAlgmDll(const HBEnhanceAlgmDll&) = delete;
  HBEnhanceAlgmDll& operator=(const HBEnhanceAlgmDll&) = delete;

  bool HasInstance() const { return m_bound; }
  int32_t Enhance(uint8_t* out, const uint8_t* in, int32_t width, int32_t lines, const uint8_t* block);

  // Where a configured base name is looked for: the program's folder, or the
  // folder given here (tests). A name with a path in it is refused.
  static void SetLibraryFolder(const std::string& folder);
  static std::string LibraryPath(const char* configured);
  static int32_t LiveInstances();

 private:
  HBEnhanceEntries m_entries;
  intptr_t m_instance = 0;
  bool m_bound = false;
  bool m_fromLibrary = false;
};

class HBEnhanceProcessor {
 public:
  HBEnhanceProcessor();
  explicit HBEnhanceProcessor(const HBEnhanceEntries& entries);

  // source: n lines of stride s bytes, columns a..b enhanced. block: the
  // parameter block (ENH_BLOCK_BYTES).
  void EnhanceFrame(uint8_t* destination, const uint8_t* source, int32_t n, int32_t a, int32_t b, int32_t s,
                    const uint8_t* block);
  // Whether EnhanceFrame would change the lines; when not, it only copies
  // them, and a caller that can read the source itself needs no copy.
  bool Enhances(int32_t n, int32_t a, int32_t b, int32_t s, const uint8_t* block) const;
  void Resize(int32_t lines, int32_t width);
  bool HasLibrary() const { return m_dll.HasInstance(); }
  // Reallocations so far (the buffers stay while the padded size does).
  int32_t Resizes() const { return m_resizes; }

 private:
  HBEnhanceAlgmDll m_dll;
  std::vector<uint8_t> m_in, m_out;
  int32_t m_lines = 0, m_width = 0;
  int32_t m_resizes = 0;
};

// The parameter block's 32-bit fields, read little-endian.
int32_t EnhBlockInt(const uint8_t* block, int32_t offset);
void SetEnhBlockInt(uint8_t* block, int32_t offset, int32_t value);
