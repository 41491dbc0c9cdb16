#include "zivudid/application/periapp/usbwatch/HUsbEject.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <ctime>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

HHostUsbEject g_host;
HUsbEjectLayer* g_layer = &g_host;

// mountinfo escapes blanks and the like as \ooo.
std::string Unescape(const std::string& field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      const std::string octal = field.substr(i + 1, 3);
      char* end = nullptr;
      const long v = std::strtol(octal.c_str(), &end, 8);
      if (end && *end == 0) {
        out += static_cast<char>(v);
        i += 3;
        continue;
      }
    }
    out += field[i];
  }
  return out;
}

// The disk of a block device ("sdb" for "/dev/sdb1"), empty when it is none.
std::string DiskOf(const std::string& source) {
  if (source.rfind("/dev/", 0) != 0) return std::string();
  const std::string name = source.substr(5);
  if (name.empty() || name.find('/') != std::string::npos) return std::string();
  char resolved[PATH_MAX];
  if (!realpath(("/sys/class/block/" + name).c_str(), resolved)) return std::string();
  std::string path = resolved;
  // A partition's folder lies inside its disk's.
  if (access((path + "/partition").c_str(), F_OK) == 0) path = path.substr(0, path.rfind('/'));
  return path.substr(path.rfind('/') + 1);
}

}  // namespace

std::string HHostUsbEject::MountSource(const std::string& mountInfo, const std::string& folder) {
  std::istringstream lines(mountInfo);
  std::string line, source;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string id, parent, device, root, mountPoint;
    if (!(fields >> id >> parent >> device >> root >> mountPoint) || Unescape(mountPoint) != folder) continue;
    // Past the optional fields: " - type source options".
    const size_t dash = line.find(" - ");
    if (dash == std::string::npos) continue;
    std::istringstream tail(line.substr(dash + 3));
    std::string type, from;
    if (tail >> type >> from) source = Unescape(from);  // the last mount on the folder counts
  }
  return source;
}

bool HHostUsbEject::Eject(const std::string& hostFolder) {
  // A CD/DVD drive, by its device node: its disc is read through the drive,
  // not mounted, so it only goes off the bus.
  if (hostFolder.rfind("/dev/", 0) == 0) {
    const std::string disk = hostFolder.substr(5);
    if (disk.empty() || disk.find('/') != std::string::npos || disk.find("..") != std::string::npos) return false;
    std::ofstream remove("/sys/block/" + disk + "/device/delete");
    return remove && (remove << "1\n") && remove.flush();
  }
  char resolved[PATH_MAX];
  if (hostFolder.empty() || !realpath(hostFolder.c_str(), resolved)) return false;
  const std::string folder = resolved;
  // What is still in the caches goes to the stick first.
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = syncfs(fd) == 0;
  close(fd);
  if (!synced) return false;
  std::ifstream info("/proc/self/mountinfo");
  std::stringstream text;
  text << info.rdbuf();
  const std::string source = MountSource(text.str(), folder);
  // A plain folder standing in for a stick has nothing to unmount.
  if (source.empty()) return true;
  bool unmounted = false;
  for (int32_t attempt = 0; attempt < kTries && !unmounted; ++attempt) {
    if (attempt > 0) m_pause(kPauseMs);
    unmounted = umount2(folder.c_str(), UMOUNT_NOFOLLOW) == 0;
  }
  if (!unmounted) return false;
  // Off the bus, where the host lets us; the stick is safe to pull either way.
  if (const std::string disk = DiskOf(source); !disk.empty()) {
    std::ofstream remove("/sys/block/" + disk + "/device/delete");
    if (remove) remove << "1\n";
  }
  return true;
}

void HHostUsbEject::Sleep(int32_t ms) {
  timespec pause{ms / 1000, (ms % 1000) * 1000000L};
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

HUsbEjectLayer& GetUsbEjectLayer() { return *g_layer; }
void SetUsbEjectLayer(HUsbEjectLayer* layer) { g_layer = layer ? layer : &g_host; }
