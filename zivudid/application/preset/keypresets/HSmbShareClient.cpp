#include "zivudid/application/preset/keypresets/HSmbShareClient.h"

#include <fcntl.h>
#include <libsmbclient.h>
#include <netdb.h>
#include <openssl/crypto.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "pal/HLoadedLibrary.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"
#include "zivudid/peripheral/file/HFileText.h"
#include "zivudid/peripheral/file/HHostPath.h"
#include "zivudid/peripheral/file/HMediumFile.h"
#include "zivudid/peripheral/file/HWinFile.h"

namespace {

// The share client's library, opened by the first connection: the program's
// start does not load it and the hundred libraries it depends on. Each
// member has the name and type of the library's function.
#define HAL_SMBCLIENT_FUNCTIONS(X)                                                                         \
  X(smbc_free_context) X(smbc_getFunctionChmod) X(smbc_getFunctionClose) X(smbc_getFunctionClosedir)       \
  X(smbc_getFunctionFstat) X(smbc_getFunctionFtruncate) X(smbc_getFunctionLseek) X(smbc_getFunctionMkdir)  \
  X(smbc_getFunctionOpen) X(smbc_getFunctionOpendir) X(smbc_getFunctionRead) X(smbc_getFunctionReaddir)    \
  X(smbc_getFunctionRename) X(smbc_getFunctionRmdir) X(smbc_getFunctionStat) X(smbc_getFunctionStatVFS)    \
  X(smbc_getFunctionUnlink) X(smbc_getFunctionWrite) X(smbc_getOptionUserData) X(smbc_init_context)        \
  X(smbc_new_context) X(smbc_setDebug) X(smbc_setFunctionAuthDataWithContext)                              \
  X(smbc_setOptionNoAutoAnonymousLogin) X(smbc_setOptionUseCCache) X(smbc_setOptionUseKerberos)            \
  X(smbc_setOptionUserData) X(smbc_setPort) X(smbc_setTimeout)
struct HSmbClientLibrary {
// decltype takes the type from the library's header without using the symbol, so the program needs
// no link to the library.
#define HAL_SMBCLIENT_MEMBER(name) decltype(&::name) name = nullptr;
  HAL_SMBCLIENT_FUNCTIONS(HAL_SMBCLIENT_MEMBER)
#undef HAL_SMBCLIENT_MEMBER
  bool complete = false;
};

const HSmbClientLibrary& LoadSmbClient() {
  static HOperationSystem::HLoadedLibrary library("libsmbclient.so.0");
  static HSmbClientLibrary table;
  // Starts true and is combined with each lookup, so one missing function leaves it false.
  // NewContext then makes no context, and Connect and Browse answer NET_SHARE_UNREACHABLE instead
  // of calling through a null pointer.
  table.complete = true;
#define HAL_SMBCLIENT_FIND(name) \
  table.complete = (table.name = library.Find<decltype(&::name)>(#name)) != nullptr && table.complete;
  HAL_SMBCLIENT_FUNCTIONS(HAL_SMBCLIENT_FIND)
#undef HAL_SMBCLIENT_FIND
  return table;
}

// Loaded once, from any thread. Every context comes from it, so whatever
// holds a context may call through the table.
const HSmbClientLibrary& Smb() {
  // A local static is initialised once even when several threads arrive together; the later ones
  // wait until the table is filled.
  static const HSmbClientLibrary& table = LoadSmbClient();
  return table;
}

}  // namespace

// One login to one server: the library's context (with the connections it
// keeps open) and the login it hands the library whenever a connection asks.
// The library is not safe between threads, so every call on the context
// holds the lock.
struct HSmbSession {
  // The context holds a raw pointer back to this session as its user data, so the session must
  // stay at one address and outlive the context.
  SMBCCTX* ctx = nullptr;
  std::string host, user, password;
  std::mutex lock;
  ~HSmbSession() {
    // The context goes first, because it may ask GiveLogin for the login as long as it exists. The
    // 1 makes the library shut it down even with connections or files still open.
    if (ctx) Smb().smbc_free_context(ctx, 1);
    if (!password.empty()) OPENSSL_cleanse(password.data(), password.size());
  }
};

namespace {

// The shares mapped to drive letters, for the drive table's back end (which
// is made per operation, from the letter alone).
struct MappedShare {
  // Compared with a client's own address when that client is destroyed, to find the letters it
  // mapped.
  const HSmbShareClient* owner = nullptr;
  std::shared_ptr<HSmbSession> session;
  std::string share;  // as the server names it (UTF-8)
};
// Guards g_mapped, which all clients and all back ends of network letters share.
std::mutex g_mappedLock;
std::array<MappedShare, 26> g_mapped;

// The index of a letter in g_mapped: 'c' and 'C' both give 2, and anything outside A to Z gives
// -1, which callers must check before indexing.
int Slot(char drive) {
  const int c = std::toupper(static_cast<unsigned char>(drive));
  return c >= 'A' && c <= 'Z' ? c - 'A' : -1;
}

// Returns a copy, so its session stays alive after the lock is released, even if the letter is
// unmapped meanwhile. A bad or unmapped letter gives an entry with a null session.
MappedShare Mapped(char drive) {
  const int slot = Slot(drive);
  std::lock_guard<std::mutex> g(g_mappedLock);
  return slot < 0 ? MappedShare{} : g_mapped[static_cast<size_t>(slot)];
}

// Cuts a text that is too long and always ends it with a zero: with size 4, "abcdef" becomes
// "abc". A missing or empty buffer is left alone.
void CopyInto(char* out, int size, const std::string& text) {
  if (!out || size <= 0) return;
  const size_t n = std::min(text.size(), static_cast<size_t>(size) - 1);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

// The library asks for the login of each connection it opens.
void GiveLogin(SMBCCTX* c, const char*, const char*, char*, int, char* user, int userSize, char* password,
               int passwordSize) {
  // Runs inside library calls made while the session's lock is held, so it must not take that lock
  // itself: the mutex is not recursive and the thread would wait for itself.
  const auto* session = static_cast<const HSmbSession*>(Smb().smbc_getOptionUserData(c));
  if (!session) return;
  CopyInto(user, userSize, session->user);
  CopyInto(password, passwordSize, session->password);
}

// A name as one component of a URL: every byte but the unreserved ones
// escaped, so no name can add a component, a port or a login.
std::string Escaped(const std::string& name) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  // The unsigned type keeps bytes above 127 positive for isalnum and the shift. For example, "a
  // b$" becomes "a%20b%24".
  for (unsigned char c : name) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += digits[c >> 4];
      out += digits[c & 15];
    }
  }
  return out;
}

// Refuses the names that would climb or split a path once they are joined into a URL: the empty
// one, "." and "..", and names with a separator in them.
bool IsPlainComponent(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

// The host goes in unescaped, so it must be one that IsPlainNetHost accepted. Connect checks this
// before it stores a session, and the other callers use the host of a stored session.
std::string ServerUrl(const std::string& host) { return "smb://" + host + "/"; }

// The server's answer to a failed login, listing or mapping as the client's
// error code.
int32_t ShareError(int e, int32_t notFound) {
  switch (e) {
    case EACCES:
    case EPERM: return NET_SHARE_LOGON_FAILURE;
    case ECONNREFUSED:
    case EHOSTUNREACH:
    case ENETUNREACH:
    case ETIMEDOUT:
    case ECONNRESET: return NET_SHARE_UNREACHABLE;
    // Each caller chooses what an unlisted errno means: a missing path for a server, a bad share
    // name for a mapping. An errno still at 0 lands here too.
    default: return notFound;
  }
}

// The back end of a drive letter a share is mapped to.
class HSmbMediumFile : public HMediumFile {
 public:
  ~HSmbMediumFile() override { Close(); }

  bool GetAvailableSpace(const char* path, uint32_t& kilobytes) override { return Space(path, false, kilobytes); }
  bool GetTotalSpace(const char* path, uint32_t& kilobytes) override { return Space(path, true, kilobytes); }

  bool MakeDir(const char* path) override {
    std::string url;
    if (!Resolve(path, url)) return false;
    return Run([&](SMBCCTX* c) {
      struct stat st{};
      // Looks first, so that a name already taken by a file or a folder is reported as EEXIST.
      if (Smb().smbc_getFunctionStat(c)(c, url.c_str(), &st) == 0) {
        errno = EEXIST;
        return false;
      }
      return Smb().smbc_getFunctionMkdir(c)(c, url.c_str(), 0755) == 0;
    });
  }
  bool RemoveDir(const char* path) override {
    std::string url;
    return Resolve(path, url) && Run([&](SMBCCTX* c) { return Smb().smbc_getFunctionRmdir(c)(c, url.c_str()) == 0; });
  }
  bool DeleteFile(const char* path) override {
    std::string url;
    return Resolve(path, url) && Run([&](SMBCCTX* c) { return Smb().smbc_getFunctionUnlink(c)(c, url.c_str()) == 0; });
  }
  bool Rename(const char* oldPath, const char* newPath) override {
    std::string from, to;
    if (!Resolve(oldPath, from) || !Resolve(newPath, to)) return false;
    return Run([&](SMBCCTX* c) { return Smb().smbc_getFunctionRename(c)(c, from.c_str(), c, to.c_str()) == 0; });
  }
  // The library's rename takes the target's place when one is there.
  bool Replace(const char* fromPath, const char* toPath) override { return Rename(fromPath, toPath); }

  bool FindFirst(const char* pattern, HFindRecord& record) override {
    // Drops the results of an earlier search, so one object holds one search at a time. The whole
    // result is gathered here, and FindNext serves it from memory without asking the server again.
    FindClose();
    if (!pattern || !*pattern) {
      m_error = FILE_ERR_BAD_ARGUMENT;
      return false;
    }
    const char* slash = StrRChrLocal(pattern, '\\');
    // "X:\docs\*.txt" splits into the folder "X:\docs" and the name pattern "*.txt"; "X:\*" gives
    // "X:", which resolves to the root of the share.
    const std::string folder = slash ? std::string(pattern, static_cast<size_t>(slash - pattern)) : std::string(pattern, 2);
    const std::string namePattern = slash ? std::string(slash + 1) : std::string();
    std::string folderUrl;
    if (!Resolve(folder.c_str(), folderUrl)) return false;
    bool listed = false;
    // Without a wildcard the server is asked about that one name, which spares reading the whole
    // folder.
    if (namePattern.find_first_of("*?") == std::string::npos) {
      // One named entry.
      std::string url;
      if (namePattern.empty() || !Resolve(pattern, url)) {
        m_error = FILE_ERR_NOT_FOUND;
        return false;
      }
      listed = Run([&](SMBCCTX* c) {
        struct stat st{};
        if (Smb().smbc_getFunctionStat(c)(c, url.c_str(), &st) != 0) return false;
        m_found.emplace_back();
        FillFindRecord(m_found.back(), namePattern, st);
        return true;
      });
    } else {
      // The pattern is brought into the server's form of names once, as the names it is compared
      // with come straight from the server.
      const std::string hostPattern = HHostPath::ToHostName(namePattern);
      listed = Run([&](SMBCCTX* c) {
        SMBCFILE* dir = Smb().smbc_getFunctionOpendir(c)(c, folderUrl.c_str());
        if (!dir) return false;
        std::vector<std::string> names;
        while (const smbc_dirent* e = Smb().smbc_getFunctionReaddir(c)(c, dir)) {
          const std::string name(e->name);
          // Links are not listed: walks never leave the tree they walk.
          if ((e->smbc_type != SMBC_DIR && e->smbc_type != SMBC_FILE) || name == "." || name == "..") continue;
          if (MatchesFindPattern(hostPattern, name)) names.push_back(name);
        }
        // The folder is closed before the entries are looked up one by one, so the early exits of
        // the next loop leave no handle open.
        Smb().smbc_getFunctionClosedir(c)(c, dir);
        // Sorted by byte value, so the order of the results does not depend on the order the
        // server lists them in.
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
          struct stat st{};
          // An entry that cannot be read, for example one deleted since the listing, is left out
          // and does not fail the search.
          if (Smb().smbc_getFunctionStat(c)(c, (folderUrl + "/" + Escaped(name)).c_str(), &st) != 0) continue;
          m_found.emplace_back();
          FillFindRecord(m_found.back(), HHostPath::ToLocalName(name), st);
        }
        return true;
      });
    }
    if (!listed) return false;
    m_next = 0;
    // A listing that worked may still have matched nothing. FindNext then reports
    // FILE_ERR_OPEN_FAILED, its code for the end of the results, which is replaced here by "not
    // found".
    if (!FindNext(record)) {
      m_error = FILE_ERR_NOT_FOUND;
      return false;
    }
    return true;
  }
  bool FindNext(HFindRecord& record) override {
    if (m_next >= m_found.size()) {
      m_error = FILE_ERR_OPEN_FAILED;
      return false;
    }
    record = m_found[m_next++];
    m_error = FILE_ERR_NONE;
    return true;
  }
  bool FindClose() override {
    m_found.clear();
    m_next = 0;
    return true;
  }

  bool Open(const char* path, uint32_t mode) override {
    // One object holds one file, so a file still open is closed even if the new path turns out to
    // be bad.
    Close();
    std::string url;
    if (!Resolve(path, url)) return false;
    // The low two bits are the access (0 read, 2 read and write, otherwise write), 0x100 creates
    // and 0x200 truncates. So 0x302 becomes O_RDWR | O_CREAT | O_TRUNC, and 0x402 becomes O_RDWR |
    // O_CREAT | O_EXCL.
    const uint32_t access = mode & 3, disposition = mode & 0x300;
    const bool writable = access != 0, exclusive = (mode & 0x400) != 0;
    int flags = access == 0 ? O_RDONLY : access == 2 ? O_RDWR : O_WRONLY;
    if (disposition & 0x100) flags |= O_CREAT;
    // A file opened for reading is never truncated, whatever the mode asks.
    if ((disposition & 0x200) && writable) flags |= O_TRUNC;
    if (exclusive) flags = (flags & ~O_TRUNC) | O_CREAT | O_EXCL;
    const bool opened = Run([&](SMBCCTX* c) {
      struct stat st{};
      // Folders, and files without write permission when writing is wanted, are turned down before
      // the open. A failed look-up is no error here, since the file may be about to be created; an
      // exclusive open skips the look-up, as O_EXCL itself fails on an existing file.
      if (!exclusive && Smb().smbc_getFunctionStat(c)(c, url.c_str(), &st) == 0 &&
          (S_ISDIR(st.st_mode) || (writable && !(st.st_mode & S_IWUSR)))) {
        errno = EACCES;
        return false;
      }
      m_file = Smb().smbc_getFunctionOpen(c)(c, url.c_str(), flags, 0644);
      return m_file != nullptr;
    });
    if (!opened) return false;
    m_path = path;
    // Moves to the end once, at opening. O_APPEND is not set, so a later Seek also moves the place
    // where writes go.
    if (mode & 8) SeekToEnd();
    return true;
  }
  // Closing with nothing open succeeds, so the destructor and Open can call this at any time.
  bool Close() override {
    if (!m_file) return true;
    const bool ok = Run([&](SMBCCTX* c) { return Smb().smbc_getFunctionClose(c)(c, m_file) == 0; });
    // Cleared even when the close failed, so the handle is not passed to the library a second
    // time.
    m_file = nullptr;
    m_path.clear();
    return ok;
  }
  int64_t GetSize() override {
    struct stat st{};
    return OnFile([&](SMBCCTX* c) { return Smb().smbc_getFunctionFstat(c)(c, m_file, &st) == 0; }) ? st.st_size : -1;
  }
  int32_t Read(void* buffer, int32_t count) override {
    // Stays -1 when no file is open, because OnFile then never runs the call. Otherwise it is the
    // library's own result: the bytes read, 0 at the end of the file, or a negative value on
    // failure.
    ssize_t n = -1;
    // Checked before the cast to size_t, which would turn a negative count into a huge one.
    if (count < 0) return -1;
    OnFile([&](SMBCCTX* c) { return (n = Smb().smbc_getFunctionRead(c)(c, m_file, buffer, static_cast<size_t>(count))) >= 0; });
    return static_cast<int32_t>(n);
  }
  int32_t Write(const void* buffer, int32_t count) override {
    ssize_t n = -1;
    if (count < 0) return -1;
    OnFile([&](SMBCCTX* c) { return (n = Smb().smbc_getFunctionWrite(c)(c, m_file, buffer, static_cast<size_t>(count))) >= 0; });
    return static_cast<int32_t>(n);
  }
  int64_t Seek(int64_t offset, int32_t whence) override {
    // Keeps -1 as the answer when no file is open; otherwise the new position counted from the
    // start of the file.
    off_t at = -1;
    OnFile([&](SMBCCTX* c) { return (at = Smb().smbc_getFunctionLseek(c)(c, m_file, offset, whence)) >= 0; });
    return at;
  }
  int64_t SeekToBegin() override { return Seek(0, SEEK_SET); }
  int64_t SeekToEnd() override { return Seek(0, SEEK_END); }
  bool SetLength(int64_t length) override {
    return OnFile([&](SMBCCTX* c) { return Smb().smbc_getFunctionFtruncate(c)(c, m_file, length) == 0; });
  }
  // Write has already handed its bytes to the library and nothing is buffered here, so this tells
  // no more than whether a file is open.
  bool Flush() override { return m_file != nullptr; }

  bool SetAttributes(const char* path, int32_t bits) override {
    std::string url;
    if (!Resolve(path, url)) return false;
    // Of the attribute bits only read-only travels: the server keeps it as
    // the write permission.
    const mode_t mode = (bits & FILE_ATTR_READONLY) ? 0444 : 0644;
    return Run([&](SMBCCTX* c) { return Smb().smbc_getFunctionChmod(c)(c, url.c_str(), mode) == 0; });
  }
  bool GetAttributes(const char* path, int32_t& bits) override {
    bits = 0;
    std::string url;
    struct stat st{};
    if (!Resolve(path, url) || !Run([&](SMBCCTX* c) { return Smb().smbc_getFunctionStat(c)(c, url.c_str(), &st) == 0; }))
      return false;
    // The reverse of SetAttributes: a missing owner write permission, as mode 0444 leaves it,
    // reads back as read-only. A folder can carry that bit as well.
    bits = S_ISDIR(st.st_mode) ? FILE_ATTR_DIRECTORY : FILE_ATTR_ARCHIVE;
    if (!(st.st_mode & S_IWUSR)) bits |= FILE_ATTR_READONLY;
    return true;
  }
  bool CheckName(const char* name) override { return IsValidMediumName(name); }
  bool IsFileExist(const char* path) override { return Is(path, false); }
  bool IsDirectory(const char* path) override { return Is(path, true); }

 private:
  // The URL of a path on the mapped letter ("X:\a\b" gives
  // smb://server/share/a/b); false for a letter with no share or a path
  // with a component that is not one plain name.
  bool Resolve(const char* path, std::string& url) {
    if (!path || !HHostPath::HasDriveLetter(path)) {
      m_error = FILE_ERR_BAD_ARGUMENT;
      return false;
    }
    const MappedShare mapped = Mapped(path[0]);
    if (!mapped.session) {
      m_error = FILE_ERR_NO_DRIVE;
      return false;
    }
    // The first path resolved fixes the session this object works with from then on. An open file
    // therefore keeps its context even when the letter is unmapped under it.
    if (!m_session) m_session = mapped.session;
    url = ServerUrl(mapped.session->host) + Escaped(mapped.share);
    // Walks what follows "X:". For "X:\a\b" the first name is empty and skipped, then "a" and "b"
    // are added. "X:" and "X:\" both give the share itself, while "X:\a\\b" fails on the empty
    // name in the middle.
    const std::string rest(path + 2);
    size_t at = 0;
    while (at < rest.size()) {
      size_t end = rest.find('\\', at);
      if (end == std::string::npos) end = rest.size();
      const std::string name = rest.substr(at, end - at);
      at = end + 1;
      if (name.empty() && end == rest.size()) break;  // a trailing "\"
      if (name.empty() && end == 0) continue;          // the root's "\"
      if (!IsPlainComponent(name)) {
        m_error = FILE_ERR_BAD_NAME;
        return false;
      }
      url += "/" + Escaped(HHostPath::ToHostName(name));
    }
    return true;
  }
  // Runs calls on the session's context; the file layer's code of the
  // library's errno when they fail.
  template <typename Op>
  bool Run(Op op) {
    if (!m_session) {
      m_error = FILE_ERR_NO_DRIVE;
      return false;
    }
    // Held for the whole operation, so the steps of one op are not interleaved with other calls on
    // the context. An op must not call Run again, directly or through Seek or Close, as the lock
    // is not recursive.
    std::lock_guard<std::mutex> g(m_session->lock);
    // Cleared so that a code left by an earlier call is not taken for this one's; a failure that
    // sets no errno becomes FILE_ERR_GENERAL.
    errno = 0;
    if (op(m_session->ctx)) {
      m_error = FILE_ERR_NONE;
      return true;
    }
    m_error = errno ? HostErrnoToFileError(errno) : FILE_ERR_GENERAL;
    return false;
  }
  // Run for operations on the open file; without one they fail with FILE_ERR_NOT_OPEN and the
  // server is not asked.
  template <typename Op>
  bool OnFile(Op op) {
    if (!m_file) {
      m_error = FILE_ERR_NOT_OPEN;
      return false;
    }
    return Run(op);
  }
  bool Is(const char* path, bool folder) {
    std::string url;
    struct stat st{};
    if (!Resolve(path, url) || !Run([&](SMBCCTX* c) { return Smb().smbc_getFunctionStat(c)(c, url.c_str(), &st) == 0; }) ||
        S_ISDIR(st.st_mode) != folder) {
      // Each way to fail ends in the same code, also an entry that exists but is of the other
      // kind, such as a folder given to IsFileExist.
      m_error = FILE_ERR_NOT_FOUND;
      return false;
    }
    return true;
  }
  bool Space(const char* path, bool total, uint32_t& kilobytes) {
    kilobytes = 0;
    std::string url;
    struct statvfs vs{};
    // Only the letter and colon are used, so "X:\a\b" asks about the root of the share and the
    // folder named need not exist.
    if (!path || !Resolve(std::string(path, std::min<size_t>(2, std::strlen(path))).c_str(), url)) return false;
    if (!Run([&](SMBCCTX* c) { return Smb().smbc_getFunctionStatVFS(c)(c, url.data(), &vs) == 0; })) return false;
    // Both counts are in units of f_frsize; f_bsize stands in when the server's answer leaves that
    // at 0. The available space is f_bavail, the blocks open to ordinary users.
    kilobytes = ClampedKiB(total ? static_cast<uint64_t>(vs.f_blocks) : static_cast<uint64_t>(vs.f_bavail),
                           static_cast<uint64_t>(vs.f_frsize ? vs.f_frsize : vs.f_bsize));
    return true;
  }

  // Null until a path has been resolved. It must outlive m_file, which belongs to its context; the
  // destructor closes the file before the members go.
  std::shared_ptr<HSmbSession> m_session;
  SMBCFILE* m_file = nullptr;
  // The results of the current search; m_next is the index of the one FindNext hands out next.
  std::vector<HFindRecord> m_found;
  size_t m_next = 0;
};

// The creator MapShare registers with the drive table. It takes no share or letter, as the object
// finds its share from the first path it gets; the caller owns the new object.
HMediumFile* CreateSmbMediumFile() { return new HSmbMediumFile(); }

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
#define HAL_SMB_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Nested in a test of its own because a compiler without __has_feature could not parse the call in
// the same condition.
#define HAL_SMB_LEAK_CHECKED 1
#endif
#endif
#ifdef HAL_SMB_LEAK_CHECKED
// Each new context of the client library leaves a copy of its log file's
// name that nothing holds (the library's own leak, a hundred bytes a login,
// made in its allocator, whose frames are all the leak check sees): the
// sanitizer builds' leak check is told to pass over that allocator, which
// only the client library uses here.
extern "C" const char* __lsan_default_suppressions() { return "leak:libtalloc.so\n"; }
#endif

// Contacts no server and loads no library; both wait for the first call that needs them.
HSmbShareClient::HSmbShareClient(uint16_t port, int32_t timeoutMs) : m_port(port), m_timeoutMs(timeoutMs) {}

HSmbShareClient::~HSmbShareClient() {
  // UnmapShare does not look at the owner, so the test here is what keeps letters mapped by
  // another client in place.
  for (char letter = 'A'; letter <= 'Z'; ++letter)
    if (Mapped(letter).owner == this) UnmapShare(letter);
}

// Opens a plain TCP connection and closes it again, without the client library or a login, so a
// true answer says nothing about whether a login would work.
bool HSmbShareClient::Ping(const std::string& host) {
  if (!IsPlainNetHost(host)) return false;
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), std::to_string(m_port).c_str(), &hints, &found) != 0) return false;
  bool answered = false;
  // A name may have several addresses, and the first that answers ends the search. The timeout
  // counts for each: three silent ones at 10000 ms take about 30 seconds.
  for (const addrinfo* a = found; a && !answered; a = a->ai_next) {
    // Non-blocking, so that connect returns at once and poll can bound the wait; a blocking
    // connect would wait as long as the system's own limit.
    const int fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    if (connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
      answered = true;
    } else if (errno == EINPROGRESS) {
      pollfd p{fd, POLLOUT, 0};
      int error = 0;
      socklen_t size = sizeof error;
      // A refused connection also makes the socket writable, so poll alone does not prove success;
      // SO_ERROR must be 0 as well.
      answered = poll(&p, 1, m_timeoutMs) == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
    }
    close(fd);
  }
  freeaddrinfo(found);
  return answered;
}

namespace {
// A context of the library that logs in as the session says (its login is
// asked through the session whenever a connection opens).
SMBCCTX* NewContext(HSmbSession* login, uint16_t port, int32_t timeoutMs) {
  // Checked before any other use of the table, as its pointers may be null when the library is
  // missing.
  if (!Smb().complete) return nullptr;
  SMBCCTX* ctx = Smb().smbc_new_context();
  if (!ctx) return nullptr;
  Smb().smbc_setDebug(ctx, 0);
  Smb().smbc_setTimeout(ctx, timeoutMs);
  Smb().smbc_setPort(ctx, port);
  // GiveLogin gets the session back from this pointer. The login object must therefore live as
  // long as the context, which holds when the context is stored in that same object, as both
  // callers do.
  Smb().smbc_setOptionUserData(ctx, login);
  Smb().smbc_setFunctionAuthDataWithContext(ctx, GiveLogin);
  // A refused login is an error, never a silent guest.
  Smb().smbc_setOptionNoAutoAnonymousLogin(ctx, true);
  // With Kerberos and its ticket cache off, the session's user name and password decide the login,
  // not a ticket that happens to be on the machine.
  Smb().smbc_setOptionUseKerberos(ctx, false);
  Smb().smbc_setOptionUseCCache(ctx, false);
  if (!Smb().smbc_init_context(ctx)) {
    // The context never started, so there are no connections to shut down.
    Smb().smbc_free_context(ctx, 0);
    return nullptr;
  }
  return ctx;
}
}  // namespace

int32_t HSmbShareClient::Connect(const std::string& host, const std::string& user, const std::string& password) {
  if (!IsPlainNetHost(host)) return NET_SHARE_PATH_NOT_FOUND;
  auto session = std::make_shared<HSmbSession>();
  session->host = host;
  session->user = user;
  session->password = password;
  SMBCCTX* ctx = NewContext(session.get(), m_port, m_timeoutMs);
  if (!ctx) return NET_SHARE_UNREACHABLE;
  // From here the session owns the context, and each early return frees it with the session.
  session->ctx = ctx;
  // The login is checked by the server's list of shares.
  errno = 0;
  // No session lock is needed yet, since no other thread can reach this session until it is stored
  // in m_sessions.
  SMBCFILE* dir = Smb().smbc_getFunctionOpendir(ctx)(ctx, ServerUrl(host).c_str());
  if (!dir) return ShareError(errno, NET_SHARE_PATH_NOT_FOUND);
  Smb().smbc_getFunctionClosedir(ctx)(ctx, dir);
  // Taken after the server has answered, so a slow login does not hold up the use of other
  // sessions. A new login replaces the host's earlier one, while letters mapped with the old login
  // go on using it.
  std::lock_guard<std::mutex> g(m_lock);
  m_sessions[host] = std::move(session);
  return NET_SHARE_OK;
}

void HSmbShareClient::Disconnect(const std::string& host) {
  // Declared outside the locked block, so that closing the connections, if this was the last hold,
  // happens after m_lock is released.
  std::shared_ptr<HSmbSession> gone;
  {
    std::lock_guard<std::mutex> g(m_lock);
    auto it = m_sessions.find(host);
    if (it == m_sessions.end()) return;
    gone = std::move(it->second);
    m_sessions.erase(it);
  }
  // A share mapped with the login keeps its own hold on the session.
}

// The shared pointer keeps the session usable for the caller even if another thread disconnects
// the host meanwhile; null means there is no login.
std::shared_ptr<HSmbSession> HSmbShareClient::Session(const std::string& host) {
  std::lock_guard<std::mutex> g(m_lock);
  auto it = m_sessions.find(host);
  return it == m_sessions.end() ? nullptr : it->second;
}

int32_t HSmbShareClient::ListShares(const std::string& host, unsigned int kind, std::vector<std::string>& names) {
  names.clear();
  const std::shared_ptr<HSmbSession> session = Session(host);
  // Listing does not log in by itself: Connect must have succeeded for this host first.
  if (!session) return NET_SHARE_LOGON_FAILURE;
  std::lock_guard<std::mutex> g(session->lock);
  SMBCCTX* c = session->ctx;
  errno = 0;
  SMBCFILE* dir = Smb().smbc_getFunctionOpendir(c)(c, ServerUrl(host).c_str());
  if (!dir) return ShareError(errno, NET_SHARE_PATH_NOT_FOUND);
  while (const smbc_dirent* e = Smb().smbc_getFunctionReaddir(c)(c, dir)) {
    // The listing mixes disk shares, printers and other kinds, so the wanted kind is picked out
    // here.
    const std::string name(e->name);
    // The server's hidden shares ("C$", "print$") are not offered.
    if (e->smbc_type != kind || name.empty() || name.back() == '$') continue;
    names.push_back(HHostPath::ToLocalName(name));
  }
  Smb().smbc_getFunctionClosedir(c)(c, dir);
  return NET_SHARE_OK;
}

int32_t HSmbShareClient::EnumerateShares(const std::string& host, std::vector<std::string>& shares) {
  return ListShares(host, SMBC_FILE_SHARE, shares);
}

int32_t HSmbShareClient::EnumeratePrinters(const std::string& host, std::vector<std::string>& printers) {
  return ListShares(host, SMBC_PRINTER_SHARE, printers);
}

int32_t HSmbShareClient::Browse(const std::string& url, unsigned int kind, std::vector<std::string>& names) {
  names.clear();
  // A session of its own with empty user and password, seen by no other thread and therefore used
  // without its lock. Its destructor frees the context on every way out.
  HSmbSession guest;
  guest.ctx = NewContext(&guest, m_port, m_timeoutMs);
  if (!guest.ctx) return NET_SHARE_UNREACHABLE;
  SMBCCTX* c = guest.ctx;
  errno = 0;
  SMBCFILE* dir = Smb().smbc_getFunctionOpendir(c)(c, url.c_str());
  if (!dir) return ShareError(errno, NET_SHARE_PATH_NOT_FOUND);
  while (const smbc_dirent* e = Smb().smbc_getFunctionReaddir(c)(c, dir))
    if (e->smbc_type == kind && e->name[0] != '\0') names.push_back(HHostPath::ToLocalName(e->name));
  Smb().smbc_getFunctionClosedir(c)(c, dir);
  return NET_SHARE_OK;
}

int32_t HSmbShareClient::EnumerateDomains(std::vector<std::string>& domains) {
  // The bare address lists the workgroups; with a workgroup's name added, as in EnumerateServers,
  // it lists that group's servers.
  return Browse("smb://", SMBC_WORKGROUP, domains);
}

int32_t HSmbShareClient::EnumerateServers(const std::string& domain, std::vector<std::string>& servers) {
  if (!IsPlainComponent(HHostPath::ToHostName(domain))) {
    // Browse, which would clear the list, is not reached on this path, so old names are removed
    // here.
    servers.clear();
    return NET_SHARE_BAD_NET_NAME;
  }
  return Browse("smb://" + Escaped(HHostPath::ToHostName(domain)) + "/", SMBC_SERVER, servers);
}

int32_t HSmbShareClient::MapShare(char drive, const std::string& host, const std::string& share) {
  const int slot = Slot(drive);
  const std::shared_ptr<HSmbSession> session = Session(host);
  if (!session) return NET_SHARE_LOGON_FAILURE;
  const std::string name = HHostPath::ToHostName(share);
  if (slot < 0 || !IsPlainComponent(name)) return NET_SHARE_BAD_NET_NAME;
  {
    std::lock_guard<std::mutex> g(session->lock);
    SMBCCTX* c = session->ctx;
    errno = 0;
    // Opening the share's root proves that it exists and that this login may list it, before
    // anything about the letter changes.
    SMBCFILE* dir = Smb().smbc_getFunctionOpendir(c)(c, (ServerUrl(host) + Escaped(name) + "/").c_str());
    if (!dir) return ShareError(errno, NET_SHARE_BAD_NET_NAME);
    Smb().smbc_getFunctionClosedir(c)(c, dir);
  }
  HDrvSymbol& table = HDrvSymbol::Instance();
  const char letter = static_cast<char>('A' + slot);
  // A letter in use by a drive of another kind is refused, but one that already holds a network
  // share may be mapped again and gets the new share.
  if (table.IsMounted(letter) && table.GetDriveKind(letter) != DRIVE_NETWORK) return NET_SHARE_DEVICE_IN_USE;
  {
    std::lock_guard<std::mutex> g(g_mappedLock);
    // Filled in before the letter is marked as mounted, so that whoever sees the drive can already
    // resolve paths on it.
    g_mapped[static_cast<size_t>(slot)] = MappedShare{this, session, name};
  }
  table.RegisterCreator(CreateSmbMediumFile, Fs_Network);
  table.SetFsType(letter, Fs_Network);
  table.SetDriveKind(letter, DRIVE_NETWORK);
  table.SetMounted(letter, true);
  return NET_SHARE_OK;
}

int32_t HSmbShareClient::UnmapShare(char drive) {
  const int slot = Slot(drive);
  if (slot < 0) return NET_SHARE_OK;
  {
    std::lock_guard<std::mutex> g(g_mappedLock);
    // A letter without a share counts as done and the drive table stays untouched, so unmapping
    // twice, or naming a local drive, changes nothing.
    if (!g_mapped[static_cast<size_t>(slot)].session) return NET_SHARE_OK;
    // Cleared before the drive table changes: new paths on the letter now fail with
    // FILE_ERR_NO_DRIVE, while files already open keep their own hold on the session.
    g_mapped[static_cast<size_t>(slot)] = MappedShare{};
  }
  HDrvSymbol& table = HDrvSymbol::Instance();
  const char letter = static_cast<char>('A' + slot);
  // The letter goes back to the host's own folder type, as every letter starts.
  table.SetFsType(letter, Fs_Win32);
  table.SetDriveKind(letter, DRIVE_NONE);
  table.SetMounted(letter, false);
  return NET_SHARE_OK;
}
