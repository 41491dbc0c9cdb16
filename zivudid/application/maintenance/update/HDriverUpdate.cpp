#include "zivudid/application/maintenance/update/HDriverUpdate.h"

#include <algorithm>
#include <memory>

#include "src/kernel/HEnvironmentConfig.h"
#include "src/kernel/HObject.h"
#include "src/kernel/HResManager.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/application/maintenance/update/HDeviceInstall.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/peripheral/file/HDataSet.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HFileFind.h"
#include "zivudid/peripheral/file/HFileUtil.h"

namespace {
constexpr int32_t kInstallFailed = 36, kFailed = 68;
constexpr uint32_t kFirstFileGroup = 0xF0000000u, kNameTag = 0xE0000000u, kContentTag = 0xE0000002u;
constexpr int32_t kBlock = 2048;

std::string WorkFolder() {
  const char* value = HEnvironmentConfig::Instance().GetValue("UpdateTempDir");
  std::string folder = value ? value : "";
  while (!folder.empty() && folder.back() == '\\') folder.pop_back();
  return folder;
}

HElement* Child(HElement* group, uint32_t tag) {
  HIntIDTag t(static_cast<int32_t>(tag));
  return group ? group->FindChild(t) : nullptr;
}

// A value's bytes, from memory or from the package.
bool ValueOf(HElement* e, HFile& package, std::string& out) {
  if (!e || e->IsGroup()) return false;
  out.assign(e->GetLength(), '\0');
  if (e->IsIndex()) {
    const int64_t at = static_cast<HIndexElement*>(e)->GetOffset();
    return out.empty() || (package.Seek(at, 0) == at &&
                           package.Read(out.data(), static_cast<int32_t>(out.size())) == static_cast<int32_t>(out.size()));
  }
  if (!out.empty()) static_cast<HSingleElement*>(e)->CopyValue(out.data());
  return true;
}
}  // namespace

void NormalizePackedName(std::string& name) {
  std::replace(name.begin(), name.end(), '-', '_');
  std::replace(name.begin(), name.end(), ' ', '_');
}

bool HDriverUpdate::ParsePackage(HFile& package) {
  m_files.clear();
  m_totalSize = 0;
  HDataSet set(TAG_KIND_INT);
  set.SetLazyLoadThreshold(10);
  set.SetReadEnd(package.GetSize());
  if (package.Seek(0, 0) != 0) return false;
  set.Read(package);
  HElement* payload = Child(&set, 7);
  if (!payload || !payload->IsGroup()) return false;
  bool lastRead = false;
  for (uint32_t n = kFirstFileGroup; n != 0; ++n) {
    HElement* group = Child(payload, n);
    if (!group) break;
    lastRead = false;
    HInfFile record;
    std::string name;
    HElement* content = Child(group, kContentTag);
    if (!ValueOf(Child(group, kNameTag), package, name) || !content || content->IsGroup()) continue;
    name = name.substr(0, name.find('\0'));
    const std::string packed = name;
    if (name.empty() || name[0] != '\\') name = "\\" + name;
    NormalizePackedName(name);
    // Only names that stay inside the work folder are unpacked.
    if (!IsPackedNameInside(name.substr(1))) continue;
    const size_t dot = packed.rfind('.');
    record.inf = (dot == std::string::npos ? packed : packed.substr(dot + 1)) == "inf";
    record.name = name;
    record.size = content->GetLength();
    record.inFile = content->IsIndex();
    if (record.inFile) {
      record.offset = static_cast<uint32_t>(static_cast<HIndexElement*>(content)->GetOffset());
    } else if (!ValueOf(content, package, record.content)) {
      continue;
    }
    m_totalSize += record.size;
    m_files.push_back(std::move(record));
    lastRead = true;
  }
  return lastRead;
}

bool HDriverUpdate::ExtractFiles(HFile& package, const std::string& folder) {
  HObject sender;
  sender.SendMail(PROGRESS_BAR_MANAGER_ID, RES_MAIL_APPLY, 0, static_cast<intptr_t>(m_totalSize / kBlock + 1));
  bool ok = !m_files.empty();
  std::vector<uint8_t> buffer(kBlock);
  HFsObj fs;
  for (const HInfFile& f : m_files) {
    if (!ok) break;
    const std::string target = folder + f.name;
    if (f.inf) m_infPaths.push_back(target);
    ok = fs.MakeParentFolders(target.c_str());
    HFile out;
    if (!ok || !out.Open(target.c_str(), HFile::MODE_CREATE_TRUNCATE)) {
      ok = false;
      break;
    }
    if (!f.inFile) {
      ok = f.content.empty() || out.Write(f.content.data(), static_cast<int32_t>(f.content.size())) ==
                                    static_cast<int32_t>(f.content.size());
    } else {
      ok = package.Seek(f.offset, 0) == static_cast<int64_t>(f.offset);
      for (uint32_t done = 0; ok && done < f.size;) {
        const auto n = static_cast<int32_t>(std::min<uint32_t>(kBlock, f.size - done));
        ok = package.Read(buffer.data(), n) == n && out.Write(buffer.data(), n) == n;
        sender.SendMail(PROGRESS_BAR_MANAGER_ID, PROGRESS_MAIL_STEP, 1, 0);
        done += static_cast<uint32_t>(n);
      }
    }
    ok = out.Close() && ok;
  }
  sender.SendMail(PROGRESS_BAR_MANAGER_ID, RES_MAIL_RELEASE, 0, 0);
  return ok;
}

void HDriverUpdate::DeleteTempFiles() {
  const std::string folder = WorkFolder();
  HFsObj fs;
  for (const HInfFile& f : m_files) {
    const std::string path = folder + f.name;
    if (!folder.empty() && fs.IsFileExist(path.c_str())) fs.DeleteFile(path.c_str());
  }
  m_files.clear();
}

int32_t HDriverUpdate::Run() {
  int32_t result = kFailed;
  const std::string folder = WorkFolder();
  // Without a work folder there is nowhere to unpack: nothing is done.
  if (folder.empty() || !IsInsideUpdateRoots(folder + "\\")) return kFailed;
  HFileUtil().MakeDirs((folder + "\\").c_str());
  const std::string help = HelpText();
  HObject sender;
  sender.SendMail(HELP_BAR_MANAGER_ID, RES_MAIL_APPLY, 1, reinterpret_cast<intptr_t>(help.c_str()));
  auto installer = std::make_unique<HDeviceInstall>();
  HFile package;
  if (package.Open(m_filePath.c_str(), HFile::MODE_READ)) {
    uint32_t kib = 0;
    if (ParsePackage(package) && HFsObj().GetDiskFreeSpace(folder.c_str(), kib) &&
        static_cast<uint64_t>(kib) * 1024 >= m_totalSize && ExtractFiles(package, folder)) {
      for (int pass = 0; pass < 2 && !m_infPaths.empty(); ++pass) {
        for (const std::string& inf : m_infPaths) {
          installer->SetInfPath(inf);
          result = installer->Install() ? 0 : kInstallFailed;
          if (result != 0) break;
        }
        if (result != 0) {
          const std::string text = GetFileName() + " " + Translate("Failed to install device.");
          ShowErrorBoxUi(text.c_str());
          break;
        }
      }
    }
    DeleteTempFiles();
    package.Close();
  }
  sender.SendMail(HELP_BAR_MANAGER_ID, RES_MAIL_RELEASE, 0, 0);
  return result;
}

HUpdate* CreateDriverUpdate() { return new HDriverUpdate; }
