#include "zivudid/peripheral/file/HFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "zivudid/peripheral/file/HHostPath.h"

namespace {

int32_t ErrnoToFileError(int e) {
  switch (e) {
    case ENOENT: case ENOTDIR: return 2;
    case EACCES: case EPERM: case EROFS: return 5;
    case ENOSPC: return 22;
    case ENAMETOOLONG: return FILE_ERR_PATH_TOO_LONG;
    default: return 1;
  }
}

}  // namespace

HFile::~HFile() {
  if (m_fd >= 0) close(m_fd);
}

bool HFile::Open(const char* path, uint32_t mode) {
  if (m_fd >= 0) {
    m_error = FILE_ERR_ALREADY_OPEN;
    return false;
  }
  if (!path) {
    m_error = FILE_ERR_BAD_ARGUMENT;
    return false;
  }
  if (std::strlen(path) > 255) {
    m_error = FILE_ERR_PATH_TOO_LONG;
    return false;
  }
  std::string host;
  if (!HHostPath::ToHost(path, host)) {
    m_error = (std::strlen(path) >= 2 && path[1] == ':') ? FILE_ERR_BAD_NAME : FILE_ERR_NO_DRIVE;
    return false;
  }
  int flags = O_CLOEXEC;
  bool writable = (mode & 3) != 0;
  if (!writable) flags |= O_RDONLY;
  else flags |= O_RDWR;
  if (mode & 0x100) flags |= O_CREAT;
  if (mode & 0x200) flags |= O_TRUNC;
  int fd = open(host.c_str(), flags, 0644);
  if (fd < 0) {
    m_error = ErrnoToFileError(errno);
    return false;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    close(fd);
    m_error = 5;
    return false;
  }
  m_fd = fd;
  m_writable = writable;
  m_error = FILE_ERR_NONE;
  return true;
}

bool HFile::Close() {
  if (m_fd < 0) {
    m_error = FILE_ERR_NOT_OPEN;
    return false;
  }
  int rc = close(m_fd);
  m_fd = -1;
  m_writable = false;
  m_error = rc == 0 ? FILE_ERR_NONE : ErrnoToFileError(errno);
  return rc == 0;
}

int64_t HFile::GetSize() {
  if (m_fd < 0) {
    m_error = FILE_ERR_NOT_OPEN;
    return -1;
  }
  struct stat st;
  if (fstat(m_fd, &st) != 0) {
    m_error = ErrnoToFileError(errno);
    return -1;
  }
  return st.st_size;
}

int32_t HFile::Read(void* buffer, int32_t count) {
  if (!buffer || count < 0) {
    m_error = FILE_ERR_BAD_ARGUMENT;
    return -1;
  }
  if (m_fd < 0) {
    m_error = FILE_ERR_NOT_OPEN;
    return -1;
  }
  int32_t done = 0;
  while (done < count) {
    ssize_t n = read(m_fd, static_cast<char*>(buffer) + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      m_error = ErrnoToFileError(errno);
      return -1;
    }
    if (n == 0) break;
    done += static_cast<int32_t>(n);
  }
  m_error = FILE_ERR_NONE;
  return done;
}

int32_t HFile::Write(const void* buffer, int32_t count) {
  if (!buffer || count < 0) {
    m_error = FILE_ERR_BAD_ARGUMENT;
    return -1;
  }
  if (m_fd < 0 || !m_writable) {
    m_error = FILE_ERR_NOT_OPEN;
    return -1;
  }
  int32_t done = 0;
  while (done < count) {
    ssize_t n = write(m_fd, static_cast<const char*>(buffer) + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      m_error = ErrnoToFileError(errno);
      return -1;
    }
    done += static_cast<int32_t>(n);
  }
  m_error = FILE_ERR_NONE;
  return done;
}

int64_t HFile::Seek(int64_t offset, int32_t origin) {
  if (m_fd < 0) {
    m_error = FILE_ERR_NOT_OPEN;
    return -1;
  }
  int whence = origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET;
  off_t pos = lseek(m_fd, static_cast<off_t>(offset), whence);
  if (pos < 0) {
    m_error = ErrnoToFileError(errno);
    return -1;
  }
  m_error = FILE_ERR_NONE;
  return pos;
}
