// What the DICOM settings pages accept: addresses, masks and gateways with
// the message each refusal shows, the number and name verifiers of their
// edits, the plain port and PDU checks, the text helpers, and the server
// ping run by argument vector against this host and an address nobody has.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/kernel/HObject.h"
#include "support/BoxRecorder.h"
#include "zivudid/component/dicom/dicomapp/src/settings/DcmPingServer.h"
#include "zivudid/component/dicom/dicomapp/src/settings/HDcmSettingsChecks.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/widgets/HCommonDlgManager.h"

namespace {

using Texts = std::vector<std::string>;

// Blank text is refused with a message chosen by the mask flag, while every other refusal in the
// table shows the text the caller passed in. The loop therefore hands the same illegal-address
// text to each call and lets the row say which box to expect.
TEST(DicomAddressCheck, AcceptsAddressesAndMasksAndShowsTheRightMessage) {
  struct Case {
    const char* text;
    bool mask, ok;
    const char* message;  // the one box shown, none when null
  };
  const Case cases[] = {
      {"192.168.1.1", false, true, nullptr},       {"010.1.2.3", false, true, nullptr},
      {"255.255.255.0", true, true, nullptr},      {"  ", false, false, "Please enter an ip address"},
      {"  ", true, false, "Please input subnet mask"}, {"", false, false, "Please enter an ip address"},
      {"192.168.1.0", false, false, "Illegal IP address."},   {"192.168.1.255", false, false, "Illegal IP address."},
      {"0.1.2.3", false, false, "Illegal IP address."},       {"224.0.0.1", false, false, "Illegal IP address."},
      {"1.2.3", false, false, "Illegal IP address."},         {"1.2.3.4.", false, false, "Illegal IP address."},
      {"1.2.3.4 ", false, false, "Illegal IP address."},      {"1.2.3.1000", false, false, "Illegal IP address."},
      {"256.1.1.1", false, false, "Illegal IP address."},     {"0.0.0.0", true, false, "Illegal IP address."},
      {"255.255.255.255", true, false, "Illegal IP address."}, {"1..2.3", false, false, "Illegal IP address."},
  };
  for (const Case& c : cases) {
    // Made anew for each row, so that the boxes compared below belong to this row alone.
    BoxRecorder boxes;
    HIPAddressChecker checker;
    std::vector<int32_t> octets;
    EXPECT_EQ(checker.CheckAddress(c.text, octets, "Illegal IP address.", c.mask), c.ok) << c.text;
    // An accepted row expects an empty list, so a box shown beside a success fails here too.
    EXPECT_EQ(boxes.texts, c.message ? Texts{c.message} : Texts{}) << c.text;
    // The octets are looked at only after a success; nothing is promised about the vector after a
    // refusal.
    if (c.ok) {
      EXPECT_EQ(octets.size(), 4u) << c.text;
    }
  }
}

TEST(DicomAddressCheck, NetSettingsCheckEachFieldThenTheirCombination) {
  struct Case {
    const char *address, *gateway, *mask;
    Texts messages;
  };
  const Case cases[] = {
      {"10.0.0.5", "10.0.0.1", "255.0.0.0", {}},
      {"192.168.1.10", "", "255.255.255.0", {}},
      {"192.168.1.10", "", "255.255.0.255", {"Illegal sub net mask."}},
      {"192.168.1.127", "", "255.255.255.128", {"Illegal combination of ip and netmask."}},
      {"192.168.1.128", "", "255.255.255.128", {"Illegal combination of ip and netmask."}},
      {"192.168.1.255", "", "255.255.255.0", {"Illegal IP address."}},
      {"192.168.1.10", "192.168.2.1", "255.255.255.0", {"Illegal gateway."}},
      {"192.168.1.10", "", "255.255.255.254", {"Illegal combination of ip and netmask."}},
      // Every bad field says so, address first, then gateway, then mask.
      {"1.2.3", "x", "", {"Illegal IP address.", "Illegal gateway.", "Please input subnet mask"}},
  };
  for (const Case& c : cases) {
    BoxRecorder boxes;
    HIPAddressChecker checker;
    // The expected result follows from the messages: the check succeeds exactly when no box is
    // shown.
    EXPECT_EQ(checker.CheckNetSettings(c.address, c.gateway, c.mask), c.messages.empty()) << c.address;
    EXPECT_EQ(boxes.texts, c.messages) << c.address << " " << c.mask;
  }
}

TEST(DicomAddressCheck, TextHelpers) {
  // Room for 32 bit characters and the terminator.
  char bits[33] = {};
  // Each octet gives eight digits, highest bit first: 240 becomes 11110000 and 1 becomes 00000001.
  HIPAddressChecker::ToBitText({255, 255, 240, 1}, bits);
  EXPECT_STREQ(bits, "11111111111111111111000000000001");
  // Leading zeros go octet by octet, but an octet of zeros keeps one, so 00 becomes 0 and 100
  // stays whole.
  const std::pair<const char*, const char*> normal[] = {
      {"010.001.000.005", "10.1.0.5"}, {"192.168.001.010", "192.168.1.10"}, {"0.00.1.100", "0.0.1.100"}};
  for (const auto& [in, out] : normal) {
    std::string t = in;
    HIPAddressChecker::NormalizeAddress(t);
    EXPECT_EQ(t, out);
  }
  const std::pair<const char*, const char*> special[] = {{"a!!b.c", "a!bc"}, {"PC_1%%", "PC1%"}, {"vet-2", "vet-2"}};
  for (const auto& [in, out] : special) {
    std::string t = in;
    HIPAddressChecker::RemoveSpecialChars(t);
    EXPECT_EQ(t, out);
  }
}

TEST(DicomSettingsVerifiers, NumbersNamesAndAddresses) {
  // Verify judges a finished text and IsTextValid one still being typed, so a text may fail the
  // first and pass the second.
  HDcmIntVerifier port(1, 65535);
  struct Case {
    const char* text;
    bool whole, typing;
  };
  // Empty text and 0 are below the range but may stand while typing. 65536 is refused at both
  // stages, as further digits only make it larger, and so is 99999999999, which does not fit in 32
  // bits.
  const Case cases[] = {{"", false, true},      {"0", false, true},   {"1", true, true},  {"65535", true, true},
                        {"65536", false, false}, {"-", false, false}, {"1a", false, false},
                        {"99999999999", false, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(port.Verify(c.text), c.whole) << c.text;
    EXPECT_EQ(port.IsTextValid(c.text), c.typing) << c.text;
  }
  // The caller owns the clone. It has to carry the range with it, which the two checks through the
  // base class show.
  std::unique_ptr<HEditCtrlVerifier> copy(port.Clone());
  EXPECT_FALSE(copy->Verify("65536"));
  EXPECT_TRUE(copy->Verify("104"));

  // DICOM separates the values of an element with the backslash, so a name holding one would read
  // as two values.
  HDcmNameVerifier name;
  EXPECT_TRUE(name.Verify("VET SCU 1"));
  EXPECT_FALSE(name.Verify("A\\B"));
  EXPECT_FALSE(name.IsTextValid("\\"));
  HIPVerifier ip;
  EXPECT_TRUE(ip.Verify("192.168.1.1"));
  EXPECT_FALSE(ip.Verify("192.168.1.a"));
}

// A sign may stand only in front, and a lone sign passes, so a true result does not mean that the
// text holds a digit.
TEST(DicomSettingsVerifiers, PlainChecks) {
  EXPECT_TRUE(IsIntegerText("+"));
  EXPECT_TRUE(IsIntegerText("-12"));
  EXPECT_FALSE(IsIntegerText(""));
  EXPECT_FALSE(IsIntegerText("1a"));
  EXPECT_FALSE(IsIntegerText("1+"));
  // Both limits, 16384 and 65536, are inside the range; the next numbers outward are refused.
  for (uint32_t n : {16384u, 32768u, 65536u}) EXPECT_TRUE(IsValidMaxPduLength(n)) << n;
  for (uint32_t n : {16383u, 65537u, 0u}) EXPECT_FALSE(IsValidMaxPduLength(n)) << n;
  EXPECT_TRUE(IsValidPort(1));
  EXPECT_TRUE(IsValidPort(65535));
  EXPECT_FALSE(IsValidPort(0));
  // The cast wraps -104 to 4294967192, far above 65535, so a negative setting is refused as too
  // large.
  EXPECT_FALSE(IsValidPort(static_cast<uint32_t>(-104)));
}

// The verdict is read from ping's summary line, so output without that line counts as a failure,
// and so does a single lost reply.
TEST(DicomServerPing, AllFourRepliesAreNeeded) {
  EXPECT_TRUE(AllFourAnswered("--- 10.0.0.1 ping statistics ---\n4 packets transmitted, 4 received, 0% packet loss\n"));
  EXPECT_FALSE(AllFourAnswered("4 packets transmitted, 3 received, 25% packet loss, time 3004ms\n"));
  EXPECT_FALSE(AllFourAnswered("ping: unknown host\n"));
  // Texts that are no address never reach the command line.
  for (const char* bad : {"-f", "127.0.0.1 -f", "", "localhost"}) EXPECT_FALSE(DcmPingServer(bad)) << bad;
  EXPECT_TRUE(DcmPingServer("127.0.0.1"));
  // A documentation range that no host here answers (on this workplace the
  // first one, 192.0.2.0/24, holds the gateway).
  EXPECT_FALSE(DcmPingServer("198.51.100.1"));
}

}  // namespace
