// The built-in system keyboard: what a virtual key of the US layout types
// with Shift and Caps Lock, and the records and key states its key events
// leave.
#include <gtest/gtest.h>

#include "zivudid/framework/simulator/HInputEventRing.h"
#include "zivudid/framework/simulator/HSystemKeyboard.h"

// Caps Lock acts on letters only, and Shift reverses it there: 'A' with both gives 'a', while '1'
// with Caps Lock stays '1'. Keys that type nothing give -1.
TEST(SystemKeyboard, VirtualKeysTypeWhatTheUsLayoutGivesWithShiftAndCaps) {
  const struct {
    uint8_t vk;
    bool shift, caps;
    int32_t code;
  } cases[] = {
      {'A', false, false, 'a'}, {'A', true, false, 'A'},  {'A', false, true, 'A'},  {'A', true, true, 'a'},
      {'1', true, false, '!'},  {'1', false, true, '1'},  {'0', true, false, ')'},  {186, false, false, ';'},
      {186, true, false, ':'},  {222, true, true, '"'},   {220, false, false, '\\'}, {32, true, false, ' '},
      {8, false, false, 8},     {13, false, false, 13},   {46, false, false, 127},  {37, false, false, 147},
      {38, false, false, 144},  {39, false, false, 146},  {40, false, false, 145},  {20, false, false, -1},
      {160, false, false, -1},  {136, false, false, -1},  {0, false, false, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(KeyCodeOfVirtualKey(c.vk, c.shift, c.caps), c.code) << int(c.vk) << " " << c.shift << c.caps;
}

TEST(SystemKeyboard, KeyEventsKeepTheStateArrayAndPostWhatTheyType) {
  // The ring is shared, so older records would otherwise be popped below.
  ResetInputRing();
  HSystemKeyboard keyboard;
  // The second argument of KeyEvent is true for a release.
  auto press = [&](uint8_t vk) {
    keyboard.KeyEvent(vk, false);
    keyboard.KeyEvent(vk, true);
  };
  press(HSystemKeyboard::VK_CAPITAL);
  // The release has cleared the down bit and left the toggle, which makes the next letter a
  // capital.
  EXPECT_EQ(keyboard.GetKeyState(HSystemKeyboard::VK_CAPITAL), HSystemKeyboard::KEY_TOGGLED);
  press('Q');
  keyboard.KeyEvent(HSystemKeyboard::VK_LSHIFT, false);
  // The left Shift key also sets the state of the general Shift key.
  EXPECT_TRUE(keyboard.GetKeyState(HSystemKeyboard::VK_SHIFT) & HSystemKeyboard::KEY_DOWN);
  press('Q');
  press(37);
  keyboard.KeyEvent(HSystemKeyboard::VK_LSHIFT, true);
  EXPECT_FALSE(keyboard.GetKeyState(HSystemKeyboard::VK_SHIFT) & HSystemKeyboard::KEY_DOWN);
  // Key 20 is Caps Lock again. Its second press ends the toggle, so the last letter is small.
  press(20);
  press('Q');
  // Characters carry their Shift in themselves; named keys in the
  // modifier bits.
  const std::vector<std::pair<int32_t, int32_t>> expected = {{'Q', 0}, {'q', 0}, {147 | 0x100, 1}, {'q', 0}};
  std::vector<std::pair<int32_t, int32_t>> got;
  HInputEvent e;
  // Only four records come out: releases, Shift and Caps Lock post nothing.
  while (PopInputEvent(e)) {
    EXPECT_EQ(e.type, INPUT_KEY);
    got.emplace_back(e.code, e.modifiers);
  }
  EXPECT_EQ(got, expected);
}
