/*
 * Keeps report text templates in memory, grouped by type, and mirrors each type in one tagged text
 * file. Loading picks a folder by language, lists its text files and parses each into a type;
 * m_folder then decides where later writes, renames and deletions go, so a load must come before
 * them. Adding, updating and deleting templates change memory and mark the type as modified, and
 * SaveAll formats and writes the marked types. The name and text checks exist so that what is
 * written can be parsed back unchanged.
 */
#include "zivudid/application/report/DigTemplateStore.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "src/kernel/HObject.h"
#include "zivudid/application/preset/HLocalePresetServer.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/framework/commontool/tasks/HFileTool.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HFileError.h"
#include "zivudid/peripheral/file/HFileFind.h"

namespace {
constexpr const char* kDigProgramFolder = "C:\\Corbanite\\app\\exe\\";
constexpr uint16_t kDigLanguageField = 24;
// The size of a record with three empty texts as FormatTypeText writes it: 39 bytes of tags and
// three line ends of 2 bytes.
constexpr size_t kDigSmallestRecord = 45;
constexpr uint8_t kDigDirectoryAttribute = 0x10;
const char* const kDigTags[] = {"<name>", "</name>", "<find>", "</find>", "<prom>", "</prom>"};

bool HasTxtExtension(const char* name) {
  const size_t n = std::strlen(name);
  if (n < 4) return false;
  std::string ext(name + n - 4);
  // The cast to unsigned char is required: tolower is undefined for negative values, which bytes
  // above 0x7F can be.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".txt";
}

// The field between open and close, searched from the start of text; npos
// in end when either tag is missing.
std::string Field(const std::string& text, const char* open, const char* close, size_t limit, size_t& end) {
  const size_t a = text.find(open);
  if (a == std::string::npos) {
    end = std::string::npos;
    return {};
  }
  const size_t b = text.find(close, a + 1);
  if (b == std::string::npos) {
    end = std::string::npos;
    return {};
  }
  // The end lies behind the closing tag even when the text is cut below, so the caller skips the
  // whole field and not just the part kept.
  end = b + std::strlen(close);
  const size_t from = a + std::strlen(open);
  std::string field = b > from ? text.substr(from, b - from) : std::string();
  // The reader's buffer: up to the first zero byte, within its size.
  field = field.substr(0, std::min(field.find('\0'), limit));
  return field;
}

bool HoldsTag(const std::string& text) {
  for (const char* tag : kDigTags)
    if (text.find(tag) != std::string::npos) return true;
  // A zero byte counts like a tag because Field would cut the text there.
  return text.find('\0') != std::string::npos;
}

bool ReadWholeFile(const std::string& path, std::string& text) {
  HFile file;
  if (!file.Open(path.c_str(), HFile::MODE_READ)) return false;
  const int64_t size = file.GetSize();
  // The 64 MiB limit also keeps the size within the int32_t that Read takes.
  if (size < 0 || size > (64 << 20)) return false;
  text.resize(static_cast<size_t>(size));
  const bool ok = size == 0 || file.Read(text.data(), static_cast<int32_t>(size)) == static_cast<int32_t>(size);
  file.Close();
  return ok;
}

// Written beside the file and put in its place, so that no half-written file
// ever stands under the type's name.
bool ReplaceWholeFile(const std::string& path, const std::string& text) {
  // A leftover of this name ends in ".new", so ListTxtFiles does not take it for a type.
  const std::string temp = path + ".new";
  HFile file;
  if (!file.Open(temp.c_str(), HFile::MODE_CREATE_TRUNCATE)) return false;
  bool ok = text.empty() || file.Write(text.data(), static_cast<int32_t>(text.size())) == static_cast<int32_t>(text.size());
  // The call stands left of && so that Flush, and Close after it, still run when an earlier step
  // has failed.
  ok = file.Flush() && ok;
  ok = file.Close() && ok;
  HFsObj fs;
  if (ok) ok = fs.ReplaceFile(temp.c_str(), path.c_str());
  if (!ok) fs.DeleteFile(temp.c_str());
  return ok;
}
}  // namespace

DigTemplateStore& DigTemplateStore::Instance() {
  // The static is initialised once, and the store is loaded before any caller gets it. It is never
  // deleted, so it stays usable until the process ends.
  static DigTemplateStore* store = [] {
    auto* s = new DigTemplateStore;
    s->Load();
    return s;
  }();
  return *store;
}

std::string DigTemplateStore::FolderFor(int32_t language) {
  return std::string(kDigProgramFolder) + (language == kChineseLanguage ? "DigTemplate\\" : "DigTemplate_en\\");
}

bool DigTemplateStore::IsSafeTypeName(const std::string& name) {
  if (name.empty() || name.size() > kMaxName || name == "." || name == "..") return false;
  // As unsigned values, bytes from 0x80 up pass the control test, so names outside ASCII are
  // accepted.
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7F || std::strchr("\\/:*?\"<>|", c)) return false;
  // A host or a Windows file system would drop trailing dots and blanks.
  return name.back() != '.' && name.back() != ' ' && !HoldsTag(name);
}

bool DigTemplateStore::IsStorable(const DigTemplateElem& e) {
  // The limits are inclusive: 2047 bytes of findings are accepted and 2048 refused, as Field would
  // cut the last one. Findings and prompt may be empty, the name may not.
  return !e.name.empty() && e.name.size() <= kMaxName && e.findings.size() <= kMaxFindings &&
         e.prompt.size() <= kMaxPrompt && !HoldsTag(e.name) && !HoldsTag(e.findings) && !HoldsTag(e.prompt);
}

void DigTemplateStore::Load() {
  HObject asker;
  Load(static_cast<int32_t>(asker.SendMail(LOCALE_STORE_ID, MAIL_LOCALE_LANGUAGE_FIELD, kDigLanguageField, 0)));
}

void DigTemplateStore::Load(int32_t language) {
  // Unsaved changes are dropped here, and pointers obtained from GetTypes, FindType or FindElem
  // become invalid.
  Clear();
  m_folder = FolderFor(language);
  HFsObj fs;
  const std::string folder = m_folder.substr(0, m_folder.size() - 1);
  if (!fs.IsDirectory(folder.c_str())) {
    // A folder that had to be made leaves an empty store and no error code, whereas an existing
    // folder without text files reports RESULT_LIST_FAILED below.
    if (!CreateFolderPath(m_folder.c_str())) m_lastResult = RESULT_LIST_FAILED;
    return;
  }
  const std::vector<std::string> names = ListTxtFiles(m_folder);
  if (names.empty()) {
    m_lastResult = RESULT_LIST_FAILED;
    return;
  }
  for (const std::string& file : names) {
    std::string text;
    // A file that cannot be read, or that lacks a tag, is passed over whole and the others still
    // load.
    if (!ReadWholeFile(m_folder + file, text)) continue;
    auto type = std::make_unique<DigTemplateType>();
    // The name must be set before parsing, because ParseTypeText copies it into every template.
    type->name = file.substr(0, file.size() - 4);
    if (ParseTypeText(text, *type)) m_types.push_back(std::move(type));
  }
}

std::vector<std::string> DigTemplateStore::ListTxtFiles(const std::string& folder) {
  // The extension is matched whatever its case.
  std::vector<std::string> names;
  HFileFind find;
  HFindRecord record;
  for (bool more = find.FindFirst((folder + "*").c_str(), record); more; more = find.FindNext(record))
    if (!(record.attribute & kDigDirectoryAttribute) && HasTxtExtension(record.name)) names.push_back(record.name);
  find.Close();
  return names;
}

bool DigTemplateStore::WriteTypeFile(const DigTemplateType& type) const {
  return ReplaceWholeFile(FilePath(type.name), FormatTypeText(type));
}

bool DigTemplateStore::ParseTypeText(const std::string& whole, DigTemplateType& type) {
  std::string text = whole;
  std::vector<std::unique_ptr<DigTemplateElem>> elems;
  // Each round takes one record off the front. After the last one only its line end of 2 bytes
  // remains, which stops the loop. An empty file gives a type without templates and counts as
  // success.
  while (text.size() > kDigSmallestRecord) {
    size_t nameEnd = 0, findEnd = 0, promEnd = 0;
    auto elem = std::make_unique<DigTemplateElem>();
    // All three searches start at the front of the remaining text, so a tag inside a text would be
    // taken for a field's border; HoldsTag keeps such texts out.
    elem->name = Field(text, "<name>", "</name>", kMaxName, nameEnd);
    elem->findings = Field(text, "<find>", "</find>", kMaxFindings, findEnd);
    elem->prompt = Field(text, "<prom>", "</prom>", kMaxPrompt, promEnd);
    if (nameEnd == std::string::npos || findEnd == std::string::npos || promEnd == std::string::npos) {
      type.elems.clear();
      return false;
    }
    elem->typeName = type.name;
    elems.push_back(std::move(elem));
    text.erase(0, promEnd);
  }
  // Templates reach the type only after the whole text has parsed. They are appended, so the
  // caller passes a type that is still empty.
  for (auto& e : elems) type.elems.push_back(std::move(e));
  return true;
}

std::string DigTemplateStore::FormatTypeText(const DigTemplateType& type) {
  std::string text;
  for (const auto& e : type.elems)
    text += "<name>" + e->name + "</name>\r\n<find>" + e->findings + "</find>\r\n<prom>" + e->prompt + "</prom>\r\n";
  return text;
}

std::vector<DigTemplateType*> DigTemplateStore::GetTypes() const {
  std::vector<DigTemplateType*> types;
  // The store keeps ownership. Adding types does not move the objects, so a pointer holds until
  // its type is deleted or the store is cleared or loaded again.
  for (const auto& t : m_types) types.push_back(t.get());
  return types;
}

DigTemplateType* DigTemplateStore::FindType(const std::string& name) const {
  for (const auto& t : m_types)
    if (t->name == name) return t.get();
  return nullptr;
}

DigTemplateElem* DigTemplateStore::FindElem(const DigTemplateType* type, const std::string& name) {
  // Accepting null lets callers pass the result of FindType straight in.
  if (!type) return nullptr;
  for (const auto& e : type->elems)
    if (e->name == name) return e.get();
  return nullptr;
}

bool DigTemplateStore::AddType(const std::string& name) {
  if (!IsSafeTypeName(name)) {
    m_lastResult = RESULT_NAME_REFUSED;
    return false;
  }
  if (FindType(name)) {
    // This code and RESULT_ADDED are both 0, so the return value has to be read before LastResult.
    m_lastResult = RESULT_TYPE_EXISTS;
    return false;
  }
  auto type = std::make_unique<DigTemplateType>();
  type->name = name;
  // Marked at once, so SaveAll creates a file even for a type without templates, and the next load
  // finds it again.
  type->modified = true;
  m_types.push_back(std::move(type));
  m_lastResult = RESULT_TYPE_ADDED;
  return true;
}

bool DigTemplateStore::AddTemplate(const std::string& typeName, const DigTemplateElem& elem) {
  DigTemplateType* type = FindType(typeName);
  if (!type) {
    m_lastResult = RESULT_NO_TYPE;
    return false;
  }
  if (FindElem(type, elem.name)) {
    m_lastResult = RESULT_NAME_EXISTS;
    return false;
  }
  if (!IsStorable(elem)) {
    m_lastResult = RESULT_TEXT_REFUSED;
    return false;
  }
  auto added = std::make_unique<DigTemplateElem>(elem);
  // The typeName in the caller's copy is replaced by the type it was added to.
  added->typeName = typeName;
  type->elems.push_back(std::move(added));
  type->modified = true;
  m_lastResult = RESULT_ADDED;
  return true;
}

void DigTemplateStore::GetTemplate(const std::string& typeName, const std::string& name, DigTemplateElem& out) const {
  // When nothing matches, out keeps what it held; on a match only its two texts are set.
  if (const DigTemplateElem* found = FindElem(FindType(typeName), name)) {
    out.findings = found->findings;
    out.prompt = found->prompt;
  }
}

bool DigTemplateStore::UpdateTemplate(const std::string& typeName, const std::string& oldName,
                                      const DigTemplateElem& elem) {
  DigTemplateType* type = FindType(typeName);
  DigTemplateElem* found = FindElem(type, oldName);
  // A missing type or template leaves m_lastResult as it was, so the code then belongs to an
  // earlier call.
  if (!found) return false;
  if (!IsStorable(elem)) {
    m_lastResult = RESULT_TEXT_REFUSED;
    return false;
  }
  found->name = elem.name;
  found->findings = elem.findings;
  found->prompt = elem.prompt;
  type->modified = true;
  return true;
}

bool DigTemplateStore::RenameType(const std::string& oldName, const std::string& newName) {
  DigTemplateType* type = FindType(oldName);
  if (!type) return false;
  // Two types never share one file.
  if (!IsSafeTypeName(newName) || FindType(newName)) {
    m_lastResult = IsSafeTypeName(newName) ? RESULT_NAME_EXISTS : RESULT_NAME_REFUSED;
    return false;
  }
  HFsObj fs;
  const bool existed = fs.IsFileExist(FilePath(oldName).c_str());
  // A file that keeps its old name would be loaded again under it: the type
  // keeps that name too.
  if (existed && !fs.Rename(FilePath(oldName).c_str(), FilePath(newName).c_str())) return false;
  type->name = newName;
  // The result tells whether a file was renamed. A type just added has none yet: it takes the new
  // name in memory, the call gives false, and SaveAll later writes the file under that name.
  return existed;
}

bool DigTemplateStore::DeleteType(const std::string& name) {
  auto it = std::find_if(m_types.begin(), m_types.end(), [&](const auto& t) { return t->name == name; });
  if (it == m_types.end()) return false;
  // The file goes first because name may refer to the string inside the type that erase destroys.
  HFsObj().DeleteFile(FilePath(name).c_str());
  m_types.erase(it);
  return true;
}

bool DigTemplateStore::DeleteTemplate(const std::string& typeName, const std::string& name) {
  DigTemplateType* type = FindType(typeName);
  if (!type) return false;
  auto it = std::find_if(type->elems.begin(), type->elems.end(), [&](const auto& e) { return e->name == name; });
  if (it == type->elems.end()) return false;
  type->elems.erase(it);
  // The file changes only at the next SaveAll; with the last template gone it is written empty and
  // the type remains.
  type->modified = true;
  return true;
}

bool DigTemplateStore::SaveAll() {
  bool ok = true;
  if (!m_folder.empty() && !m_types.empty()) CreateFolderPath(m_folder.c_str());
  for (const auto& type : m_types) {
    if (!type->modified) continue;
    // A failed write does not stop the loop. That type keeps its mark, so the next SaveAll tries
    // it again.
    if (WriteTypeFile(*type))
      type->modified = false;
    else
      ok = false;
  }
  return ok;
}
