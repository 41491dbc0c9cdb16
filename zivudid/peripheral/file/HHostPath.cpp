#include "zivudid/peripheral/file/HHostPath.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <atomic>
#include <mutex>
#include <vector>

namespace {

std::mutex g_rootLock;
std::atomic<HHostPath::NameConversion> g_toUtf8{nullptr}, g_fromUtf8{nullptr};
std::string g_root;
// Host folders mounted on letters, by letter index (guarded by the root lock).
std::string g_mounted[26];

std::string DefaultRoot() {
  if (const char* env = std::getenv("HALCYRA_ROOT"); env && *env) return env;
  char exe[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return "root";
  std::string path(exe, static_cast<size_t>(n));
  return path.substr(0, path.rfind('/') + 1) + "root";
}

// The entry of folder whose name equals name ignoring case, or name itself.
std::string MatchNoCase(const std::string& folder, const std::string& name) {
  DIR* d = opendir(folder.c_str());
  if (!d) return name;
  std::string found = name;
  while (dirent* e = readdir(d)) {
    if (strcasecmp(e->d_name, name.c_str()) == 0) {
      found = e->d_name;
      break;
    }
  }
  closedir(d);
  return found;
}

}  // namespace

namespace HHostPath {

const std::string& Root() {
  std::lock_guard<std::mutex> g(g_rootLock);
  if (g_root.empty()) g_root = DefaultRoot();
  return g_root;
}

void SetRoot(const std::string& hostFolder) {
  std::lock_guard<std::mutex> g(g_rootLock);
  g_root = hostFolder;
}

std::string DriveFolder(char driveLetter) {
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(driveLetter)));
  if (letter >= 'A' && letter <= 'Z') {
    std::lock_guard<std::mutex> g(g_rootLock);
    if (!g_mounted[letter - 'A'].empty()) return g_mounted[letter - 'A'];
  }
  return Root() + "/" + letter;
}

void SetDriveFolder(char driveLetter, const std::string& hostFolder) {
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(driveLetter)));
  if (letter < 'A' || letter > 'Z') return;
  std::string folder = hostFolder;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  std::lock_guard<std::mutex> g(g_rootLock);
  g_mounted[letter - 'A'] = folder;
}

bool HasDriveLetter(const std::string& path) {
  return path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]));
}

void SetNameConversions(NameConversion toUtf8, NameConversion fromUtf8) {
  g_toUtf8 = toUtf8;
  g_fromUtf8 = fromUtf8;
}

bool IsCharacterByte(unsigned char c) {
  NameConversion convert = g_toUtf8.load();
  if (!convert || c < 0x80) return convert != nullptr;
  const auto u = convert(std::string(1, static_cast<char>(c)));
  // U+FFFD: no character; U+0080 to U+009F (C2 80 to C2 9F): a control.
  const bool replacement = u == "\xEF\xBF\xBD";
  const bool c1 = u.size() == 2 && static_cast<unsigned char>(u[0]) == 0xC2 && static_cast<unsigned char>(u[1]) < 0xA0;
  return !u.empty() && !replacement && !c1;
}

std::string ToHostName(const std::string& localName) {
  bool ascii = true;
  for (unsigned char c : localName) ascii = ascii && c < 0x80;
  if (NameConversion convert = g_toUtf8.load(); convert && !ascii) return convert(localName);
  std::string out;
  out.reserve(localName.size());
  for (unsigned char c : localName) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::string ToLocalName(const std::string& hostName) {
  std::string out;
  out.reserve(hostName.size());
  bool sound = true, ascii = true;
  for (size_t i = 0; i < hostName.size();) {
    unsigned char c = static_cast<unsigned char>(hostName[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    int len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
    uint32_t cp = len == 2 ? (c & 0x1Fu) : len == 3 ? (c & 0x0Fu) : len == 4 ? (c & 0x07u) : 0xFFFDu;
    bool ok = len > 1 && i + static_cast<size_t>(len) <= hostName.size();
    for (int k = 1; ok && k < len; ++k) {
      unsigned char t = static_cast<unsigned char>(hostName[i + static_cast<size_t>(k)]);
      if ((t & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (t & 0x3Fu);
    }
    ascii = false;
    const uint32_t least = len == 2 ? 0x80 : len == 3 ? 0x800 : 0x10000;
    sound = sound && ok && cp >= least && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
    out += (ok && cp <= 0xFF) ? static_cast<char>(cp) : '?';
    i += ok ? static_cast<size_t>(len) : 1;
  }
  if (NameConversion convert = g_fromUtf8.load(); convert && sound && !ascii) return convert(hostName);
  return out;
}

bool ToHost(const std::string& systemPath, std::string& hostPath) {
  if (!HasDriveLetter(systemPath)) return false;
  std::string result = DriveFolder(systemPath[0]);
  size_t i = 2;
  while (i <= systemPath.size()) {
    size_t j = systemPath.find_first_of("\\/", i);
    if (j == std::string::npos) j = systemPath.size();
    std::string part = systemPath.substr(i, j - i);
    i = j + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") return false;
    std::string next = result + "/" + ToHostName(part);
    struct stat st;
    bool found = lstat(next.c_str(), &st) == 0;
    if (!found) {
      next = result + "/" + MatchNoCase(result, ToHostName(part));
      found = lstat(next.c_str(), &st) == 0;
    }
    // What lies under a drive letter (media, copied folders) is outside
    // input: a symbolic link there could lead anywhere on the host, so no
    // path goes through one, whether to read, write or create.
    if (found && S_ISLNK(st.st_mode)) return false;
    result = std::move(next);
  }
  hostPath = result;
  return true;
}

}  // namespace HHostPath
