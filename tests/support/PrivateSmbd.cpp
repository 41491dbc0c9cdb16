#include "support/PrivateSmbd.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#include "support/FreePort.h"
#include "support/TiedChild.h"

namespace {

constexpr const char* kServer = "/usr/sbin/smbd";
// Adds the user to the server's own database; unlike smbpasswd it does so
// for a user who is not root too.
constexpr const char* kPasswordTool = "/usr/bin/pdbedit";
// The server's RPC helpers (the share list is one of their answers). Left to
// itself the server starts them on demand as daemons of their own, outside
// its process group; here they run in the foreground, in a group the
// fixture ends.
constexpr const char* kRpcServer = "/usr/libexec/samba/samba-dcerpcd";
// The command-line client, which asks the server for its share list as a
// readiness check.
constexpr const char* kClient = "/usr/bin/smbclient";
// The test process a folder belongs to.
constexpr const char* kOwnerFile = "owner";

bool Write(const std::string& path, const std::string& text, mode_t mode) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) return false;
  const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  return close(fd) == 0 && ok;
}

bool Accepts(uint16_t port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
  close(fd);
  return ok;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Ends the server's whole process group (the server and the processes it
// forked for its clients and helpers) and waits until none is left.
void EndGroup(pid_t leader) {
  kill(-leader, SIGTERM);
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  bool leaderGone = false;
  while (std::chrono::steady_clock::now() < deadline) {
    if (!leaderGone && waitpid(leader, &status, WNOHANG) == leader) leaderGone = true;
    if (leaderGone && kill(-leader, 0) != 0 && errno == ESRCH) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(-leader, SIGKILL);
  if (!leaderGone) waitpid(leader, &status, 0);
}

// Any process still running whose arguments name the folder (a helper that
// went its own way): the folder is this fixture's alone.
void EndStragglers(const std::string& folder) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string arguments = ReadAll(entry.path().string() + "/cmdline");
    std::replace(arguments.begin(), arguments.end(), '\0', ' ');
    if (arguments.find(folder + "/") != std::string::npos) kill(std::stoi(name), SIGKILL);
  }
}

// The folders of fixtures whose test process was killed before it could
// remove them (a time-out's kill runs no destructor); their servers ended
// with that process.
void RemoveFoldersOfEndedTests() {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/tmp", ec)) {
    if (entry.path().filename().string().rfind("hal-smbd-", 0) != 0) continue;
    const std::string owner = ReadAll(entry.path().string() + "/" + kOwnerFile);
    if (owner.empty() || owner.find_first_not_of("0123456789") != std::string::npos) continue;
    if (kill(std::stoi(owner), 0) != 0 && errno == ESRCH) std::filesystem::remove_all(entry.path(), ec);
  }
}

// Starts one of the server's programs in a process group of its own, its
// output and errors into the log file.
pid_t StartInGroup(std::vector<std::string> args, const std::string& logPath) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const char* log = logPath.c_str();
  return ExecTied(argv[0], argv.data(), nullptr, [log] {
    setpgid(0, 0);
    const int out = open(log, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out >= 0) {
      dup2(out, 1);
      dup2(out, 2);
    }
  });
}

}  // namespace

bool PrivateSmbd::Installed() {
  for (const char* program : {kServer, kPasswordTool, kRpcServer, kClient})
    if (access(program, X_OK) != 0) return false;
  return true;
}

void PrivateSmbd::Stop() {
  for (pid_t* pid : {&m_pid, &m_rpcPid}) {
    if (*pid > 0) EndGroup(*pid);
    *pid = -1;
  }
  if (!m_folder.empty()) EndStragglers(m_folder);
}

void PrivateSmbd::Fail(const std::string& why) {
  Stop();
  m_problem = why;
}

PrivateSmbd::PrivateSmbd(const std::string& printerShare) {
  if (!Installed()) {
    m_problem = "smbd, samba-dcerpcd, pdbedit (package samba) or smbclient are not installed";
    return;
  }
  const passwd* me = getpwuid(geteuid());
  if (!me) {
    m_problem = "the current user has no name";
    return;
  }
  m_user = me->pw_name;
  // Short enough for the storage page's password field.
  std::random_device random;
  m_password = "Vet" + std::to_string(100000 + random() % 900000);
  RemoveFoldersOfEndedTests();
  char folder[] = "/tmp/hal-smbd-XXXXXX";
  if (!mkdtemp(folder)) {
    m_problem = "no folder for the server";
    return;
  }
  m_folder = folder;
  std::error_code ec;
  Write(m_folder + "/" + kOwnerFile, std::to_string(getpid()), 0644);
  for (const char* sub : {"private", "lock", "pid", "state", "cache", "log", "ncalrpc", "binddns", "share/a/b"})
    std::filesystem::create_directories(m_folder + "/" + sub, ec);
  m_port = FreeLoopbackPort();
  std::ostringstream conf;
  conf << "[global]\n"
       << "  netbios name = HALTEST\n  workgroup = WORKGROUP\n  server role = standalone server\n"
       << "  smb ports = " << m_port << "\n  interfaces = 127.0.0.1\n  bind interfaces only = yes\n"
       << "  private dir = " << m_folder << "/private\n  lock directory = " << m_folder << "/lock\n"
       << "  pid directory = " << m_folder << "/pid\n  state directory = " << m_folder << "/state\n"
       << "  cache directory = " << m_folder << "/cache\n  ncalrpc dir = " << m_folder << "/ncalrpc\n"
       << "  binddns dir = " << m_folder << "/binddns\n  log file = " << m_folder << "/log/smbd.log\n"
       << "  passdb backend = tdbsam:" << m_folder << "/private/passdb.tdb\n"
       << "  load printers = no\n  printing = bsd\n  disable spoolss = yes\n"
       << "  printcap name = " << (printerShare.empty() ? std::string("/dev/null") : m_folder + "/printcap") << "\n"
       << "  server min protocol = SMB2_10\n  map to guest = never\n  restrict anonymous = 2\n  usershare path =\n"
       << "  rpc start on demand helpers = no\n"
       << "[share]\n  path = " << m_folder << "/share\n  read only = no\n  valid users = " << m_user << "\n";
  // A printer share spools into a folder of its own; nothing prints it.
  if (!printerShare.empty())
    conf << "[" << printerShare << "]\n  path = " << m_folder << "/spool\n  printable = yes\n  valid users = " << m_user
         << "\n  print command = /bin/true\n";
  std::filesystem::create_directories(m_folder + "/spool", ec);
  if (!printerShare.empty()) Write(m_folder + "/printcap", printerShare + ":\\\n  :sd=/tmp:\n", 0644);
  const std::string config = m_folder + "/smb.conf", secret = m_folder + "/password";
  if (!Write(config, conf.str(), 0644) || !Write(secret, m_password + "\n" + m_password + "\n", 0600)) {
    m_problem = "the server's configuration could not be written";
    return;
  }
  // The user's password in the server's own database, read from a file the
  // owner alone may read (never on a command line).
  std::vector<std::string> add{kPasswordTool, "-s", config, "-a", "-u", m_user, "-t"};
  std::vector<char*> argv;
  for (std::string& a : add) argv.push_back(a.data());
  argv.push_back(nullptr);
  const char* input = secret.c_str();
  const std::string addLog = m_folder + "/log/pdbedit.log";
  const char* output = addLog.c_str();
  const pid_t adder = ExecTied(kPasswordTool, argv.data(), nullptr, [input, output] {
    const int in = open(input, O_RDONLY), out = open(output, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in >= 0) dup2(in, 0);
    if (out >= 0) {
      dup2(out, 1);
      dup2(out, 2);
    }
  });
  int status = -1;
  while (adder > 0 && waitpid(adder, &status, 0) < 0 && errno == EINTR) {
  }
  unlink(secret.c_str());
  if (adder < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    m_problem = "pdbedit could not add the user: " + ReadAll(addLog);
    return;
  }
  // Each in a process group of its own, so that the fixture ends every
  // process they fork as well.
  m_rpcPid = StartInGroup({kRpcServer, "--foreground", "--no-process-group", "--libexec-rpcds", "-s", config, "-l",
                           m_folder + "/log"},
                          m_folder + "/log/rpc.log");
  const std::string serverLog = m_folder + "/log/stdout.log";
  m_pid = StartInGroup({kServer, "--foreground", "--no-process-group", "-s", config, "--debug-stdout", "-d1"},
                       serverLog);
  if (m_pid <= 0 || m_rpcPid <= 0) {
    Fail("smbd or samba-dcerpcd could not be started");
    return;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Ready once it takes connections and its helpers serve the share list.
  const std::string shareList = m_folder + "/ncalrpc/np/srvsvc";
  while (!Accepts(m_port) || access(shareList.c_str(), F_OK) != 0) {
    if (waitpid(m_rpcPid, &status, WNOHANG) == m_rpcPid) {
      m_rpcPid = -1;
      Fail("samba-dcerpcd ended at its start: " + ReadAll(m_folder + "/log/rpc.log"));
      return;
    }
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
      m_pid = -1;
      Fail("smbd ended at its start: " + ReadAll(serverLog) + ReadAll(m_folder + "/log/smbd.log"));
      return;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      Fail("smbd was not ready within 30 s: " + ReadAll(serverLog) + ReadAll(m_folder + "/log/rpc.log"));
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Ready for a client once the command-line client gets the share list
  // with the user's login (the helpers answering it start a moment after
  // their pipes appear). The login goes in a file the owner alone may read.
  const std::string login = m_folder + "/login";
  if (!Write(login, "username = " + m_user + "\npassword = " + m_password + "\n", 0600)) {
    Fail("the client's login file could not be written");
    return;
  }
  const std::vector<std::string> ask{kClient, "-s", config, "-p", std::to_string(m_port), "-L", "127.0.0.1", "-A", login,
                                     "-g"};
  while (!RunTied(ask, true)) {
    if (std::chrono::steady_clock::now() > deadline) {
      Fail("smbd gave no share list within 30 s: " + ReadAll(m_folder + "/log/smbd.log"));
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  unlink(login.c_str());
}

PrivateSmbd::~PrivateSmbd() {
  Stop();
  if (!m_folder.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(m_folder, ec);
  }
}
