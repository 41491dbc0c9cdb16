/*
 * Moves four fixed 32-byte text fields between memory and a tagged group element in a file.
 * Writing fills the fields first, then Build turns them into a new group that is written out;
 * reading takes one element, and Parse copies its members back into the fields. Reading succeeds
 * for a foreign product word too, so callers ask IsOwnProduct afterwards.
 */
#include "zivudid/application/shellbase/HSysFileHeader.h"

#include <cstring>

#include "zivudid/peripheral/file/HDataSet.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HFileFind.h"

namespace {

// Field copies keep a NUL inside the field.
void CopyField(char* field, const char* text) {
  // The whole field goes into the file, so bytes of an earlier, longer text must not stay behind
  // the new one.
  std::memset(field, 0, HSysFileHeader::kFieldBytes);
  if (text) std::strncpy(field, text, HSysFileHeader::kFieldBytes - 1);
}

}  // namespace

HSysFileHeader::HSysFileHeader() { Init(""); }
// Defined here because the header only forward-declares HGroupElement, and unique_ptr needs the
// complete type to delete it.
HSysFileHeader::~HSysFileHeader() = default;

void HSysFileHeader::Init(const char* expectedProduct) {
  m_group.reset();
  CopyField(m_fileType, nullptr);
  CopyField(m_text, nullptr);
  CopyField(m_product, nullptr);
  CopyField(m_expected, expectedProduct);
}

bool HSysFileHeader::Build() {
  HIntIDTag tag(0);
  m_group = std::make_unique<HGroupElement>(TAG_KIND_INT, &tag, kGroupLength);
  // Tags 0, 1 and 2 must match the order of the fields array in Parse.
  return AddIntTagValue(m_fileType, kFieldBytes, 0, m_group.get()) &&
         AddIntTagValue(m_text, kFieldBytes, 1, m_group.get()) &&
         AddIntTagValue(m_product, kFieldBytes, 2, m_group.get());
}

bool HSysFileHeader::Write(HFile& file, const char* type, const char* text) {
  CopyField(m_fileType, type);
  CopyField(m_text, text);
  // The writer always stamps this system's own product word.
  std::memcpy(m_product, m_expected, kFieldBytes);
  return Build() && m_group->Write(file);
}

bool HSysFileHeader::Read(HFile& file) {
  m_group.reset();
  HDataSet set(TAG_KIND_INT);
  std::unique_ptr<HElement> element(set.ReadChildElement(file));
  if (!element || !element->IsGroup()) return false;
  // Ownership passes on only after the group check; any other element is still deleted by the
  // unique_ptr.
  m_group.reset(static_cast<HGroupElement*>(element.release()));
  return Parse();
}

bool HSysFileHeader::Parse() {
  if (!m_group || !m_group->GetTag() || !m_group->GetTag()->Equals(HIntIDTag(0))) return false;
  char* fields[] = {m_fileType, m_text, m_product};
  for (int32_t i = 0; i < 3; ++i) {
    char value[kFieldBytes] = {};
    if (!GetIntTagValue(value, kFieldBytes, i, m_group.get())) return false;
    value[kFieldBytes - 1] = '\0';  // a full field from a file still ends inside it
    std::memcpy(fields[i], value, kFieldBytes);
  }
  return true;
}

bool HSysFileHeader::IsOwnProduct() const { return std::strncmp(m_product, m_expected, kFieldBytes) == 0; }

bool HSysFileHeader::Load(const char* path) {
  HFile file;
  if (!path || !file.Open(path, HFile::MODE_READ)) return false;
  return Read(file);
}

bool HSysFileHeader::Save(const char* path, const char* type, const char* text) {
  return WriteFileReplacing(path, [&](HFile& file) { return Write(file, type, text); });
}
