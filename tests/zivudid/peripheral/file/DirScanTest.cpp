/*
 * Checks the folder listing calls, the conversion of entry times and sizes, the wildcard matcher,
 * the name hash table and the rule on which thread may use the disc. Listing goes from OpenDir
 * through repeated ReadDir calls to CloseDir, with the search state held in an HFileFind that the
 * caller supplies. The matcher is compared with the host's fnmatch on a table of cases. Hash
 * table, case switch and disc owner outlive a single call, so the tests set them at the start and
 * put them back at the end.
 */
#include <fnmatch.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "support/TempRoot.h"
#include "zivudid/peripheral/file/HCriticalSection.h"
#include "zivudid/peripheral/file/HDirScan.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"

namespace {

// Lists a folder and returns the names sorted, so callers do not depend on the order of the
// listing. The checks are EXPECT because ASSERT cannot be used in a function that returns a value.
std::vector<std::string> ReadAll(const char* folder) {
  std::vector<std::string> names;
  auto handle = OpenDir(folder);
  EXPECT_NE(handle, nullptr);
  HFileFind find;
  HFindRecord entry;
  while (const char* name = ReadDir(handle.get(), entry, find)) {
    EXPECT_STREQ(name, entry.name);
    names.emplace_back(name);
  }
  // The end of a listing shows as a null name with errno set to EBADF, the same as for a folder
  // that cannot be searched.
  EXPECT_EQ(errno, EBADF);
  // CloseDir takes the search object, not the handle from OpenDir.
  CloseDir(find);
  std::sort(names.begin(), names.end());
  return names;
}

TEST(DirScan, BothFolderFormsListTheSameEntriesWithoutTrailingBlanks) {
  HDrvSymbol::Instance().ResetToHostDefaults();
  TempRoot root;
  root.WriteFile("D:\\scan\\a.txt", "12345");
  root.WriteFile("D:\\scan\\blank   ", "");
  root.WriteFile("D:\\scan\\sub\\x", "");
  std::vector<std::string> expected{"a.txt", "blank", "sub"};
  EXPECT_EQ(ReadAll("D:\\scan\\"), expected);
  EXPECT_EQ(ReadAll("D:\\scan"), expected);

  // A folder that cannot be searched ends at once, and closing it is harmless.
  auto missing = OpenDir("D:\\nowhere");
  HFileFind find;
  HFindRecord entry;
  // Cleared first, so that the EBADF below is known to come from this ReadDir.
  errno = 0;
  EXPECT_EQ(ReadDir(missing.get(), entry, find), nullptr);
  EXPECT_EQ(errno, EBADF);
  EXPECT_EQ(ReadDir(missing.get(), entry, find), nullptr);
  CloseDir(find);
  // An overlong folder name already fails in OpenDir, while the missing folder above shows up at
  // the first ReadDir.
  EXPECT_EQ(OpenDir(std::string(300, 'x').c_str()), nullptr);
}

TEST(DirScan, EntryTimesAndStatusComeFromTheDosWords) {
  HFindRecord r;
  // Hour, minute and seconds field sit in bits 11, 5 and 0; the date has years since 1980 in bits
  // 9 and up, the month from bit 5 and the day below.
  r.time = static_cast<uint16_t>(13 << 11 | 45 << 5 | 7);
  r.date = static_cast<uint16_t>((2021 - 1980) << 9 | 6 << 5 | 15);
  r.size = 4096;
  r.attribute = 0x20;
  HDirTime t;
  ASSERT_EQ(EntryTime(r, t), 0);
  EXPECT_EQ(t.hour, 13);
  EXPECT_EQ(t.minute, 45);
  EXPECT_EQ(t.second, 7);  // passed on as found
  EXPECT_EQ(t.day, 15);
  // As in struct tm, months count from 0 and years from 1900: June is 5 and 2021 is 121.
  EXPECT_EQ(t.month, 5);
  EXPECT_EQ(t.year, 121);
  EXPECT_EQ(t.weekday + t.yearDay + t.daylight, 0);

  HDirStat s;
  ASSERT_EQ(StatEntry(r, s), 0);
  EXPECT_EQ(s.type, DIR_TYPE_FILE);
  EXPECT_EQ(s.size, 4096u);
  EXPECT_EQ(s.links, 1);
  EXPECT_EQ(s.accessTime, s.modifyTime);
  EXPECT_EQ(s.changeTime, s.modifyTime);
  // Converting back with localtime_r shows that the entry's words were taken as local time, not
  // UTC.
  time_t when = static_cast<time_t>(s.modifyTime);
  struct tm back {};
  ASSERT_NE(localtime_r(&when, &back), nullptr);
  EXPECT_EQ(back.tm_year, 121);
  EXPECT_EQ(back.tm_mon, 5);
  EXPECT_EQ(back.tm_mday, 15);
  EXPECT_EQ(back.tm_min, 45);

  r.attribute = 0x10;
  r.size = 0xFFFFFFFF;  // folders have no size limit
  ASSERT_EQ(StatEntry(r, s), 0);
  EXPECT_EQ(s.type, DIR_TYPE_FOLDER);
  // Attribute 0x08 gives neither the file nor the folder type, but the call still succeeds.
  r.attribute = 0x08;
  r.size = 0;
  ASSERT_EQ(StatEntry(r, s), 0);
  EXPECT_EQ(s.type, 0u);
  r.attribute = 0x20;
  // For a file the limit is inclusive: 0x80000000 bytes pass and one byte more fails. EntryTime
  // refuses that entry as well, although its time words are unchanged.
  r.size = 0x80000000u;
  EXPECT_EQ(StatEntry(r, s), 0);
  r.size = 0x80000001u;
  EXPECT_EQ(StatEntry(r, s), -1);
  EXPECT_EQ(EntryTime(r, t), -1);

  int64_t now = 0;
  EXPECT_EQ(CurrentTime(&now), now);
  EXPECT_GT(now, 1600000000);
}

// The host's fnmatch with the roles of slash and backslash swapped is the
// same matcher: it checks ours case by case.
int32_t HostMatch(std::string pattern, std::string text, int32_t flags) {
  for (std::string* s : {&pattern, &text})
    for (char& c : *s) c = c == '\\' ? '/' : (c == '/' ? '\\' : c);
  int f = 0;
  if (flags & WILD_PATHNAME) f |= FNM_PATHNAME;
  if (flags & WILD_NOESCAPE) f |= FNM_NOESCAPE;
  if (flags & WILD_PERIOD) f |= FNM_PERIOD;
  if (flags & WILD_LEADING_DIR) f |= FNM_LEADING_DIR;
  if (flags & WILD_CASEFOLD) f |= FNM_CASEFOLD;
  return fnmatch(pattern.c_str(), text.c_str(), f) == 0 ? 0 : 1;
}

TEST(Wildcard, MatchesAsPosixWithBackslashSeparatorsAndSlashQuotes) {
  struct Case {
    const char* pattern;
    const char* text;
    int32_t flags;
    int32_t expected;
  };
  const Case cases[] = {
      {"*.txt", "a.txt", 0, 0},
      {"*.TXT", "a.txt", 0, 1},
      {"*.TXT", "a.txt", WILD_CASEFOLD, 0},
      {"a?c", "abc", 0, 0},
      {"a?c", "ac", 0, 1},
      {"abc*", "abcdef", 0, 0},
      {"a*", "a\\b", 0, 0},
      {"a*", "a\\b", WILD_PATHNAME, 1},
      {"a?b", "a\\b", WILD_PATHNAME, 1},
      {"*\\*.dat", "dir\\x.dat", WILD_PATHNAME, 0},
      {"a/*b", "a*b", 0, 0},
      {"a/*b", "axb", 0, 1},
      {"a/*b", "a/xb", WILD_NOESCAPE, 0},
      {"*", ".hidden", WILD_PERIOD, 1},
      {".*", ".hidden", WILD_PERIOD, 0},
      {"?hidden", ".hidden", WILD_PERIOD, 1},
      {"dir\\*", "dir\\.x", WILD_PATHNAME | WILD_PERIOD, 1},
      {"dir\\*", "dir\\.x", WILD_PATHNAME, 0},
      {"*x", "a\\.x", WILD_PERIOD, 0},
      {"dir", "dir\\sub\\f", WILD_PATHNAME | WILD_LEADING_DIR, 0},
      {"dir", "dir\\sub", WILD_PATHNAME, 1},
      {"d*", "dir\\sub", WILD_LEADING_DIR, 0},
      {"di", "dir\\sub", WILD_LEADING_DIR, 1},
      {"*b", "b1\\b\\z", WILD_LEADING_DIR, 0},
      {"a\\*", "a\\b\\c", WILD_PATHNAME, 1},
      {"a\\*", "a\\b\\c", WILD_PATHNAME | WILD_LEADING_DIR, 0},
      {"[a-c]x", "bx", 0, 0},
      {"[!a-c]x", "bx", 0, 1},
      {"[^a-c]x", "dx", 0, 0},
      {"[]]", "]", 0, 0},
      {"[a-]", "-", 0, 0},
      {"[A-Z]", "q", WILD_CASEFOLD, 0},
      {"[A-Z]", "q", 0, 1},
      {"[", "[", 0, 0},
      {"[/]]", "]", 0, 0},
      {"*a*b*c", "xxaxxbxxcxx", 0, 1},
      {"*a*b*c*", "xxaxxbxxcxx", 0, 0},
      {"", "", 0, 0},
      {"", "a", 0, 1},
      {"\xE9*", "\xE9t\xE9", 0, 0},
  };
  // The host is held to the same expected value, so a wrong entry in the table shows up as well as
  // a wrong matcher.
  for (const Case& c : cases) {
    EXPECT_EQ(MatchWildcard(c.pattern, c.text, c.flags), c.expected) << c.pattern << " " << c.text << " " << c.flags;
    EXPECT_EQ(HostMatch(c.pattern, c.text, c.flags), c.expected) << "host: " << c.pattern << " " << c.text;
  }
  // A null pattern counts as no match; this is asked of our matcher alone, as fnmatch needs real
  // strings.
  EXPECT_EQ(MatchWildcard(nullptr, "a", 0), 1);
}

TEST(NameHash, KeysIgnoreVersionSuffixesAndTheNoCaseFormIgnoresCase) {
  // h = h * 32768 + h * 8 + h / 8 + c, bucket = h mod 128; characters signed.
  EXPECT_EQ(IsoNameHash("AB"), 82u);
  // As a signed character 0xE9 is -23, and -23 mod 128 is 105. For "AB" above, 65 * 8 + 65 / 8 +
  // 66 = 594, which leaves 82; the 32768 term drops out.
  EXPECT_EQ(IsoNameHash("\xE9"), 105u);
  EXPECT_EQ(IsoNameHash("FILE.TXT;1"), IsoNameHash("FILE.TXT"));
  EXPECT_EQ(NoCaseNameHash("readme", 6), NoCaseNameHash("README", 6));
  // A NUL inside the given length ends the name: of the five bytes just "AB" is hashed.
  EXPECT_EQ(NoCaseNameHash("AB\0;1", 5), NoCaseNameHash("AB", 2));

  // The table is shared by the whole process and is emptied first, so entries of other code cannot
  // disturb the lookups.
  FlushFileHash();
  SetFileHashCaseInsensitive(false);
  HDiscDirEntry withSuffix{"FILE.TXT;1", "File.txt"};
  HDiscDirEntry other{"OTHER.DAT", "other.dat"};
  // Lookups give back the address of the entry itself, so an entry has to live as long as it is in
  // the table.
  AddFileHash(&withSuffix);
  AddFileHash(&other);
  EXPECT_EQ(FindFileHash("FILE.TXT"), &withSuffix);
  EXPECT_EQ(FindFileHash("FILE.TXT;1"), &withSuffix);
  EXPECT_EQ(FindFileHash("file.txt"), nullptr);
  EXPECT_EQ(FindFileHash("FILE.TX"), nullptr);
  EXPECT_EQ(DeleteFileHash(&withSuffix), 0);
  // The second delete finds nothing and says so with 1; the first returned 0.
  EXPECT_EQ(DeleteFileHash(&withSuffix), 1);
  EXPECT_EQ(FindFileHash("FILE.TXT"), nullptr);
  EXPECT_EQ(FindFileHash("OTHER.DAT"), &other);

  AddNameHash(&withSuffix);
  EXPECT_EQ(FindNameHash("FILE.TXT", 8), &withSuffix);
  EXPECT_EQ(FindNameHash("FILE.TX", 7), nullptr);
  // With the switch on, DeleteFileHash removes the entry that AddNameHash stored. The switch is
  // set back below because it outlives this test.
  SetFileHashCaseInsensitive(true);
  EXPECT_EQ(DeleteFileHash(&withSuffix), 0);
  EXPECT_EQ(FindNameHash("FILE.TXT", 8), nullptr);
  SetFileHashCaseInsensitive(false);

  // A name in bucket 0: clearing that bucket forgets it and nothing else.
  std::string zero;
  // Tries two-letter names until one hashes to 0. By the formula above the first is "DX": 68 * 8 +
  // 68 / 8 + 88 = 640, a multiple of 128.
  for (char a = 'A'; a <= 'Z' && zero.empty(); ++a)
    for (char b = 'A'; b <= 'Z' && zero.empty(); ++b)
      if (IsoNameHash(std::string{a, b}.c_str()) == 0) zero = std::string{a, b};
  ASSERT_FALSE(zero.empty());
  HDiscDirEntry inZero{zero, zero};
  AddFileHash(&inZero);
  EXPECT_EQ(FindFileHash(zero.c_str()), &inZero);
  ClearFirstBucket();
  EXPECT_EQ(FindFileHash(zero.c_str()), nullptr);
  EXPECT_EQ(FindFileHash("OTHER.DAT"), &other);
  // Empties the table before the entries, which are local variables, go out of scope.
  FlushFileHash();
  EXPECT_EQ(FindFileHash("OTHER.DAT"), nullptr);
}

TEST(DiscOwner, OnlyTheOwningThreadIsAllowedWhileAnOwnerIsSet) {
  // Asks from a fresh thread and joins it before reading the answer, so the flag needs no lock.
  auto allowedElsewhere = [] {
    bool allowed = false;
    std::thread t([&] { allowed = IsDiscAccessAllowed(); });
    t.join();
    return allowed;
  };
  ClearDiscOwner();
  EXPECT_TRUE(IsDiscAccessAllowed());
  EXPECT_TRUE(allowedElsewhere());
  SetDiscOwner();
  EXPECT_TRUE(IsDiscAccessAllowed());
  EXPECT_FALSE(allowedElsewhere());
  ClearDiscOwner();
  EXPECT_TRUE(allowedElsewhere());

  // Recursive for its owner; free for others once fully left.
  HCriticalSection section;
  // The second Lock by the same thread must not block, and it takes as many Unlocks as Locks to
  // leave.
  section.Lock();
  section.Lock();
  EXPECT_EQ(section.Unlock(), 0);
  EXPECT_EQ(section.Unlock(), 0);
  bool locked = false;
  // If the section were still held, this thread would wait and the join would not return.
  std::thread t([&] {
    HCriticalSectionGuard guard(section);
    locked = true;
  });
  t.join();
  EXPECT_TRUE(locked);
}

}  // namespace
