#pragma once
// The process-wide queues of the application thread: posted mails, the two UI
// input queues and the two key queues. The UI input queues may be posted
// from any thread; the others are the application thread's only, and other
// threads reach them through interrupt lines and the thread's message queue.
#include <cstdint>

#include "src/kernel/HMail.h"
#include "zivudid/framework/commontool/HQueue.h"

struct HStandardUi {
  int32_t itemId = 0;
  int32_t action = 0;
  // A number, or for a text value the address of the text: pointer-sized.
  intptr_t value = 0;
};

enum HUiAction : int32_t {
  UI_DOWN = 0,
  UI_UP = 1,
  UI_CLICK = 2,
  UI_DOUBLE_CLICK = 3,
  UI_INC_DEC = 4,
  UI_SET_VALUE = 5,
};

// The items the logical panels post for input that is no key of a key map:
// a typed character, the pointer's buttons and moves, the touch pad.
enum HUiInputItem : int32_t {
  UI_ITEM_CHARACTER = 0x8003,
  UI_ITEM_LEFT_BUTTON = 0x8004,
  UI_ITEM_RIGHT_BUTTON = 0x8005,
  UI_ITEM_POINTER_MOVE = 0x8007,
  UI_ITEM_CHARACTER2 = 0x8008,
  UI_ITEM_TOUCH_MOVE = 0x800e,
  UI_ITEM_TOUCH_BUTTON = 0x800f,
  UI_ITEM_TOUCH_FIRST = 0x8011,
  // A character beyond ASCII, in the code page of the texts.
  UI_ITEM_TEXT = 0x8017,
  // The freeze key, which the input ring posts for the simulated panel's key.
  UI_ITEM_FREEZE = 0xD008,
};

struct HStandardKio {
  int32_t type = 0;
  int32_t value = 0;
  int16_t key = 0;
  uint8_t extra = 0;
};

constexpr int32_t INPUT_QUEUE_CAPACITY = 512;

HQueue<HMessage>& KernelMailQueue();
bool PopMail(HMessage& record);

void PostUiInput(int32_t itemId, int32_t action, intptr_t value);
void PostUiInput2(int32_t itemId, int32_t action, intptr_t value);
// Posts a text as the value: the record carries the address of a copy that
// outlives the record in the queue, so the poster may go away meanwhile.
// A null text posts 0.
void PostUiInputText(int32_t itemId, int32_t action, const char* text);
bool PopUiInput(HStandardUi& record);
bool PopUiInput2(HStandardUi& record);
// The oldest record of UI input queue 2, left in place; false when empty.
bool PeekUiInput2(HStandardUi& record);
// Records waiting in UI input queue 1 or 2.
int32_t UiInputCount(int32_t queue);
void ClearUiInputs();

// Pushes onto key queue 1 and lets the control panel drain it at once.
void PostKeyInput(int32_t type, int32_t value, int16_t key, uint8_t extra);
void PostKeyInputRecord(const HStandardKio& record);
void PostKeyInput2(int32_t type, int32_t value, int16_t key);
bool PopKeyInput(HStandardKio& record);
bool PopKeyInput2(HStandardKio& record);
void ClearKeyInputs();
void FlushKeyInput();

// Empties every queue (program start and tests).
void ResetInputQueues();
