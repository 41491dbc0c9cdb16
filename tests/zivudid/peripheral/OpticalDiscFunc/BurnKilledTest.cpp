// A burn onto the simulated writer in a child process that is killed at one
// moment of it after another: at the k-th change to the medium's files
// (each block write into the image, each state file). Afterwards the disc
// holds the sessions that were closed (or the UDF volume the jobs that
// ended), every file of them whole, the drive beside it keeps no temporary
// file, and the next burn goes on the disc and reads back with everything
// before it.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "DiscFixture.h"
#include "support/KillAfterChanges.h"
#include "zivudid/peripheral/OpticalDiscFunc/HBurnMng.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HFileFind.h"
#include "zivudid/peripheral/file/HHostPath.h"

namespace {

namespace fs = std::filesystem;

// The bytes of the n-th file the child burns: big enough for several block
// writes, each file's bytes its own.
std::string Content(int32_t n) {
  std::string s(static_cast<size_t>(200000 + 4099 * n), '\0');
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char>((i * 31 + static_cast<size_t>(n) * 7) % 251);
  return s;
}
std::string Name(int32_t n) { return "\\TWO\\b" + std::to_string(n) + ".bin"; }

// One file burned by the burn manager as a new session; true when the job
// ended done.
bool Burn(const std::string& source, const std::string& target) {
  HBurnMng* mng = HBurnMng::Instance();
  int32_t job = 0, result = -1, error = 0;
  // A UDF job names the drive; a session's list names places on it.
  const std::string on = mng->GetDiscFormat() == BURN_FORMAT_UDF ? "E:" + target : target;
  return mng->StartDiscBurn({{source, on}}, &job, 0) == BURN_ACCEPTED && mng->WaitForIdle(6000) == 0 &&
         mng->GetJobResult(job, result, error) && result == BURN_RESULT_DONE;
}

// The n-th file written on C: and burned.
bool BurnFile(int32_t n) {
  const std::string source = "C:\\src" + std::to_string(n) + ".bin", bytes = Content(n);
  HFile f;
  if (!f.Open(source.c_str(), HFile::MODE_CREATE_TRUNCATE) ||
      f.Write(bytes.data(), static_cast<int32_t>(bytes.size())) != static_cast<int32_t>(bytes.size()))
    return false;
  f.Close();
  return Burn(source, Name(n));
}

std::string ReadOnDisc(const std::string& path) {
  HFile f;
  if (!f.Open(path.c_str(), HFile::MODE_READ)) return "<missing>";
  std::string out(static_cast<size_t>(f.GetSize()), '\0');
  if (!out.empty() && f.Read(out.data(), static_cast<int32_t>(out.size())) != static_cast<int32_t>(out.size()))
    return "<short>";
  return out;
}

// The names the folder of the disc lists.
std::vector<std::string> Listed(const std::string& folder) {
  std::vector<std::string> names;
  HFileFind find;
  HFindRecord r;
  if (!find.FindFirst((folder + "\\*.*").c_str(), r)) return names;
  do
    if (std::strcmp(r.name, ".") != 0 && std::strcmp(r.name, "..") != 0) names.push_back(r.name);
  while (find.FindNext(r));
  find.Close();
  return names;
}

class BurnKilledTest : public DiscFixture {
 protected:
  void SetUp() override {
    DiscFixture::SetUp();
    HBurnMng::Instance()->ResetPowerState();
    HBurnMng::Instance()->SetDiscFormat(BURN_FORMAT_ISO);
  }
  void TearDown() override {
    HBurnMng::Instance()->WaitForIdle(500);
    HBurnMng::Instance()->TakeUiNotices();
    HBurnMng::Instance()->SetDiscFormat(BURN_FORMAT_ISO);
    DiscFixture::TearDown();
  }
  // The writer as the program puts it in: the medium mounted afresh.
  void Reinsert(const std::string& profile) {
    HISOFile::ReleaseAll();
    Insert(profile);
    HDiscStatusMng::GetInstance().SetDiscPresent('E', true);
  }
};

TEST_F(BurnKilledTest, AKillAtAnyMomentKeepsEveryClosedSessionWholeAndTheDiscTakesTheNextBurn) {
  const struct {
    const char* profile;
    int32_t format;
  } discs[] = {{"CD-R", BURN_FORMAT_ISO}, {"DVD+RW", BURN_FORMAT_ISO}, {"DVD-RAM", BURN_FORMAT_UDF}};
  for (const auto& [profile, format] : discs) {
    HBurnMng::Instance()->SetDiscFormat(format);
    // A session takes about fifteen changes: every step of two and a half.
    for (int32_t k = 1; k <= 40; ++k) {
      SCOPED_TRACE(std::string(profile) + ", killed at change " + std::to_string(k));
      HSimMmcDrive::Instance().Unload();
      fs::remove_all(root.Host("D:\\"));
      Reinsert(profile);
      root.WriteFile("C:\\one.bin", "the first session");
      ASSERT_TRUE(Burn("C:\\one.bin", "\\ONE\\a.bin"));
      // The medium taken out, as the program ends: nothing of it is held.
      HDiscStatusMng::GetInstance().SetDiscPresent('E', false);
      HSimMmcDrive::Instance().Unload();

      {
        // Killed at the k-th change in the medium's folder.
        ChildKilledAtAChange child;
        ASSERT_TRUE(child.Start("BurnKilled.ChildBurnsUntilKilled",
                                "HALCYRA_KILLED_BURN_CHILD=" + root.Path() + "|" + profile + "|" +
                                    std::to_string(format)));
        ASSERT_TRUE(child.KillAt(k, {fs::path(Image()).parent_path().string()},
                                 IN_MODIFY | IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_CLOSE_WRITE));
      }

      // What the next start finds: the closed sessions, whole.
      Reinsert(profile);
      EXPECT_EQ(ReadOnDisc("E:\\ONE\\a.bin"), "the first session");
      int32_t burned = 0;
      while (ReadOnDisc("E:" + Name(burned)) != "<missing>") {
        EXPECT_TRUE(ReadOnDisc("E:" + Name(burned)) == Content(burned)) << Name(burned) << " torn";
        ++burned;
      }
      // The disc lists the files whole copies made, and nothing a copy cut
      // off left behind.
      for (const std::string& name : Listed("E:\\TWO")) {
        int32_t n = -1;
        EXPECT_TRUE(std::sscanf(name.c_str(), "b%d.bin", &n) == 1 && "\\TWO\\" + name == Name(n) && n < burned)
            << name << " listed";
      }
      // Beside the medium only its state (and the burn log's folder).
      for (const auto& e : fs::directory_iterator(fs::path(Image()).parent_path()))
        EXPECT_TRUE(e.path() == Image() || e.path() == Image() + ".state" || e.path().filename() == "log")
            << e.path() << " left behind";
      // And the disc takes the next burn, which lists everything before it.
      ASSERT_TRUE(BurnFile(90)) << burned << " sessions of the child";
      Reinsert(profile);
      EXPECT_TRUE(ReadOnDisc("E:" + Name(90)) == Content(90)) << ReadOnDisc("E:" + Name(90)).size();
      EXPECT_EQ(ReadOnDisc("E:\\ONE\\a.bin"), "the first session");
      for (int32_t n = 0; n < burned; ++n) EXPECT_TRUE(ReadOnDisc("E:" + Name(n)) == Content(n)) << Name(n);
    }
  }
}

// The child of the test above: on the parent's tree and medium, burns one
// file after another, each a session of its own, until it is killed.
TEST(BurnKilled, ChildBurnsUntilKilled) {
  const char* marker = std::getenv("HALCYRA_KILLED_BURN_CHILD");
  if (!marker) GTEST_SKIP() << "started by AKillAtAnyMomentKeepsEveryClosedSessionWholeAndTheDiscTakesTheNextBurn";
  const std::string value = marker;
  const size_t first = value.find('|'), second = value.rfind('|');
  const std::string hostRoot = value.substr(0, first), profile = value.substr(first + 1, second - first - 1);
  HHostPath::SetRoot(hostRoot);
  HBurnMng::Instance()->SetDiscFormat(std::atoi(value.c_str() + second + 1));
  ASSERT_TRUE(UseSimulatedDisc('E', hostRoot + "/D/disc.img", profile));
  HDiscStatusMng::GetInstance().SetDiscPresent('E', true);
  std::cout << "READY" << std::endl;
  std::string go;
  std::getline(std::cin, go);
  for (int32_t n = 0;; ++n)
    if (!BurnFile(n)) break;
  pause();
}

}  // namespace
