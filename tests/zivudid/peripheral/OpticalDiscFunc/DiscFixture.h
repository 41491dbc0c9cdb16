#pragma once
// A temporary drive tree with the simulated writer behind E: holding a
// medium image of a chosen blank profile, and helpers that run the peers
// that read disc images.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "support/TempRoot.h"
#include "support/TiedChild.h"
#include "zivudid/peripheral/OpticalDiscFunc/Dvdrw/HDiscDevice.h"
#include "zivudid/peripheral/OpticalDiscFunc/Dvdrw/HScsiCmd.h"
#include "zivudid/peripheral/OpticalDiscFunc/Dvdrw/HSimMmcDrive.h"
#include "zivudid/peripheral/OpticalDiscFunc/HDiscStatusMng.h"
#include "zivudid/peripheral/OpticalDiscFunc/HOpticalStartup.h"
#include "zivudid/peripheral/OpticalDiscFunc/isofs/HISOFile.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"
#include "zivudid/peripheral/peripheral/common/src/HPeriPal.h"

// The peripheral platform table with a hand-run clock: a sleep only counts
// the 10-ms units it was asked for.
inline uint32_t& VirtualSleptTicks() {
  static uint32_t ticks = 0;
  return ticks;
}
inline void InstallVirtualSleep() {
  static PeriPal table = [] {
    PeriPal t = HostPeriPal();
    t.Sleep = [](uint32_t tenMs) { VirtualSleptTicks() += tenMs; };
    return t;
  }();
  InstallPeriPal(&table);
  VirtualSleptTicks() = 0;
}

// Runs a program with an argument vector; its standard output, or "" with
// ok false when it could not run or failed.
inline std::string RunPeer(const std::vector<std::string>& argv, bool* ok = nullptr) {
  int out[2];
  if (pipe(out) != 0) return {};
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t pid = ExecTied(args[0], args.data(), nullptr, [&] {
    dup2(out[1], 1);
    int none = open("/dev/null", O_RDWR);
    if (none >= 0) {
      dup2(none, 0);
      dup2(none, 2);
    }
    close(out[0]);
    close(out[1]);
  });
  close(out[1]);
  std::string text;
  std::array<char, 4096> buf;
  ssize_t n;
  while ((n = read(out[0], buf.data(), buf.size())) > 0) text.append(buf.data(), static_cast<size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  const bool good = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (ok) *ok = good;
  return text;
}

inline bool HavePeer(const std::string& name) {
  bool ok = false;
  RunPeer({"sh", "-c", "command -v " + name + " >/dev/null"}, &ok);
  return ok;
}

class DiscFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallVirtualSleep();
    HDrvSymbol::Instance().ResetToHostDefaults();
    HDiscStatusMng::GetInstance().SetPollPause(0);
    HSimMmcDrive::Instance().SetFormatDuration(3);
  }
  void TearDown() override {
    HISOFile::ReleaseAll();
    burnLogClose();
    HSimMmcDrive::Instance().Unload();
    resetScsiTransport();
    HDrvSymbol::Instance().ResetToHostDefaults();
    InstallPeriPal(&HostPeriPal());
  }
  std::string Image() const { return root.Host("D:\\disc.img"); }
  void Insert(const std::string& profile) {
    ASSERT_TRUE(UseSimulatedDisc('E', Image(), profile));
    address = UnpackScsiAddress(0);
  }

  TempRoot root;
  ScsiAddress address;
};
