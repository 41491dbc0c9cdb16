#include "zivudid/peripheral/file/HSafeFile.h"

#include <algorithm>

#include "zivudid/peripheral/file/HFileFind.h"

HSafeFile::~HSafeFile() { Discard(); }

void HSafeFile::Fail(int32_t code) {
  if (m_error == FILE_ERR_NONE) m_error = code != FILE_ERR_NONE ? code : FILE_ERR_GENERAL;
}

bool HSafeFile::Open(const char* path) {
  Discard();
  m_error = FILE_ERR_NONE;
  if (!path || !*path) {
    m_error = FILE_ERR_BAD_ARGUMENT;
    return false;
  }
  m_path = path;
  m_temp = m_path + "~";
  if (!m_file.Open(m_temp.c_str(), HFile::MODE_CREATE_TRUNCATE)) {
    Fail(m_file.GetError());
    return false;
  }
  return true;
}

int32_t HSafeFile::Write(const void* bytes, int32_t count) {
  int32_t n = m_file.Write(bytes, count);
  if (n != count) Fail(m_file.GetError());
  return n;
}

bool HSafeFile::WriteAll(const void* bytes, int64_t count) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  while (count > 0) {
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(count, 1 << 20));
    if (Write(p, n) != n) return false;
    p += n;
    count -= n;
  }
  return true;
}

bool HSafeFile::Commit() {
  if (!m_file.IsOpen()) {
    Fail(FILE_ERR_NOT_OPEN);
    return false;
  }
  if (!m_file.Flush()) Fail(m_file.GetError());
  if (!m_file.Close()) Fail(m_file.GetError());
  if (m_error == FILE_ERR_NONE) {
    HFsObj fs;
    if (fs.ReplaceFile(m_temp.c_str(), m_path.c_str())) {
      m_temp.clear();
      return true;
    }
    Fail(fs.GetError());
  }
  Discard();
  return false;
}

void HSafeFile::Discard() {
  if (m_file.IsOpen()) m_file.Close();
  if (!m_temp.empty()) {
    HFsObj fs;
    fs.DeleteFile(m_temp.c_str());
    m_temp.clear();
  }
}
