#pragma once
// A USB stick's file system for a test: a small ext2 image made with
// mke2fs and mounted on a folder through a loop device (mount -o loop), so
// that the program's safe removal has a real mount to sync and unmount.
// This host's kernel has no FAT driver, so the stick is ext2. Mounting needs
// the super-user; without it, or without the tools, Problem() says why and
// the test skips. Whatever is still mounted goes with the object.
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/RunProgram.h"

class LoopStick {
 public:
  // image: a host path for the image file; folder: the mount point (made).
  LoopStick(std::string image, std::string folder) : m_image(std::move(image)), m_folder(std::move(folder)) {
    if (geteuid() != 0) {
      m_problem = "mounting a loop device needs the super-user";
      return;
    }
    if (!ProgramAvailable("mke2fs") || !ProgramAvailable("mount")) {
      m_problem = "mke2fs or mount is not installed";
      return;
    }
    std::filesystem::create_directories(m_folder);
    if (RunProgram({"truncate", "-s", "4M", m_image}).status != 0 ||
        RunProgram({"mke2fs", "-q", "-F", "-t", "ext2", m_image}).status != 0) {
      m_problem = "the image could not be made";
      return;
    }
    Mount();
  }
  ~LoopStick() {
    if (Mounted()) umount2(m_folder.c_str(), MNT_DETACH);
    std::error_code ignored;
    std::filesystem::remove(m_image, ignored);
  }
  LoopStick(const LoopStick&) = delete;
  LoopStick& operator=(const LoopStick&) = delete;

  bool Ready() const { return m_problem.empty(); }
  const std::string& Problem() const { return m_problem; }
  const std::string& Folder() const { return m_folder; }
  // Mounts the image (again) on the folder.
  bool Mount() {
    const ProgramResult run = RunProgram({"mount", "-o", "loop", "-t", "ext2", m_image, m_folder});
    if (run.status != 0) m_problem = "mount -o loop failed: " + run.out;
    return run.status == 0;
  }
  // Whether the folder is a mount point now, as the kernel's mountinfo says.
  bool Mounted() const {
    std::ifstream info("/proc/self/mountinfo");
    std::string line;
    std::error_code ignored;
    const std::string folder = std::filesystem::canonical(m_folder, ignored).string();
    while (std::getline(info, line)) {
      std::istringstream fields(line);
      std::string id, parent, device, root, point;
      if (fields >> id >> parent >> device >> root >> point && point == folder) return true;
    }
    return false;
  }

 private:
  std::string m_image, m_folder, m_problem;
};
