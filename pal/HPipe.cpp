/*
 * Checks sizes and pointers, then passes each call to a pipe made by the installed factory and
 * owned by this handle. A handle whose pipe could not be made stays constructed, and its
 * operations report an assertion and fail.
 */
#include "pal/HPipe.h"

#include "pal/HAssert.h"
#include "pal/HPALFactory.h"

namespace HOperationSystem {

HPipe::HPipe(uint32_t pipeSize, uint32_t messageSize) : m_nMsgSize(messageSize) {
  bool ok = HASSERT_TEXT(0 != messageSize, "0 != msg_size");
  // The assertion stands before && ok so that it is evaluated, and reported, even when the first
  // one failed.
  ok = HASSERT_TEXT(0 != pipeSize, "0 != pipe_size") && ok;
  // A message size of zero leaves no pipe to make: every call then fails.
  if (ok) HASSERT_TEXT(0 == pipeSize % messageSize, "0 == pipe_size % msg_size");
  // A pipe smaller than one message is not made. Sizes 64 and 16 give four messages; 70 and 16 are
  // reported as uneven, yet the pipe is still requested.
  if (ok && pipeSize >= messageSize) m_pPipeBase = GetPALFactory().CreatePipe(pipeSize, messageSize);
  HASSERT_TEXT(m_pPipeBase != nullptr, "NULL != m_pPipeBase");
}

HPipe::~HPipe() { delete m_pPipeBase; }

void* HPipe::GetHandle() {
  if (!HASSERT_TEXT(m_pPipeBase != nullptr, "NULL != m_pPipeBase")) return nullptr;
  return m_pPipeBase->GetHandle();
}

int32_t HPipe::Write(const void* message, uint32_t size, int32_t ticks) {
  if (!HASSERT_TEXT(m_pPipeBase != nullptr, "NULL != m_pPipeBase")) return PAL_FAILED;
  if (!HASSERT_TEXT(nullptr != message, "NULL != msg")) return PAL_FAILED;
  if (!HASSERT_TEXT(m_nMsgSize == size, "m_nMsgSize == size")) return PAL_FAILED;
  return m_pPipeBase->Write(message, size, ticks);
}

int32_t HPipe::Read(void* message, int32_t ticks) {
  if (!HASSERT_TEXT(m_pPipeBase != nullptr, "NULL != m_pPipeBase")) return PAL_FAILED;
  if (!HASSERT_TEXT(nullptr != message, "NULL != msg")) return PAL_FAILED;
  // No size is passed, so the buffer must have room for GetMessageSize() bytes.
  return m_pPipeBase->Read(message, ticks);
}

int32_t HPipe::Clear() {
  if (!HASSERT_TEXT(m_pPipeBase != nullptr, "NULL != m_pPipeBase")) return PAL_FAILED;
  return m_pPipeBase->Clear();
}

}  // namespace HOperationSystem
