/*
 * Builds and checks the 48-byte header of preset files, gives the measurement stores their file
 * names before loading them, and copies fixed-size table records. A passed header check leaves the
 * stream at the data offset the header names.
 */
#include "zivudid/application/preset/HPresetFramworkInterfaceImp.h"

#include <cstring>

#include "zivudid/peripheral/file/HByteOrder.h"

namespace {
// A text field of the header compares equal only when it holds exactly the
// text and its NUL within the field.
bool FieldIs(const uint8_t* field, size_t width, const char* text) {
  size_t n = std::strlen(text);
  // The width test comes first so that field[n] stays inside the field: "PSD" just fits 4 bytes,
  // with its NUL at index 3. Bytes after the NUL are ignored.
  return n < width && std::memcmp(field, text, n) == 0 && field[n] == 0;
}
}  // namespace

void BuildPsdHeader(uint8_t* h, const char* version) {
  std::memset(h, 0, kPsdHeaderSize);
  PutBE32(h, kPsdHeaderSize);
  std::memcpy(h + 4, "PSD", 3);
  std::memcpy(h + 8, "T7", 2);
  // Copies at most 19 of the field's 20 bytes, so the last one keeps the zero from memset and the
  // text is always terminated.
  std::strncpy(reinterpret_cast<char*>(h + 28), version, 19);
}

bool CheckPresetDataHeader(const uint8_t* h, const char* version) {
  return FieldIs(h + 8, 20, "T7") && FieldIs(h + 4, 4, "PSD") && FieldIs(h + 28, 20, version);
}

// Accepts only version "1L", whatever version BuildPsdHeader was given.
bool HPresetFramworkInterfaceImp::CheckHeader(HIOBuffer& s) {
  uint8_t h[kPsdHeaderSize] = {};
  bool ok = s.Seek(0, 0) && s.Read(h, kPsdHeaderSize) == kPsdHeaderSize && CheckPresetDataHeader(h, "1L");
  uint32_t offset = GetBE32(h);
  // An offset below 48 would point back into the header; a larger one is followed, so 64 skips 16
  // more bytes.
  ok = ok && offset >= static_cast<uint32_t>(kPsdHeaderSize) && s.Seek(offset, 0);
  if (!ok) s.Close();
  return ok;
}

bool HPresetFramworkInterfaceImp::LoadCommonMeasPreset(HDataServerBase& store, const char* folder) {
  store.SetFolderName(folder);
  store.SetFileName("MeasPreset.PSD");
  return store.Load();
}

// Sets no folder, unlike LoadCommonMeasPreset; the store's current one stays.
bool HPresetFramworkInterfaceImp::LoadObFormulaPreset(HDataServerBase& store) {
  store.SetFileName("ObFormula.PSD");
  return store.Load();
}

bool HPresetFramworkInterfaceImp::LoadMeasOptionPreset(HDataServerBase& store) {
  store.SetFileName("MeasOption.PSD");
  return store.Load();
}

bool HPresetFramworkInterfaceImp::LoadObTablePreset(HDataServerBase& store) {
  store.SetFileName("ObGAFGTable.PSD");
  return store.Load();
}

void HPresetFramworkInterfaceImp::ConvertEntries(const uint8_t* source, uint8_t* target, int32_t count) {
  // Entry 2 copies bytes 24-33 and leaves 34-35 alone.
  for (int32_t i = 0; i < count; ++i) std::memcpy(target + 12 * i, source + 12 * i, 10);
}

// The block comes from new[], so it must be released with delete[]; length is output only.
uint8_t* HPresetFramworkInterfaceImp::CopyShortRecord(const uint8_t* source, int32_t& length) {
  length = 36;
  auto* block = new uint8_t[36];
  std::memcpy(block, source, 36);
  return block;
}

uint8_t* HPresetFramworkInterfaceImp::CopyLongRecord(const uint8_t* source, int32_t& length) {
  length = 712;
  auto* block = new uint8_t[712];
  std::memcpy(block, source, 712);
  return block;
}

// The target must already hold 712 bytes and not overlap the source.
void HPresetFramworkInterfaceImp::LoadLongRecord(const uint8_t* source, uint8_t* target) { std::memcpy(target, source, 712); }
void HPresetFramworkInterfaceImp::LoadShortRecord(const uint8_t* source, uint8_t* target) { std::memcpy(target, source, 36); }
