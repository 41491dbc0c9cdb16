#pragma once
// The diagnosis templates: named pairs of texts (findings and prompt) under
// named types, one text file per type in the interface language's folder
// beside the program. Loaded once; changes are written by SaveAll, while
// renaming and deleting a type act on its file at once.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A diagnosis template: its type, its name and its two texts.
struct DigTemplateElem {
  std::string name;
  std::string typeName;
  std::string findings;
  std::string prompt;
};

struct DigTemplateType {
  bool modified = false;
  std::string name;
  std::vector<std::unique_ptr<DigTemplateElem>> elems;
};

class DigTemplateStore {
 public:
  enum Result : int32_t {
    RESULT_ADDED = 0,
    RESULT_TYPE_EXISTS = 0,
    RESULT_NO_TYPE = 1,
    RESULT_NAME_EXISTS = 2,
    // A text the file could not give back: too long, or holding a tag.
    RESULT_TEXT_REFUSED = 3,
    RESULT_LIST_FAILED = 4,
    RESULT_TYPE_ADDED = 5,
    // A type name that is not one plain file name.
    RESULT_NAME_REFUSED = 6,
  };
  // What the file's reader keeps of each text.
  static constexpr size_t kMaxName = 63, kMaxFindings = 2047, kMaxPrompt = 511;
  // The language code of the folder "DigTemplate" (else "DigTemplate_en").
  static constexpr int32_t kChineseLanguage = 13;

  // The program's store, loaded on first use.
  static DigTemplateStore& Instance();
  DigTemplateStore() = default;
  DigTemplateStore(const DigTemplateStore&) = delete;
  DigTemplateStore& operator=(const DigTemplateStore&) = delete;

  // Reads the folder of the interface language (made when missing); the
  // folder read is where every later write goes.
  void Load();
  void Load(int32_t languageCode);
  void Clear() { m_types.clear(); }
  std::vector<DigTemplateType*> GetTypes() const;
  DigTemplateType* FindType(const std::string& name) const;
  static DigTemplateElem* FindElem(const DigTemplateType* type, const std::string& name);
  bool AddType(const std::string& name);
  bool AddTemplate(const std::string& typeName, const DigTemplateElem& elem);
  void GetTemplate(const std::string& typeName, const std::string& name, DigTemplateElem& out) const;
  // False when either is missing or a text is refused.
  bool UpdateTemplate(const std::string& typeName, const std::string& oldName, const DigTemplateElem& elem);
  // False for a missing type, an unusable new name or one another type has.
  bool RenameType(const std::string& oldName, const std::string& newName);
  bool DeleteType(const std::string& name);
  bool DeleteTemplate(const std::string& typeName, const std::string& name);
  // Writes every changed type; false when a file could not be written, whose
  // type then stays marked as changed.
  bool SaveAll();
  int32_t LastResult() const { return m_lastResult; }
  const std::string& GetFolder() const { return m_folder; }

  // One plain file name: not empty, at most kMaxName bytes, no path
  // separators, drive or wildcard characters, control bytes or "."/"..".
  static bool IsSafeTypeName(const std::string& name);
  // Whether the file gives the template back as it is.
  static bool IsStorable(const DigTemplateElem& elem);
  // The folder (system path) of a language.
  static std::string FolderFor(int32_t languageCode);
  // The file's text of a type, and a file's text read into a type (false
  // when a tag is missing; the type then holds nothing).
  static std::string FormatTypeText(const DigTemplateType& type);
  static bool ParseTypeText(const std::string& text, DigTemplateType& type);

 private:
  std::string FilePath(const std::string& typeName) const { return m_folder + typeName + ".txt"; }
  // The files of the folder whose names end in ".txt" in any case.
  static std::vector<std::string> ListTxtFiles(const std::string& folder);
  // The type's whole file, written over what it held; false when it could
  // not be written.
  bool WriteTypeFile(const DigTemplateType& type) const;

  std::vector<std::unique_ptr<DigTemplateType>> m_types;
  std::string m_folder;
  int32_t m_lastResult = 0;
};
