#pragma once
// The drive tree and resource pack the build lays out, with the shipped
// configuration loaded and the icon library started on them, for tests that
// draw with the skin as the program gets it; everything is put back after.
#include <gtest/gtest.h>

#include <string>

#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/application/HIconSkin.h"
#include "zivudid/framework/simulator/HIconLib.h"
#include "zivudid/peripheral/file/HHostPath.h"
#include "zivudid/peripheral/file/HResourcePack.h"
#include "zivudid/peripheral/file/HWinFile.h"

class PackedSkin : public ::testing::Test {
 protected:
  void SetUp() override {
    m_previousRoot = HHostPath::Root();
    HHostPath::SetRoot(std::string(HALCYRA_BINARY_DIR) + "/root");
    HEnvironmentConfig::Instance().Reset();
  }
  void TearDown() override {
    HIconLib::Instance().Clear();
    HIconLib::Instance().SetParser(nullptr);
    ResourcePackInstance().Unload();
    HEnvironmentConfig::Instance().Reset();
    HHostPath::SetRoot(m_previousRoot);
  }
  // The pack, the shipped configuration and the icon library.
  void StartSkin() {
    ASSERT_TRUE(LoadResourcePackFrom("C:\\Corbanite\\app\\exe\\")) << "the build packs data/resources";
    HEnvironmentConfig::Instance().SetFile("C:\\Corbanite\\app\\exe\\envconfig.ini");
    HEnvironmentConfig::Instance().Load();
    ASSERT_NE(HEnvironmentConfig::Instance().GetValue("CLASSIC"), nullptr);
    StartIconLibrary(0);
  }
  std::string m_previousRoot;
};
