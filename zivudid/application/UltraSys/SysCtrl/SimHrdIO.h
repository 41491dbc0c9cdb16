#pragma once
// The simulated board's register space kept in files: each of the six 2 MiB
// windows in a ".hrd" file of its own (the layout of the register image's
// window, a word at board address A at byte A - window start, least
// significant byte first) and the parameter listing in "ParaInfo.txt", in
// one folder ("SIM_HRD_IO_PATH", else D:\T7\HrdData\). Every access goes to
// the file at once, so the register state can be watched from outside while
// the program runs. The windows start zeroed at every construction. One
// thread only.
#include <array>
#include <cstdint>
#include <string>

class SimHrdIO {
 public:
  static constexpr const char* kDefaultFolder = "D:\\T7\\HrdData\\";
  static constexpr const char* kListingName = "ParaInfo.txt";

  // The one the program would use; tests make their own.
  static SimHrdIO& GetInstance();
  SimHrdIO();
  virtual ~SimHrdIO();
  SimHrdIO(const SimHrdIO&) = delete;
  SimHrdIO& operator=(const SimHrdIO&) = delete;

  // "0x0000_0000-0x001F_FFFF.hrd" and the others, in window order.
  static std::string WindowFileName(int32_t window);
  // The window (0..5) holding the word at the address, or -1 (also for a
  // word that would run past the window's end).
  static int32_t WindowOf(uint32_t address);

  const std::string& Folder() const { return m_folder; }
  // False when the folder or the window's file could not be made or opened:
  // accesses to that window then do nothing and report false.
  bool IsWindowOpen(int32_t window) const;
  bool IsListingOpen() const { return m_listing >= 0; }

  // A read that fails leaves the word as it was; every write is in the
  // file when the call returns. False: the address is in no open window or
  // the file refused the access.
  bool ReadWord(uint32_t address, uint32_t* word);
  bool ReadWords(uint32_t address, uint32_t* words, uint32_t count);
  bool WriteWord(uint32_t address, uint32_t word);
  bool WriteWords(uint32_t address, const uint32_t* words, uint32_t count);
  // new = (old AND NOT mask) OR (word AND mask), per word.
  bool WriteWordMasked(uint32_t address, uint32_t word, uint32_t mask);
  bool WriteWordsMasked(uint32_t address, const uint32_t* words, uint32_t count, uint32_t mask);

  // The register image's listing lines, written to the file at once; false
  // when the listing has no file.
  bool AppendParaSection(const char* caption);
  bool AppendParaLine(const char* name, uint32_t value, const char* caption);
  // The listing starts again empty.
  bool RestartListing();

 private:
  void CreateFiles();
  void OpenFiles();
  bool OpenListing();
  bool AppendListing(const std::string& line);
  // The open file of the window holding the address and the offset in it.
  int Locate(uint32_t address, off_t& offset) const;

  std::string m_folder;
  std::array<std::string, 6> m_windowPaths;  // system paths
  std::array<int, 6> m_windows;              // descriptors, -1 none
  std::string m_listingPath;
  int m_listing = -1;
};
