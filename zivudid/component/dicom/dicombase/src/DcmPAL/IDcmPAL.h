#pragma once
// The platform interfaces of the DICOM library. The library makes every file,
// lock, thread, event, socket, pixel coder and clock it uses through the one
// installed factory; the application installs its implementation before the
// library is first used.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "zivudid/component/dicom/dicombase/src/DcmPAL/DcmTlsSettings.h"

class IDcmFile;
class IDcmMemoryHandle;
class IDcmCriticalSection;
class IDcmPixelCoder;
class IDcmThread;
class IDcmSocket;
class IDcmPALToolkit;
class IDcmEvent;
class IDcmMediaVisitor;
class IDcmTest;
class IDcmPALErr;

// One directory entry found by IDcmFile::FindFirst / FindNext.
struct DcmFindData {
  enum Kind : int32_t { KIND_FOLDER = 0, KIND_FILE = 1, KIND_DOT = 2, KIND_DOTDOT = 3 };
  int32_t kind = KIND_FILE;
  char name[512] = {};
};

// Local date and time, filled by IDcmPALToolkit::GetLocalTime.
struct DcmTimeRecord {
  uint16_t year = 0;
  uint16_t month = 0;
  uint16_t day = 0;
  uint16_t hour = 0;
  uint16_t minute = 0;
  uint16_t second = 0;
  uint16_t million_second = 0;
};

class IDcmPALFactory {
 public:
  virtual ~IDcmPALFactory() = default;
  virtual IDcmFile* CreateFile() = 0;
  virtual void ReleaseFile(IDcmFile* p) = 0;
  virtual IDcmMemoryHandle* CreateMemoryHandle() = 0;
  virtual void ReleaseMemoryHandle(IDcmMemoryHandle* p) = 0;
  virtual IDcmCriticalSection* CreateCriticalSection() = 0;
  virtual void ReleaseCriticalSection(IDcmCriticalSection* p) = 0;
  virtual IDcmPixelCoder* CreatePixelCoder() = 0;
  virtual void ReleasePixelCoder(IDcmPixelCoder* p) = 0;
  virtual IDcmThread* CreateThread() = 0;
  virtual void ReleaseThread(IDcmThread* p) = 0;
  virtual IDcmSocket* CreateSocket() = 0;
  virtual void ReleaseSocket(IDcmSocket* p) = 0;
  virtual IDcmPALToolkit* CreateToolkit() = 0;
  virtual void ReleaseToolkit(IDcmPALToolkit* p) = 0;
  virtual IDcmEvent* CreateEvent() = 0;
  virtual void ReleaseEvent(IDcmEvent* p) = 0;
  // The visitor that copies files onto the medium at mediaPath.
  virtual IDcmMediaVisitor* CreateMediaVisitor(const char* mediaPath) = 0;
  virtual void ReleaseMediaVisitor(IDcmMediaVisitor* p) = 0;
  virtual IDcmTest* CreateTest() = 0;
  virtual void ReleaseTest(IDcmTest* p) = 0;
  // The one process-wide error object; releasing it does nothing.
  virtual IDcmPALErr* GetErrorObject() = 0;
  virtual void ReleaseErrorObject(IDcmPALErr* p) = 0;

  static IDcmPALFactory* m_spPALFactory;
};

// The installed factory; an assertion failure when none is installed.
IDcmPALFactory* DcmPALFactory();

// Path-based file and folder access. Paths are the system's drive-letter paths.
class IDcmFile {
 public:
  enum SeekOrigin : int32_t { SEEK_ORIGIN_CURRENT = 0, SEEK_ORIGIN_END = 1, SEEK_ORIGIN_BEGIN = 2 };
  enum SeekDirection : int32_t { SEEK_FORWARD = 0, SEEK_BACKWARD = 1 };

  virtual ~IDcmFile() = default;
  virtual bool IsDirectory(const char* path) = 0;
  virtual bool MakeDirectory(const char* path) = 0;
  virtual bool RemoveDirectory(const char* path) = 0;
  virtual bool FileExists(const char* path) = 0;
  virtual bool CreateEmptyFile(const char* path) = 0;
  virtual bool DeleteFile(const char* path) = 0;
  // Moves a closed file to a name that must not exist yet (never replacing
  // one that turns up meanwhile); true once the move is on disk.
  virtual bool RenameNew(const char* fromPath, const char* toPath) = 0;
  virtual void* FindFirst(const char* pattern, DcmFindData* entry) = 0;
  virtual bool FindNext(void* search, DcmFindData* entry) = 0;
  virtual bool FindClose(void* search) = 0;
  virtual int64_t Tell(void* file) = 0;
  virtual int64_t GetLength(void* file) = 0;
  // mode: "rb", "wb", "r+b", "a+", "w+", "r+", "a", "w"; "wbx" creates a new
  // file and fails when one of that name exists.
  virtual void* Open(const char* path, const char* mode) = 0;
  virtual bool Read(void* file, void* buffer, int32_t length, int32_t* count) = 0;
  virtual bool Write(void* file, const void* buffer, int32_t length, int32_t* count) = 0;
  virtual bool Seek(void* file, uint32_t offset, int32_t origin, int32_t direction) = 0;
  virtual bool Close(void* file) = 0;
  // Puts the file's written bytes on disk; false when they could not be.
  virtual bool Flush(void* file) = 0;
  virtual void GetLastError(char* text, int32_t textSize, int32_t* code) = 0;
};

class IDcmMemoryHandle {
 public:
  virtual ~IDcmMemoryHandle() = default;
  virtual void* Alloc(uint32_t length) = 0;
  virtual void Free(void* buffer) = 0;
};

// A lock that the thread holding it may take again.
class IDcmCriticalSection {
 public:
  virtual ~IDcmCriticalSection() = default;
  virtual void Enter() = 0;
  virtual void Leave() = 0;
};

class IDcmPixelCoder {
 public:
  virtual ~IDcmPixelCoder() = default;
  // codec: 0 JPEG lossless, 1 JPEG baseline, 2 RLE, 3 JPEG 2000; level 0..3.
  // The encoded buffer is new[]-allocated; the caller frees it with delete[].
  virtual bool Encode(const uint8_t* pixels, int32_t columns, int32_t rows, int32_t bitsPerPixel,
                      const char* photometric, int32_t planar, int32_t bitsStored, int32_t codec,
                      int32_t level, const char* targetPhotometric, int32_t colourConversion,
                      uint8_t** encoded, uint32_t* encodedLength) = 0;
  virtual bool Decode(const uint8_t* coded, uint32_t codedLength, int32_t columns, int32_t rows,
                      int32_t bitsPerPixel, const char* photometric, int32_t planar, int32_t codec,
                      uint8_t** decoded, uint32_t* decodedLength, const char** outPhotometric,
                      uint16_t* outPlanar) = 0;
};

class IDcmThread {
 public:
  typedef uint32_t (*StartRoutine)(void* param);
  virtual ~IDcmThread() = default;
  virtual void* Create(StartRoutine routine, void* param, void* reserved, uint32_t stackSize,
                       int32_t suspended) = 0;
  virtual bool Suspend(void* thread) = 0;
  virtual bool Resume(void* thread) = 0;
  virtual bool SetPriority(void* thread, int32_t priority) = 0;
  virtual bool Terminate(void* thread) = 0;
  virtual bool Close(void* thread) = 0;
};

class IDcmEvent {
 public:
  virtual ~IDcmEvent() = default;
  virtual bool Create(bool manualReset, bool initiallySignalled) = 0;
  virtual bool Set() = 0;
  virtual bool Reset() = 0;
  virtual bool Wait(uint32_t milliseconds) = 0;
  virtual bool Pulse() = 0;
  virtual bool Close() = 0;
};

// A TCP socket (time-outs in seconds). Implemented with the network services.
class IDcmSocket {
 public:
  virtual ~IDcmSocket() = default;
  virtual bool Create(int32_t kind) = 0;
  virtual bool Close() = 0;
  virtual int32_t GetLastErrorKind() = 0;
  virtual void GetErrorText(char* text, int32_t textSize, int32_t* code) = 0;
  virtual bool Connect(const char* host, uint16_t port, int32_t timeout, int32_t mode) = 0;
  // The peer given as "host:port"; a host that is no dotted address is
  // looked up by name where the platform can.
  virtual bool ConnectByName(const char* hostAndPort, int32_t timeout, int32_t mode) {
    char host[256];
    uint16_t port = 0;
    return SplitHostAndPort(hostAndPort, host, sizeof(host), port) && Connect(host, port, timeout, mode);
  }
  // "host:port" split; false for a text without a port or with one out of range.
  static bool SplitHostAndPort(const char* text, char* host, size_t hostSize, uint16_t& port) {
    if (!text || !host || hostSize == 0) return false;
    const char* colon = std::strrchr(text, ':');
    if (!colon || colon == text || size_t(colon - text) >= hostSize || !colon[1]) return false;
    char* end = nullptr;
    const unsigned long value = std::strtoul(colon + 1, &end, 10);
    if (*end != '\0' || value == 0 || value > 65535) return false;
    std::memcpy(host, text, size_t(colon - text));
    host[colon - text] = '\0';
    port = static_cast<uint16_t>(value);
    return true;
  }
  virtual bool ReceiveExact(void* buffer, uint32_t length, uint32_t* received, int32_t timeout,
                            int32_t mode) = 0;
  virtual bool Send(const void* buffer, uint32_t length, uint32_t* sent, int32_t timeout,
                    int32_t mode) = 0;
  // Two blocks sent as one stream of bytes, head first (a PDU's header and
  // data that stays where it is); sent counts both.
  virtual bool SendPair(const void* head, uint32_t headLength, const void* body, uint32_t bodyLength,
                        uint32_t* sent, int32_t timeout, int32_t mode) {
    uint32_t first = 0, second = 0;
    bool ok = Send(head, headLength, &first, timeout, mode) && Send(body, bodyLength, &second, timeout, mode);
    if (sent) *sent = first + second;
    return ok;
  }
  // The acceptor's side: listen on a dotted IPv4 address (port 0 picks a free
  // one, read back with GetLocalPort) and take one waiting connection as a new
  // socket, which the caller releases through the factory; null when none
  // arrived within the time-out (milliseconds here, so an acceptor loop can
  // look at its stop flag often).
  virtual bool Listen(const char* host, uint16_t port, int32_t backlog) = 0;
  virtual uint16_t GetLocalPort() = 0;
  virtual IDcmSocket* Accept(int32_t timeoutMs) = 0;
  // The connected peer as dotted IPv4 text (at least 16 bytes) and port.
  virtual bool GetPeer(char* host, int32_t hostSize, uint16_t* port) = 0;
  // TLS over a connected socket, as the client, to the server at `host`
  // (the address or host name the service names). Nothing of the caller's
  // is sent unless it answers kTlsOk; kTlsNotVerified when the peer's
  // certificate did not verify against the CA, kTlsWrongHost when it did
  // but is made out to another host. Where there is no TLS, always
  // kTlsFailed.
  enum TlsResult : int32_t { kTlsOk = 0, kTlsFailed = 1, kTlsNotVerified = 2, kTlsWrongHost = 3 };
  virtual int32_t SecureAsClient(const DcmTlsSettings&, const char* /*host*/, int32_t /*timeout*/) {
    return kTlsFailed;
  }
  // A second listening port beside the one of Listen, whose connections
  // are served over TLS with the settings' certificate and key (and whose
  // clients must show a certificate the CA signed, when a CA is given).
  // Accept then takes a connection from either port.
  virtual bool ListenSecure(const char* /*host*/, uint16_t /*port*/, int32_t /*backlog*/, const DcmTlsSettings&) {
    return false;
  }
  virtual uint16_t GetSecurePort() { return 0; }
};

class IDcmPALToolkit {
 public:
  virtual ~IDcmPALToolkit() = default;
  virtual DcmTimeRecord* GetLocalTime(DcmTimeRecord* time) = 0;
  virtual bool SaveJpeg(int32_t width, int32_t height, int32_t bitsPerPixel, uint8_t* pixels,
                        const char* path) = 0;
};

class IDcmPALErr {
 public:
  virtual ~IDcmPALErr() = default;
  virtual int32_t GetLastError() = 0;
  virtual bool SetLastError(int32_t code) = 0;
};

class IDcmTest {
 public:
  virtual ~IDcmTest() = default;
  virtual uint64_t ThreadStarted(const char* threadName) = 0;
};

// Progress callback of a media backup; false asks the visitor to stop.
class IMediaVisitorProgressNotify {
 public:
  virtual ~IMediaVisitorProgressNotify() = default;
  virtual bool Notify(double percent) = 0;
};

// One file to copy onto a medium (a singly linked list).
struct DcmMediaFileEntry {
  char* source = nullptr;
  char* target = nullptr;
  DcmMediaFileEntry* next = nullptr;
};

class IDcmMediaVisitor {
 public:
  virtual ~IDcmMediaVisitor() = default;
  virtual bool IsReady() = 0;
  virtual bool Backup(DcmMediaFileEntry* files, IMediaVisitorProgressNotify* notify) = 0;
  virtual bool QueryValues(int64_t* first, int64_t* second) = 0;
  virtual int32_t QueryCode() = 0;
  virtual void GetLastError(char* text, int32_t textSize, int32_t* code) = 0;
};
