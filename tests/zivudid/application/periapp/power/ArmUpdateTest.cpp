// The power board's firmware update against the simulated boot loader: the
// HEX file read whole before anything is sent, the frames byte for byte, the
// loader's flash against what objcopy makes of the same file, and the
// failures that leave the board's update mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/RunProgram.h"
#include "support/TempRoot.h"
#include "src/kernel/HInterrupt.h"
#include "src/kernel/HObject.h"
#include "src/kernel/HResManager.h"
#include "PowerBytes.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/application/periapp/BatMonitor/HArmHexImage.h"
#include "zivudid/application/periapp/BatMonitor/HKT30MonitorCtr.h"
#include "zivudid/application/periapp/BatMonitor/HSimPowerBoard.h"
#include "zivudid/application/periapp/driver/HBoardDevices.h"

namespace {

// Builds one Intel HEX line: count, address high byte first, type, data, checksum. Record(4, 0,
// {0x00, 0x08}) adds up to 0x0E, so its checksum is 0xF2 and the line reads ":020000040008F2" plus
// CR LF. The count is cast to one byte, so data has to stay below 256 bytes.
std::string Record(uint8_t type, uint16_t address, const Bytes& data, bool lower = false) {
  Bytes all = {static_cast<uint8_t>(data.size()), static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address),
               type};
  all.insert(all.end(), data.begin(), data.end());
  uint8_t sum = 0;
  for (uint8_t b : all) sum = static_cast<uint8_t>(sum + b);
  // The two's complement makes the line's bytes, checksum included, add up to zero modulo 256.
  all.push_back(static_cast<uint8_t>(-sum));
  std::string line = ":";
  char hex[3];
  for (uint8_t b : all) {
    std::snprintf(hex, sizeof hex, lower ? "%02x" : "%02X", b);
    line += hex;
  }
  return line + "\r\n";
}

// The flash's base as the first line, 16-byte data records, the end record.
std::string HexOf(const Bytes& firmware, bool lower = false) {
  // The lower flag is not handed on here, so only the data records change case and the base line
  // keeps its upper-case F2.
  std::string text = Record(4, 0, {0x00, 0x08});
  for (size_t at = 0; at < firmware.size(); at += 16) {
    const Bytes piece(firmware.begin() + static_cast<long>(at),
                      firmware.begin() + static_cast<long>(std::min(firmware.size(), at + 16)));
    // The offset is cut to 16 bits and no second base line follows, so firmware beyond 64 KiB
    // would wrap round to address 0.
    text += Record(0, static_cast<uint16_t>(at), piece, lower);
  }
  return text + ":00000001FF\r\n";
}

Bytes Firmware(size_t size) {
  Bytes bytes(size);
  // 131 * 256 is a multiple of 256, so the first term alone would repeat every 256 bytes. The i >>
  // 5 term makes neighbouring 256-byte blocks differ, and data written a block too far shows up in
  // the comparison.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>((i * 131 + 7) ^ (i >> 5));
  return bytes;
}

TEST(ArmLoaderFrames, EraseWriteAndRunFramesCarryTheirCountsAndChecksums) {
  const uint8_t pages = 5;
  // The third byte counts the command, the four address bytes and the data: 5 + 1 = 6. With 'E' as
  // 69 that gives the 75 in the checksum, and the page count adds the 5.
  EXPECT_EQ(ArmLoaderFrame('E', 0, &pages, 1), (Bytes{0x07, 0x0E, 0x06, 0x45, 0, 0, 0, 0, 5, uint8_t(-(75 + 5))}));
  // No data leaves the count at 5; 5 + 0x52 + 1 is 0x58, which negated is 0xA8.
  EXPECT_EQ(ArmLoaderFrame('R', 1, nullptr, 0), (Bytes{0x07, 0x0E, 0x05, 0x52, 0, 0, 0, 1, 0xA8}));
  const Bytes data = {0xDE, 0xAD};
  const Bytes write = ArmLoaderFrame('W', 0x1234, data.data(), data.size());
  ASSERT_EQ(write.size(), data.size() + 9);
  EXPECT_EQ(Bytes(write.begin(), write.begin() + 8), (Bytes{0x07, 0x0E, 7, 'W', 0, 0, 0x12, 0x34}));
  uint8_t sum = 0;
  // Starts at index 2 because the leading 0x07 0x0E is not part of the checksum.
  for (size_t i = 2; i < write.size(); ++i) sum = static_cast<uint8_t>(sum + write[i]);
  EXPECT_EQ(sum, 0);
}

TEST(ArmUpdate, TheLoadersFlashEqualsWhatObjcopyMakesOfTheFile) {
  if (!ProgramAvailable("objcopy")) GTEST_SKIP() << "objcopy (binutils) is not installed";
  TempRoot root;
  const Bytes firmware = Firmware(3000);
  for (bool lower : {false, true}) {
    SCOPED_TRACE(lower ? "lower-case digits" : "upper-case digits");
    const std::string hex = HexOf(firmware, lower);
    const std::string hexPath = root.Path() + "/fw.hex", binPath = root.Path() + "/fw.bin";
    // The unnamed stream closes at the end of this statement, so the file is complete on disk
    // before objcopy opens it.
    std::ofstream(hexPath, std::ios::binary) << hex;
    // Binary output begins at the lowest loaded address, so the base of 0x80000 puts no gap in
    // front and byte 0 of the reference belongs to byte 0 of the flash.
    ASSERT_EQ(RunProgram({"objcopy", "-I", "ihex", "-O", "binary", hexPath, binPath}).status, 0);
    std::ifstream in(binPath, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string reference = bytes.str();
    ASSERT_EQ(reference.size(), firmware.size());

    HSimArmLoader loader;
    HSimArmLoaderLink link(loader);
    HArmBoardUpdate update(link);
    ASSERT_TRUE(update.UpdateFromText(hex)) << update.Failure();
    EXPECT_EQ(std::string(loader.Flash().begin(), loader.Flash().begin() + static_cast<long>(reference.size())),
              reference);
    EXPECT_TRUE(loader.Running());
    EXPECT_FALSE(link.inMode);
    // Handshake, erase, 188 records, run; the first line never went out.
    ASSERT_EQ(link.sent.size(), 1 + 1 + 188 + 1u);
    EXPECT_EQ(link.sent[0], Bytes{0x08});
    // Index 8 is the erase frame's data byte, the page count. It comes from the length of the HEX
    // text, not of the firmware: 8474 characters / 1024 + 1 = 9 pages for 3000 bytes.
    EXPECT_EQ(link.sent[1][8], hex.size() / 1024 + 1);
  }
}

TEST(ArmUpdate, AFaultyFileFailsBeforeTheBoardHearsAnything) {
  const std::string good = HexOf(Firmware(64));
  std::string badChecksum = good;
  // Offset 12 from the CR is the second digit of the first data byte. Flipping its lowest bit
  // turns 07 into 06, still valid hex, so only the checksum can give it away.
  badChecksum[badChecksum.find("\r\n:10") + 12] ^= 1;
  std::string noEnd = good.substr(0, good.rfind(":00000001FF"));
  std::string typeFour = good;
  typeFour.insert(typeFour.rfind(":00000001FF"), Record(4, 0, {0x00, 0x09}));
  // The record's 16 bytes run from offset 0xF7F8 to 0xF807.
  std::string outOfFlash = Record(4, 0, {0x00, 0x08}) + Record(0, 0xF7F8, Bytes(16, 1)) + ":00000001FF\r\n";
  std::string wrongCount = good;
  // Turns the count 10 into 12: the line claims 18 data bytes but carries 16.
  wrongCount[wrongCount.find("\r\n:10") + 4] = '2';
  std::string stray = good;
  stray[stray.find("\r\n:10") + 20] = 'g';
  // 124,928 bytes would need 123 pages: more than one erase covers.
  std::string tooLong = good.substr(0, good.rfind(":00000001FF"));
  while (tooLong.size() + 15 <= 124928 - 13) tooLong += Record(3, 0, {0x00});
  // The filler records are 15 characters long and rarely fit exactly, so newlines take up the
  // rest, 8 of them here. The end record takes the last 13 characters.
  tooLong += std::string(124928 - 13 - tooLong.size(), '\n') + ":00000001FF\r\n";
  ASSERT_EQ(tooLong.size(), 124928u);
  const struct {
    const char* name;
    std::string text;
    const char* failure;
  } cases[] = {{"empty", "", "HArmBoardUpdate::file length error"},
               {"checksum", badChecksum, "HArmBoardUpdate::parase file error"},
               {"no end record", noEnd, "HArmBoardUpdate::parase file error"},
               {"type 4 after the first line", typeFour, "HArmBoardUpdate::command error"},
               {"past the flash", outOfFlash, "HArmBoardUpdate::parase file error"},
               {"count", wrongCount, "HArmBoardUpdate::parase file error"},
               {"stray character", stray, "HArmBoardUpdate::parase file error"},
               {"124,928 bytes", tooLong, "HArmBoardUpdate::ArmErase failed"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HSimArmLoader loader;
    HSimArmLoaderLink link(loader);
    HArmBoardUpdate update(link);
    EXPECT_FALSE(update.UpdateFromText(c.text));
    EXPECT_EQ(update.Failure(), c.failure);
    // Not even the handshake byte went out. That holds for the oversized file too, although its
    // failure text names the erase.
    EXPECT_TRUE(link.sent.empty());
    EXPECT_EQ(loader.Erases(), 0);
  }
  // One byte less still fits 122 pages.
  HArmHexImage image;
  std::string error;
  std::string fits = tooLong;
  // size - 14 is the character just before the 13-character end record, a filler newline. Without
  // it the text has 124,927 characters, and 124,927 / 1024 + 1 is 122.
  fits.erase(fits.rfind('\n', fits.size() - 14), 1);
  ASSERT_TRUE(ReadArmHex(fits, image, error)) << error;
  EXPECT_EQ(image.pages, 122);
}

TEST(ArmUpdate, TheLoadersRefusalsAndSilenceEndTheUpdateAndLeaveTheMode) {
  const std::string hex = HexOf(Firmware(100));
  const struct {
    const char* name;
    int32_t missed;
    bool wrongIdentity;
    bool writesTwice;
    const char* failure;
  } cases[] = {{"identity one blank off", 0, true, false, "HArmBoardUpdate::shake hand failed"},
               {"two erases missed: the third takes", 2, false, false, nullptr},
               {"three erases missed", 3, false, false, "HArmBoardUpdate::ArmErase failed"},
               {"a write over written flash", 0, false, true, "HArmBoardUpdate::ArmWrite failed"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HSimArmLoader loader;
    HSimArmLoaderLink link(loader);
    if (c.wrongIdentity) link.identity = "ADuC7020  -62 I31     \n\r";
    // The misses hit the erase frames and not the handshake: with three of them the failure is the
    // erase's, so the handshake before it had passed.
    loader.MissFrames(c.missed);
    // The same record twice: the loader refuses to write over it.
    const std::string text = c.writesTwice ? hex.substr(0, hex.rfind(":00000001FF")) +
                                                 Record(0, 0, Bytes(16, 0)) + ":00000001FF\r\n"
                                           : hex;
    HArmBoardUpdate update(link);
    EXPECT_EQ(update.UpdateFromText(text), c.failure == nullptr);
    // A null failure in the table stands for success, where Failure() is empty.
    EXPECT_EQ(update.Failure(), c.failure ? c.failure : "");
    // Checked for failures as well: the mode has to be left whether the handshake, the erase or a
    // write ended the update.
    EXPECT_FALSE(link.inMode);
    EXPECT_TRUE(update.Finished());
    EXPECT_EQ(loader.Running(), c.failure == nullptr);
  }
}

// The progress bar's manager (21): the steps it was given.
struct ProgressBar : HObject {
  ProgressBar() : HObject(nullptr, PROGRESS_BAR_MANAGER_ID) {}
  void OnMail(HMessage& m) override {
    // This mail's data is the bar's total number of steps; the step mails that follow are only
    // counted.
    if (m.mailId == RES_MAIL_APPLY) applied.push_back(m.data);
    if (m.mailId == PROGRESS_MAIL_STEP) ++steps;
    if (m.mailId == RES_MAIL_RELEASE) ++released;
  }
  std::vector<intptr_t> applied;
  int32_t steps = 0, released = 0;
};

// A loader link that asks the power switch's question while frames go out.
struct AskingLink : HSimArmLoaderLink {
  using HSimArmLoaderLink::HSimArmLoaderLink;
  bool Send(const std::vector<uint8_t>& bytes) override {
    // Asked before the frame is passed on, so the question arrives in the middle of
    // UpdateFromText. An answer of 1 holds the power switch back, 0 lets it go on.
    answers.push_back(asker.PublishMail(POWER_MAIL_OFF, 0, 0));
    return HSimArmLoaderLink::Send(bytes);
  }
  HObject asker;
  std::vector<intptr_t> answers;
};

TEST(ArmUpdate, ProgressFollowsTheRecordsAndThePowerSwitchWaitsForTheEnd) {
  ResetObjectIds();
  ProgressBar bar;
  const std::string hex = HexOf(Firmware(100));
  HSimArmLoader loader;
  AskingLink link(loader);
  {
    // The block ends this update's life before the refused one is created on the same link.
    HArmBoardUpdate update(link);
    ASSERT_TRUE(update.UpdateFromText(hex)) << update.Failure();
    // Every ':' of the file and one more; handshake, erase and 7 records.
    EXPECT_EQ(bar.applied, std::vector<intptr_t>{static_cast<intptr_t>(std::count(hex.begin(), hex.end(), ':')) + 1});
    // The text has 9 colons (base line, 7 data records, end record), so the bar is given 10 steps
    // and moves 9.
    EXPECT_EQ(bar.steps, 2 + 7);
    EXPECT_EQ(bar.released, 1);
    EXPECT_EQ(link.answers, std::vector<intptr_t>(link.answers.size(), 1)) << "not yet, while it runs";
    // The update object still exists here, so the 0 comes from its having finished, not from its
    // destruction.
    EXPECT_EQ(link.asker.PublishMail(POWER_MAIL_OFF, 0, 0), 0) << "after it";
  }
  // A file refused before the board hears of it takes nothing from the bar.
  HArmBoardUpdate refused(link);
  EXPECT_FALSE(refused.UpdateFromText(""));
  // Both counts still stand at the 1 left by the first update.
  EXPECT_EQ(bar.applied.size(), 1u);
  EXPECT_EQ(bar.released, 1);
  ResetObjectIds();
}

// Over the power channel: the multi-function board switches the controller
// into its loader, the simulated board's loader answers on the line, and its
// flash ends as the file says; the link works again afterwards.
TEST(ArmUpdate, OverThePowerChannelTheBoardsLoaderIsFlashedAndTheLinkComesBack) {
  ResetObjectIds();
  InitInterrupts();
  // Drops port tables left by earlier tests, so that the controller opens its channel anew on the
  // simulated board.
  HPeriPortManager::Instance().ReleasePortTables();
  HSimPowerBoard& board = HSimPowerBoard::Instance();
  HKT30MonitorCtr& ctr = HKT30MonitorCtr::Instance();
  ASSERT_TRUE(ctr.IsPortOpen());
  // The controller refuses commands such as ShakeHand until a reset has been answered.
  ASSERT_TRUE(ctr.Reset());
  const Bytes firmware = Firmware(1500);
  HPowerChannelArmLink link;
  HArmBoardUpdate update(link);
  EXPECT_TRUE(update.UpdateFromText(HexOf(firmware))) << update.Failure();
  // Compares only the firmware's 1500 bytes, from the start of the flash.
  EXPECT_TRUE(std::equal(firmware.begin(), firmware.end(), board.Loader().Flash().begin()));
  EXPECT_TRUE(board.Loader().Running());
  EXPECT_FALSE(board.InLoader());
  uint8_t arm = 0;
  ASSERT_TRUE(HMultiFunDev::Instance().ReadReg(MFB_ARM_REGISTER, &arm));
  EXPECT_EQ(arm & MFB_ARM_REQUEST, 0) << "the update mode is left";
  uint8_t status[13] = {};
  EXPECT_TRUE(ctr.ShakeHand(status)) << "the board's link at its own speed again";
  // The controller goes before the port tables whose channel it uses; the next test then starts
  // with neither.
  HKT30MonitorCtr::Release();
  HPeriPortManager::Instance().ReleasePortTables();
  InitInterrupts();
}

}  // namespace
