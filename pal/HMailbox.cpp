/*
 * Forwards each mailbox call to the implementation the installed factory made in the constructor,
 * which this handle owns and deletes. When there is none, calls report an assertion and return a
 * failure value, except Close, which then does nothing.
 */
#include "pal/HMailbox.h"

#include "pal/HAssert.h"
#include "pal/HPALFactory.h"

namespace HOperationSystem {

HMailbox::HMailbox(int32_t capacity) {
  // A capacity of zero or less skips creation, so m_pMailbox stays null and the next assertion
  // reports that too.
  if (HASSERT_TEXT(capacity > 0, "capacity > 0")) m_pMailbox = GetPALFactory().CreateMailbox(capacity);
  HASSERT_TEXT(m_pMailbox != nullptr, "NULL != m_pMailbox");
}

HMailbox::~HMailbox() { delete m_pMailbox; }

#define MAILBOX_OR(failure) \
  if (!HASSERT_TEXT(m_pMailbox != nullptr, "NULL != m_pMailbox")) return failure

int32_t HMailbox::Attach(HMailboxHandler* handler) {
  MAILBOX_OR(PAL_FAILED);
  return m_pMailbox->Attach(handler);
}

int32_t HMailbox::Post(uint32_t id, uintptr_t wparam, intptr_t lparam) {
  MAILBOX_OR(PAL_FAILED);
  return m_pMailbox->Post(id, wparam, lparam);
}

int32_t HMailbox::Send(uint32_t id, uintptr_t wparam, intptr_t lparam, intptr_t* result, int32_t ticks) {
  MAILBOX_OR(PAL_FAILED);
  return m_pMailbox->Send(id, wparam, lparam, result, ticks);
}

int32_t HMailbox::Pump() {
  // Pump answers a count, so a missing mailbox gives 0; PAL_FAILED would read as one message
  // handled.
  MAILBOX_OR(0);
  return m_pMailbox->Pump();
}

int32_t HMailbox::Wait(int32_t ticks) {
  MAILBOX_OR(PAL_FAILED);
  return m_pMailbox->Wait(ticks);
}

int32_t HMailbox::Pending() {
  MAILBOX_OR(0);
  return m_pMailbox->Pending();
}

void HMailbox::Close() {
  if (m_pMailbox) m_pMailbox->Close();
}

HWaitable* HMailbox::GetWaitable() {
  MAILBOX_OR(nullptr);
  return m_pMailbox->GetWaitable();
}

}  // namespace HOperationSystem
