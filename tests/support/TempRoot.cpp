/*
 * Builds a throwaway directory, makes it the process-wide host root for the object's lifetime and
 * puts the earlier root back at the end. The file helpers go through one textual path mapping
 * based on the object's own directory, not on the current root. Nested instances must end in
 * reverse order, since each restores the root it found.
 */
#include "support/TempRoot.h"

#include <utime.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "zivudid/peripheral/file/HHostPath.h"

namespace fs = std::filesystem;

TempRoot::TempRoot() {
  std::string templ = (fs::temp_directory_path() / "halcyra-test-XXXXXX").string();
  if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
  m_path = templ;
  m_previousRoot = HHostPath::Root();
  HHostPath::SetRoot(m_path);
}

TempRoot::~TempRoot() {
  // The root is switched back before the tree goes. The error code keeps a failed removal from
  // throwing out of the destructor.
  HHostPath::SetRoot(m_previousRoot);
  std::error_code ec;
  fs::remove_all(m_path, ec);
}

// Expects a drive letter and colon in front: "c:\a\b" leaves "/a/b" after the cut and becomes
// <root>/C/a/b.
std::string TempRoot::Host(const std::string& systemPath) const {
  std::string rest = systemPath.substr(2);
  for (char& c : rest)
    if (c == '\\') c = '/';
  return m_path + "/" + static_cast<char>(std::toupper(static_cast<unsigned char>(systemPath[0]))) + rest;
}

void TempRoot::WriteFile(const std::string& systemPath, const std::string& bytes) const {
  fs::path p = Host(systemPath);
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

std::string TempRoot::ReadFile(const std::string& systemPath) const {
  std::ifstream in(Host(systemPath), std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

unsigned TempRoot::Mode(const std::string& systemPath) const {
  return static_cast<unsigned>(fs::status(Host(systemPath)).permissions() & fs::perms::mask);
}

void TempRoot::SetMode(const std::string& systemPath, unsigned mode) const {
  fs::permissions(Host(systemPath), static_cast<fs::perms>(mode));
}

void TempRoot::SetModified(const std::string& systemPath, int year, int month, int day, int hour, int minute) const {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  // A negative value lets mktime decide whether summer time applied on that date.
  t.tm_isdst = -1;
  const std::time_t when = std::mktime(&t);
  const utimbuf times{when, when};
  if (utime(Host(systemPath).c_str(), &times) != 0) throw std::runtime_error("cannot set the time of " + systemPath);
}
