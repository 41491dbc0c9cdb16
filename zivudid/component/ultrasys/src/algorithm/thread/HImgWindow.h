#pragma once
// The imaging threads' mailboxes, which stand where each thread's hidden
// window stands: every request to a thread is a numbered message to its
// mailbox, handled on that thread between its steps. A mailbox handed out
// stays valid for the whole process (a thread that ended closes it, and a
// late request then does nothing), so a sender can never reach freed memory.
#include <cstdint>

namespace HOperationSystem {
class HMailbox;
}

using HImgWindow = HOperationSystem::HMailbox*;

enum HImgThreadSlot : int32_t {
  IMG_WINDOW_READ = 0,
  IMG_WINDOW_2D = 1,
  IMG_WINDOW_TIMELINE = 2,
  IMG_WINDOW_SAVE = 3,
  IMG_WINDOW_ECG = 4,
  IMG_WINDOW_COUNT = 5,
};

// Message numbers of the requests: 1025 (the first user message) to 5120.
constexpr uint32_t IMG_MSG_FIRST = 1024;
constexpr uint32_t IMG_MSG_LAST = 5120;
constexpr uint32_t IMG_MSG_UNFREEZE = 1025;
constexpr uint32_t IMG_MSG_FREEZE = 1026;
// Ends a thread's loop (posted, never sent).
constexpr uint32_t IMG_MSG_QUIT = 0x0012;

// Null until the thread has made its mailbox, and again after it ended.
HImgWindow GetImgWindow(HImgThreadSlot slot);
// A new open mailbox for the slot (called on the owning thread).
HImgWindow CreateImgWindow(HImgThreadSlot slot);
// Closes the slot's mailbox and clears the slot (the mailbox object stays).
void CloseImgWindow(HImgThreadSlot slot);
