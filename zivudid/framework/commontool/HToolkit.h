#pragma once
// Small shared services of the common tool set: the information-handler
// strategy, items that go on the clipboard, text checks, number texts,
// species names, SQL condition texts, hexadecimal texts and byte comparison.
#include <cstdint>
#include <string>
#include <vector>

// How long-running work reports messages, asks questions and shows a waiting
// box without knowing how they are shown. This one does nothing and agrees.
class HInfoHandlerStrategy {
 public:
  virtual ~HInfoHandlerStrategy() = default;
  virtual void ShowMessage(const char* text, const char* caption) {}
  virtual bool Confirm(const char* text, const char* caption, const char* first, const char* second) { return true; }
  virtual void ShowWarning(const char* text) {}
  virtual void ShowError(const char* text) {}
  virtual void ShowWait(const char* text, const char* caption) {}
  virtual void CloseWait() {}
};

// The record a storable item writes itself into and reads itself from.
struct HStorableRecord {
  char tag[4];
  uint32_t size;
  uint8_t* data;
};

// An item that can be copied to the clipboard and pasted from it.
class HStorable {
 public:
  explicit HStorable(const char* tag);
  virtual ~HStorable();
  HStorable(const HStorable&) = delete;
  HStorable& operator=(const HStorable&) = delete;

  // False without data; otherwise the tag and record.size bytes of the data.
  virtual bool SaveTo(HStorableRecord& record) const;
  // Takes a copy of a record with data and this item's tag; otherwise false
  // and empty.
  virtual bool LoadFrom(const HStorableRecord& record);
  virtual uint32_t GetSize() const { return m_size; }
  virtual const uint8_t* GetData() const { return m_data; }
  const char* Tag() const { return m_tag; }

 protected:
  void SetData(const void* data, uint32_t size);

 private:
  char m_tag[4] = {};
  uint32_t m_size = 0;
  uint8_t* m_data = nullptr;
};

// A text item ("TXT"): the text with its terminating NUL.
// A text on the clipboard: its bytes with the terminating NUL.
class HStorableText : public HStorable {
 public:
  explicit HStorableText(const char* text = nullptr) : HStorable("TXT") { SetText(text); }
  void SetText(const char* text);
  std::string GetText() const;
};

bool IsBlankText(const char* text);
bool IsAllDigits(const char* text);
const char* SkipBlanks(const char* text);

// Translated name of species 0 Dog .. 5 Other; none for other indices.
const char* GetSpeciesName(int32_t index);

// The value with exactly decimals (0-10) decimals, rounded half away from
// zero; none for a missing output or a size of 0.
char* FormatFloat(double value, int32_t decimals, int32_t size, char* out);
std::string FormatFloatString(double value, int32_t decimals);
char* FormatSignificant(double value, int32_t digits, int32_t size, char* out);
// 1, 2 or 3 significant digits by size, in at most 4 characters (out of 5 bytes).
char* FormatSmallValue(double value, char* out);
std::string IntToText(int32_t value);

// Upper-case digits; "LowFirst" writes the low half-byte first. No NUL.
void ByteToHexLowFirst(char* out, uint8_t byte);
void BytesToHexLowFirst(char* out, const uint8_t* bytes, int32_t n);
void BytesToHex(char* out, const uint8_t* bytes, int32_t n);
uint8_t HexPairLowFirstToByte(const char* two);
void HexToBytesLowFirst(const char* text, uint8_t* out, int32_t n);
bool TestBit(uint32_t value, int32_t bit);

// Writes the first difference to the console and returns false.
bool CompareBytesVerbose(const uint8_t* origin, const uint8_t* current, int32_t n);
