/*
 * Carries framework messages either by a direct call to a consumer or through a locked queue
 * paired with an event. In the queued form a writer appends and sets the event under the lock,
 * while the reader waits on the event first and then takes the oldest message. The list and the
 * event change under the same lock, which keeps them in step.
 */
#include "zivudid/component/dicom/dicombase/src/Framework/DcmPipe.h"

#include "zivudid/component/dicom/dicombase/src/DcmPAL/IDcmPAL.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmAssert.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmToolkit.h"

using Locked = DcmToolkit::ScopedLock;

bool DcmSynPipe::ReceiveMessage(DcmMessage& out) {
  DCM_ASSERT(false);
  out = DcmMessage();
  return false;
}

void DcmSynPipe::RemoveFirstMessage() { DCM_ASSERT(false); }

void DcmSynPipe::ClearMessages() { DCM_ASSERT(false); }

void DcmSynPipe::SendMessage(const DcmMessage& message) {
  DCM_ASSERT(0 != m_consumer);
  if (m_consumer) m_consumer->ProcessMessage(message);
}

DcmAsyPipe::DcmAsyPipe()
    : m_lock(DcmPALFactory()->CreateCriticalSection()), m_ready(DcmPALFactory()->CreateEvent()) {
  m_ready->Create(true, false);
}

DcmAsyPipe::~DcmAsyPipe() {
  {
    Locked l(m_lock);
    m_messages.clear();
  }
  DcmPALFactory()->ReleaseCriticalSection(m_lock);
  m_ready->Close();
  DcmPALFactory()->ReleaseEvent(m_ready);
}

void DcmAsyPipe::SendMessage(const DcmMessage& message) {
  Locked l(m_lock);
  m_messages.push_back(message);
  m_ready->Set();
}

bool DcmAsyPipe::ReceiveMessage(DcmMessage& out) {
  // The wait happens without the lock, since a writer needs the lock to set the event. The list is
  // checked again under the lock because another call may have emptied it after the wait ended.
  if (!m_ready->Wait(m_timeout)) return false;
  Locked l(m_lock);
  if (m_messages.empty()) return false;
  out = m_messages.front();
  m_messages.pop_front();
  if (m_messages.empty()) m_ready->Reset();
  return true;
}

void DcmAsyPipe::RemoveFirstMessage() {
  Locked l(m_lock);
  if (m_messages.empty()) return;
  m_messages.pop_front();
  // The event stays true to the list.
  if (m_messages.empty()) m_ready->Reset();
}

void DcmAsyPipe::ClearMessages() {
  DCM_ASSERT(false);
  Locked l(m_lock);
  m_messages.clear();
  // Wakes a reader, which finds nothing and reads again.
  m_ready->Pulse();
}

size_t DcmAsyPipe::GetCount() {
  Locked l(m_lock);
  return m_messages.size();
}
