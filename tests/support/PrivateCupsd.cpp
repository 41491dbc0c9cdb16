#include "support/PrivateCupsd.h"

#include <grp.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/TiedChild.h"

namespace {

constexpr const char* kScheduler = "/usr/sbin/cupsd";
constexpr const char* kHelperFolder = "/usr/lib/cups/daemon";

bool Write(const std::string& path, const std::string& text, mode_t mode = 0644) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  return out.good() && chmod(path.c_str(), mode) == 0;
}

bool Accepts(const std::string& socketPath) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
  const bool ok = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return ok;
}

}  // namespace

PrivateCupsd::PrivateCupsd() {
  if (access(kScheduler, X_OK) != 0) {
    m_problem = "the CUPS scheduler (cupsd, package cups-daemon) is not installed";
    return;
  }
  char folder[] = "/tmp/hal-cupsd-XXXXXX";
  if (!mkdtemp(folder)) {
    m_problem = "no folder for the scheduler";
    return;
  }
  m_folder = folder;
  // The scheduler refuses to run jobs as root: under root its jobs run as
  // the printing user, who must reach the folder and write the outputs.
  const bool root = geteuid() == 0;
  const passwd* lp = root ? getpwnam("lp") : nullptr;
  const group* lpGroup = root ? getgrnam("lp") : nullptr;
  if (root && (!lp || !lpGroup)) {
    m_problem = "running as root without the printing user lp";
    return;
  }
  chmod(folder, 0755);
  for (const char* sub : {"spool", "cache", "state", "log", "out", "bin", "bin/backend", "bin/filter", "bin/daemon"}) {
    const std::string path = m_folder + "/" + sub;
    mkdir(path.c_str(), 0755);
  }
  for (const char* open : {"spool", "cache", "state", "log", "out"}) chmod((m_folder + "/" + open).c_str(), 0777);
  std::error_code ec;
  // cups-exec runs every helper; cups-deviced asks the backends below for
  // the devices they find (what CUPS-Get-Devices answers).
  for (const char* helper : {"cups-exec", "cups-deviced"})
    std::filesystem::create_symlink(std::string(kHelperFolder) + "/" + helper, m_folder + "/bin/daemon/" + helper, ec);

  std::ostringstream files;
  files << "ServerRoot " << m_folder << "\nRequestRoot " << m_folder << "/spool\nTempDir " << m_folder
        << "/spool\nCacheDir " << m_folder << "/cache\nStateDir " << m_folder << "/state\nErrorLog " << m_folder
        << "/log/error_log\nAccessLog " << m_folder << "/log/access_log\nPageLog " << m_folder
        << "/log/page_log\nServerBin " << m_folder << "/bin\nDataDir /usr/share/cups\n";
  if (root) files << "User lp\nGroup lp\n";
  const std::string printers =
      "<Printer Ready>\nDeviceURI capture:" + Output("Ready") + "\nState Idle\nAccepting Yes\n</Printer>\n"
      "<Printer Stopped>\nDeviceURI capture:" + Output("Stopped") + "\nState Stopped\nAccepting Yes\n</Printer>\n"
      "<Printer Rejecting>\nDeviceURI capture:" + Output("Rejecting") + "\nState Idle\nAccepting No\n</Printer>\n";
  // Asked for devices, a backend that ends the moment it has answered can
  // lose its answer: the device lister drops a backend's pipe when it sees
  // the backend end, and on a loaded machine that can come before it reads
  // the line (seen: a USB printer missing from one listing in ten with six
  // tests at once on two processors). Real backends take their time to
  // look; ours stay a moment after answering.
  const std::string kLinger = "sleep 0.3; ";
  // The job's bytes as they reach the device, complete before they appear.
  const std::string backend =
      "#!/bin/sh\n"
      "if [ $# -eq 0 ]; then echo 'direct capture \"Unknown\" \"Job capture\"'; " + kLinger + "exit 0; fi\n"
      "out=\"${DEVICE_URI#capture:}\"\n"
      "if [ -n \"$6\" ]; then cat \"$6\" > \"$out.part\"; else cat > \"$out.part\"; fi && mv \"$out.part\" \"$out\"\n";
  // Printers on USB ports ("usb:" addresses) and of other computers
  // ("ipp:" addresses): a queue for one takes its jobs into the file of the
  // queue "usb" or "network"; nothing is sent anywhere. Asked for devices,
  // each reports the one printer of its kind.
  const auto into = [&](const char* queue, const std::string& found) {
    return "#!/bin/sh\n"
           "if [ $# -eq 0 ]; then echo '" + found + "'; " + kLinger + "exit 0; fi\n"
           "out=\"" + Output(queue) + "\"\n"
           "if [ -n \"$6\" ]; then cat \"$6\" > \"$out.part\"; else cat > \"$out.part\"; fi && mv \"$out.part\" \"$out\"\n";
  };
  const bool written =
      Write(m_folder + "/cupsd.conf", "Listen " + Server() +
                                          "\nLogLevel warn\nWebInterface No\nBrowsing No\nDefaultAuthType None\n"
                                          "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n") &&
      Write(m_folder + "/cups-files.conf", files.str()) && Write(m_folder + "/printers.conf", printers, 0600) &&
      Write(m_folder + "/bin/backend/capture", backend, 0755) && Write(m_folder + "/bin/backend/usb", into("usb", std::string("direct ") + kUsbPrinterUri +
                                                                 " \"Fake LaserJet 500\" \"Fake LaserJet 500 USB\" \"" +
                                                                 kUsbPrinterId + "\" \"\""), 0755) &&
      Write(m_folder + "/bin/backend/ipp", into("network", std::string("network ") + kNetworkPrinterUri +
                                                               " \"Fake LaserJet 500\" \"Fake LaserJet 500 network\" "
                                                               "\"MFG:Fake;MDL:LaserJet 500;\" \"Ward 2\""), 0755);
  if (!written) {
    m_problem = "the scheduler's configuration could not be written";
    return;
  }
  m_pid = SpawnTied({kScheduler, "-f", "-c", m_folder + "/cupsd.conf", "-s", m_folder + "/cups-files.conf"}, true);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (m_pid > 0 && !Accepts(Server())) {
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) == m_pid || std::chrono::steady_clock::now() > deadline) {
      if (waitpid(m_pid, &status, WNOHANG) == 0) StopChild(m_pid);
      m_pid = -1;
      std::ifstream log(m_folder + "/log/error_log");
      std::ostringstream text;
      text << log.rdbuf();
      m_problem = "the scheduler did not start: " + text.str();
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (m_pid <= 0) m_problem = "the scheduler could not be started";
}

bool PrivateCupsd::ListsDevices() {
  return access((std::string(kHelperFolder) + "/cups-deviced").c_str(), X_OK) == 0;
}

PrivateCupsd::~PrivateCupsd() {
  if (m_pid > 0) StopChild(m_pid);
  if (!m_folder.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(m_folder, ec);
  }
}

std::string PrivateCupsd::WaitForOutput(const std::string& queue) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream in(Output(queue), std::ios::binary);
    if (in) {
      std::ostringstream bytes;
      bytes << in.rdbuf();
      return bytes.str();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return std::string();
}
