#pragma once
// The identity header of the system's own image files: a nested group of
// integer-tagged elements holding the file type ("SFR" single frame, "MFR"
// multi frame), a text of the writer and the product word. A file is taken
// only when its product word is this system's.
#include <cstdint>
#include <memory>

class HFile;
class HGroupElement;

class HSysFileHeader {
 public:
  static constexpr int32_t kFieldBytes = 32;

  HSysFileHeader();
  ~HSysFileHeader();
  HSysFileHeader(const HSysFileHeader&) = delete;
  HSysFileHeader& operator=(const HSysFileHeader&) = delete;

  // Clears every field and sets the product word this system expects (every
  // user passes "T7").
  void Init(const char* expectedProduct);
  // A new group (integer tag 0, nested) of the three fields; false when one
  // could not be added.
  bool Build();
  // Stamps type, text and this system's product word, and writes the group
  // at the file's position.
  bool Write(HFile& file, const char* type, const char* text);
  // Reads one element at the file's position; only a nested group that
  // parses is kept.
  bool Read(HFile& file);
  bool Parse();
  bool IsOwnProduct() const;
  bool Load(const char* path);
  // Writes a file holding only the header, in place of any old one.
  bool Save(const char* path, const char* type, const char* text);

  const char* GetFileType() const { return m_fileType; }
  const char* GetText() const { return m_text; }
  const char* GetProduct() const { return m_product; }
  const HGroupElement* GetGroup() const { return m_group.get(); }

 private:
  std::unique_ptr<HGroupElement> m_group;
  char m_fileType[kFieldBytes];
  char m_text[kFieldBytes];
  char m_product[kFieldBytes];
  char m_expected[kFieldBytes];
};
