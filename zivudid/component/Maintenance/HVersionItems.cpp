/*
 * Answers version questions by id: the manager walks its items in registration order, takes the
 * first one with that id and lets its getter fetch the text from the software constant, a folder's
 * text file, an update file's header or the static data registry. The getters for the constant and
 * for static data keep their first answer, while the two file getters go back to the file on each
 * request and fall back on the last text they got. Register makes each getter and gives it its
 * source before it can be asked.
 */
#include "zivudid/component/Maintenance/HVersionItems.h"

#include "zivudid/component/Maintenance/HSystemDataRegistry.h"
#include "zivudid/component/UpdateFrame/HUpdateFileChecker.h"
#include "zivudid/peripheral/file/HFile.h"

namespace {
// A version file holds one short text; a longer one is cut to what fits.
constexpr int32_t kVersionFileBytes = 254;
}  // namespace

std::string HVersionFromSystemSoft::GetVersion(int32_t) {
  if (!m_read) {
    m_version = kSystemSoftwareVersion;
    // Without a blank, find gives npos and substr keeps the whole text, so "V2.3.30" comes through
    // uncut.
    m_version = m_version.substr(0, m_version.find(' '));
    m_read = true;
  }
  return m_version;
}

void HVersionFromDirFile::SetSource(const char* text) {
  m_folder = text;
  if (!m_folder.empty() && m_folder.back() != '\\') m_folder += '\\';
}

std::string HVersionFromDirFile::GetVersion(int32_t) {
  HFile file;
  if (file.Open((m_folder + "Version.txt").c_str(), HFile::MODE_READ)) {
    char text[kVersionFileBytes + 1] = {};
    const int32_t got = file.Read(text, kVersionFileBytes);
    // A failed read keeps the earlier text, "?" at first; a read of 0 bytes gives an empty
    // version.
    if (got >= 0) m_version.assign(text, static_cast<size_t>(got));
  }
  return m_version;
}

std::string HVersionFromFile::GetVersion(int32_t) {
  HBufferUpdateFileChecker checker;
  // Only the header matters here: a payload that fails its sum still names its version.
  checker.CheckContent(m_file.c_str());
  // The tag is 4 only when the header held a version shorter than 10 bytes; otherwise the earlier
  // text stays.
  if (checker.GetInfo().versionTag == 4) m_version = checker.GetInfo().version;
  return m_version;
}

std::string HVersionFromStaticData::GetVersion(int32_t id) {
  if (!m_loaded) {
    m_version = HSystemDataManager::Instance().GetVersion(id);
    m_loaded = true;
  }
  return m_version;
}

HVersionItemManager& HVersionItemManager::Instance() {
  static HVersionItemManager registry;
  return registry;
}

void HVersionItemManager::Register(int32_t id, const char* name, HVersionGetFactory factory, const char* source,
                                int32_t showMode) {
  if (!factory) return;
  std::unique_ptr<HVersionGet> getter(factory());
  if (source) getter->SetSource(source);
  // The name is kept as a bare pointer, so its text must outlive the item.
  m_items.push_back(VersionItemValue{id, name, std::move(getter), showMode});
}

const VersionItemValue* HVersionItemManager::Find(int32_t id) const {
  for (const VersionItemValue& item : m_items)
    if (item.id == id) return &item;
  return nullptr;
}

std::string HVersionItemManager::GetVersion(int32_t id) {
  const VersionItemValue* item = Find(id);
  return item ? item->getter->GetVersion(id) : std::string();
}

const char* HVersionItemManager::GetName(int32_t id) const {
  const VersionItemValue* item = Find(id);
  return item ? item->name : nullptr;
}

int32_t HVersionItemManager::GetShowMode(int32_t id) const {
  const VersionItemValue* item = Find(id);
  return item ? item->showMode : SHOW_DETAIL;
}

void HVersionItemManager::ForEach(void (*callback)(int32_t id, void* context), void* context) const {
  for (const VersionItemValue& item : m_items) callback(item.id, context);
}

std::vector<int32_t> HVersionItemManager::Ids() const {
  std::vector<int32_t> ids;
  for (const VersionItemValue& item : m_items) ids.push_back(item.id);
  return ids;
}
