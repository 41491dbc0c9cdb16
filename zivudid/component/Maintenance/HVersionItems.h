#pragma once
// The version items the service pages list, the update check compares and
// the shell prints: an id, a display name, the source that reads the
// version and where the about pages show it. Items keep their registration
// order; an id registered twice answers from its first item.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The installed software's own version, as the about page and the version
// code know it.
constexpr const char* kSystemSoftwareVersion = "V2.3.30";

class HVersionGet {
 public:
  virtual ~HVersionGet() = default;
  virtual std::string GetVersion(int32_t id) = 0;
  virtual void SetSource(const char* text) = 0;
};

// The software version, cut before its first blank.
class HVersionFromSystemSoft : public HVersionGet {
 public:
  std::string GetVersion(int32_t id) override;
  void SetSource(const char* text) override { m_source = text; }

 private:
  bool m_read = false;
  std::string m_version;
  std::string m_source;
};

// "Version.txt" of a folder, as written, line ends included; read again on
// every request.
class HVersionFromDirFile : public HVersionGet {
 public:
  std::string GetVersion(int32_t id) override;
  // A folder named without its trailing backslash still means that folder.
  void SetSource(const char* text) override;

 private:
  std::string m_version = "?";
  std::string m_folder;
};

// The version (tag 4) of an update-format file.
class HVersionFromFile : public HVersionGet {
 public:
  std::string GetVersion(int32_t id) override;
  void SetSource(const char* text) override { m_file = text; }

 private:
  std::string m_version = "?";
  std::string m_file;
};

// The version of the static data item with the same id, fetched once.
class HVersionFromStaticData : public HVersionGet {
 public:
  std::string GetVersion(int32_t id) override;
  void SetSource(const char* text) override { m_source = text; }

 private:
  bool m_loaded = false;
  std::string m_version;
  std::string m_source;
};

using HVersionGetFactory = HVersionGet* (*)();
template <class T>
HVersionGet* CreateVersionSource() {
  return new T;
}

// One version item: its name is a static text, translated where it is shown.
struct VersionItemValue {
  int32_t id;
  const char* name;
  std::unique_ptr<HVersionGet> getter;
  int32_t showMode;
};

class HVersionItemManager {
 public:
  // Shown on the About page (0 and 2) or on the About Detail page (1).
  enum ShowMode : int32_t { SHOW_ABOUT = 0, SHOW_DETAIL = 1, SHOW_ABOUT_FIXED = 2 };

  static HVersionItemManager& Instance();
  // The source gets the text only when there is one.
  void Register(int32_t id, const char* name, HVersionGetFactory factory, const char* source, int32_t showMode);
  // Empty for an id never registered.
  std::string GetVersion(int32_t id);
  // Null for an id never registered.
  const char* GetName(int32_t id) const;
  // 1 for an id never registered.
  int32_t GetShowMode(int32_t id) const;
  void ForEach(void (*callback)(int32_t id, void* context), void* context) const;
  // The ids in registration order.
  std::vector<int32_t> Ids() const;
  void Clear() { m_items.clear(); }

 private:
  const VersionItemValue* Find(int32_t id) const;
  std::vector<VersionItemValue> m_items;
};
