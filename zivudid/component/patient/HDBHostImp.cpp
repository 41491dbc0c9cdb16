#include "zivudid/component/patient/HDBHostImp.h"

#include <mutex>

#include "graphics/src/HCharsetCodec.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/component/patient/database/HDBText.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/pictures/HToolkitValues.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HFileFind.h"
#include "zivudid/peripheral/file/HHostPath.h"
#include "zivudid/peripheral/file/HWinFile.h"

bool HDBHostImp::ToHostPath(const char* path, std::string& hostPath) {
  if (!path) return false;
  if (!HHostPath::HasDriveLetter(path)) {
    hostPath = path;
    return true;
  }
  return HHostPath::ToHost(path, hostPath);
}

int32_t HDBHostImp::FolderDisk(const std::string& hostFolder) {
  switch (HostFolderDiskError(hostFolder)) {
    case FILE_ERR_WRITE_PROTECT: return DB_DISK_READ_ONLY;
    case FILE_ERR_NO_SPACE: return DB_DISK_FULL;
    default: return DB_DISK_TAKES_FILES;
  }
}

const char* HDBHostImp::GetConfigValue(const char* key) { return HEnvironmentConfig::Instance().GetValue(key); }

bool HDBHostImp::AppendToLog(const char* path, const std::string& text, int64_t maxBytes) {
  if (!path) return false;
  HFsObj fs;
  {
    HFile probe;
    if (probe.Open(path, HFile::MODE_READ) && probe.GetSize() > maxBytes) {
      probe.Close();
      // The log keeps one older part beside it and no more.
      const std::string older = std::string(path) + ".old";
      fs.DeleteFile(older.c_str());
      fs.Rename(path, older.c_str());
    }
  }
  HFile file;
  if (!file.Open(path, HFile::MODE_CREATE_WRITE)) return false;
  bool ok = file.SeekToEnd() >= 0 &&
            file.Write(text.data(), static_cast<int32_t>(text.size())) == static_cast<int32_t>(text.size());
  return file.Close() && ok;
}

void HDBHostImp::ShowError(const char* text) { ShowErrorBox(text); }
void HDBHostImp::ShowWarning(const char* text) { ShowWarningBox(text); }
const char* HDBHostImp::Translate(const char* text) { return ::Translate(text); }
std::string HDBHostImp::FormatNow(const char* pattern) { return FormatDateTime(LocalDateTimeNow(), pattern); }

namespace {
// Sessions run on several threads, and the codec builds its reverse table on
// first use.
std::mutex g_codecLock;
}  // namespace

std::string HDBHostImp::LocalToUtf8(const std::string& text) {
  std::lock_guard<std::mutex> hold(g_codecLock);
  const HCharsetCodec& codec = *HCharsetCodecRegistry::Instance().GetCodec();
  std::string out;
  for (const char* p = text.c_str(); *p; p = codec.Next(p)) {
    const auto byte = static_cast<unsigned char>(*p);
    const uint32_t cp = byte < 0x80 ? byte : codec.ToUnicode(codec.Decode(p));
    AppendUtf8(out, cp ? cp : 0xFFFD);
  }
  return out;
}

std::string HDBHostImp::LocalFromUtf8(const std::string& text) {
  std::lock_guard<std::mutex> hold(g_codecLock);
  const HCharsetCodec& codec = *HCharsetCodecRegistry::Instance().GetCodec();
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const uint32_t cp = ReadUtf8(text, i);
    const uint32_t code = cp < 0x80 ? cp : codec.FromUnicode(cp);
    if (code == 0) {
      out += '?';
      continue;
    }
    HCharsetCodec::AppendCode(out, code);
  }
  return out;
}

namespace {
std::string HostNameOf(const std::string& local) { return GetDBHost().LocalToUtf8(local); }
std::string LocalNameOf(const std::string& host) { return GetDBHost().LocalFromUtf8(host); }
}  // namespace

void InstallDatabaseHost() {
  static HDBHostImp host;
  SetDBHost(&host);
  // Host file names (a USB stick's folders, the files on the disk) are
  // UTF-8 of the same code page.
  HHostPath::SetNameConversions(&HostNameOf, &LocalNameOf);
}
