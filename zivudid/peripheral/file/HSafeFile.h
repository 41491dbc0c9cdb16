#pragma once
// A file written through a temporary beside it: the temporary replaces the
// file only once it is complete, so a failed or interrupted write never
// leaves a half-written file in its place (nor touches a read-only one).
#include <cstdint>
#include <string>

#include "zivudid/peripheral/file/HFile.h"

class HSafeFile {
 public:
  HSafeFile() = default;
  // An open temporary that was not committed is removed.
  ~HSafeFile();
  HSafeFile(const HSafeFile&) = delete;
  HSafeFile& operator=(const HSafeFile&) = delete;

  // Creates the temporary for the system path; false with the file layer's code.
  bool Open(const char* path);
  // The bytes written, -1 on error (as HFile::Write).
  int32_t Write(const void* bytes, int32_t count);
  // Writes everything or fails.
  bool WriteAll(const void* bytes, int64_t count);
  // Flushes, closes and puts the temporary in the file's place.
  bool Commit();
  // Drops the temporary; the file stays as it was.
  void Discard();
  bool IsOpen() const { return m_file.IsOpen(); }
  // The temporary, for writers that take a file; Commit still checks that it
  // flushes and closes.
  HFile& GetFile() { return m_file; }
  // FILE_ERR_NONE, or the code of the first failure.
  int32_t GetError() const { return m_error; }

 private:
  void Fail(int32_t code);
  HFile m_file;
  std::string m_path;
  std::string m_temp;
  int32_t m_error = FILE_ERR_NONE;
};
