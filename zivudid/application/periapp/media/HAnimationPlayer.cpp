/*
 * Plays a clip by reading one frame at a time into a buffer, turning it into a picture and mailing
 * its pointer to the receiver. The source keeps the position, and the player owns the source and
 * the last picture. SetSource leaves a new clip paused on its first frame; SetPaused(false) then
 * subscribes to the loop's ticks, which drive the rest. A frame that cannot be read ends playback,
 * and the receiver gets a null picture.
 */
#include "zivudid/application/periapp/media/HAnimationPlayer.h"

#include <vector>

#include "src/kernel/HLoopMails.h"
#include "zivudid/application/periapp/media/HAviFile.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/commontool/pictures/HImageResize.h"
#include "zivudid/framework/simulator/HDIB.h"
#include "zivudid/framework/simulator/HImage.h"

namespace {

// The widest and tallest frame the player takes.
constexpr int32_t kLargestSide = 1368;

}  // namespace

// ------------------------------------------------------------ AVI source

HAVISource::HAVISource(const char* path) : m_path(path ? path : ""), m_file(std::make_unique<HAviFile>()) {}

HAVISource::~HAVISource() { CloseIfOpen(); }

// A closed source reports zero for its size and counts, so IsAtEnd holds for it and callers need
// no separate check.
int32_t HAVISource::GetFrameCount() { return m_open ? m_file->GetFrameCount() : 0; }
int32_t HAVISource::GetFrameRate() { return m_open ? m_file->GetFramesPerSecond() : 0; }
int32_t HAVISource::GetWidth() { return m_open ? m_file->GetWidth() : 0; }
int32_t HAVISource::GetHeight() { return m_open ? m_file->GetHeight() : 0; }
int32_t HAVISource::GetBitsPerPixel() { return m_open ? m_file->GetBitsPerPixel() : 0; }

bool HAVISource::Open() {
  if (m_open) return true;
  if (m_path.empty() || !m_file->Open(m_path.c_str(), true)) return false;
  // Both the header and the index must be good before the source counts as open. Otherwise the
  // file is closed again, so a later Open starts afresh.
  if (!m_file->ReadHeader() || !m_file->ReadIndex()) {
    m_file->Close();
    return false;
  }
  m_open = true;
  m_position = 0;
  return true;
}

void HAVISource::Close() {
  m_file->Close();
  m_open = false;
}

bool HAVISource::ReadFrame(HDIB& dib) {
  if (!m_open || IsAtEnd()) return false;
  // The position moves only after a successful read, so a failed call leaves it on the same frame.
  if (!m_file->ReadFrame(dib, m_position)) return false;
  ++m_position;
  return true;
}

bool ReadAviFirstFrame(const char* path, HDIB& picture, HLargeBuffer& pixels) {
  HAVISource clip(path);
  if (!clip.Open() || clip.GetFrameCount() < 1) return false;
  // The product is taken in 64 bits before the division: 640 by 480 at 24 bits gives 921600 bytes.
  const int64_t size = int64_t{clip.GetBitsPerPixel()} * clip.GetWidth() * clip.GetHeight() / 8;
  // From here on the caller's earlier pixels are gone even if the call fails; a clip that does not
  // open leaves them alone.
  FreeBuffer(pixels);
  if (size <= 0 || !AllocBuffer(pixels, static_cast<size_t>(size))) return false;
  pixels.inUse = 1;
  HDIB frame(clip.GetHeight(), clip.GetWidth(), clip.GetBitsPerPixel(), static_cast<uint8_t*>(pixels.data));
  if (!clip.ReadFrame(frame)) {
    FreeBuffer(pixels);
    return false;
  }
  picture.SetWidth(frame.GetWidth());
  picture.SetHeight(frame.GetHeight());
  picture.SetBitCount(frame.GetBitCount());
  picture.SetBits(frame.GetBits());
  return true;
}

// --------------------------------------------------------------- player

HAnimationPlayer::HAnimationPlayer(HObject* parent, int32_t id, int16_t boxWidth, int16_t boxHeight,
                                   int32_t receiverId, int32_t mailId)
    : HObject(parent, id), m_boxWidth(boxWidth), m_boxHeight(boxHeight), m_receiver(receiverId), m_mail(mailId) {}

HAnimationPlayer::~HAnimationPlayer() { Stop(); }

bool HAnimationPlayer::SetSource(HAnimationSource* source) {
  // Stopping first drops the tick subscription, so the new source starts paused. The player owns
  // the source even when this returns false.
  Stop();
  m_source.reset(source);
  if (!m_source || !m_source->EnsureOpen()) return false;
  if (m_source->GetWidth() > kLargestSide || m_source->GetHeight() > kLargestSide) {
    m_source->Close();
    return false;
  }
  return ShowNextFrame();
}

bool HAnimationPlayer::IsOpen() const { return m_source && m_source->IsOpen(); }

bool HAnimationPlayer::SetPaused(bool pause) {
  // Ticks counted before a pause or a start are dropped. Subscribing and unsubscribing happen only
  // when the state changes, so repeated calls do not stack subscriptions.
  m_ticks = 0;
  if (pause) {
    if (!m_playing) return true;
    m_playing = false;
    UnsubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
    return true;
  }
  if (m_playing) return true;
  m_playing = true;
  return SubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
}

bool HAnimationPlayer::Stop() {
  if (m_source && m_source->IsOpen()) m_source->Close();
  if (m_playing) SetPaused(true);
  m_source.reset();
  return true;
}

bool HAnimationPlayer::ShowNextFrame() {
  std::unique_ptr<HImage> shown;
  if (m_source && m_source->IsOpen()) {
    const int32_t w = m_source->GetWidth(), h = m_source->GetHeight(), bits = m_source->GetBitsPerPixel();
    std::vector<uint8_t> pixels(size_t((bits + 7) / 8) * size_t(w) * size_t(h));
    HDIB frame(h, w, bits, pixels.data());
    if (!m_source->ReadFrame(frame)) {
      // Stop destroys the source, so nothing after this may touch m_source, here or in OnMail.
      Stop();
    } else if (h == m_boxHeight || w == m_boxWidth) {
      // One matching side is enough to skip scaling: 1024 by 768 goes unscaled into a box of 1368
      // by 768.
      shown = std::make_unique<HImage>(frame);
    } else {
      // A larger frame shrinks into the box, its aspect kept; a smaller one
      // stays as it is.
      HSimpleZoomStrategy zoom;
      int32_t zw = 0, zh = 0;
      std::unique_ptr<HDIB> fitted(zoom.Zoom(frame, m_boxWidth, m_boxHeight, zw, zh));
      if (fitted) shown = std::make_unique<HImage>(*fitted);
      // The fitted DIB's pixels are released by hand, after the picture has been made from them.
      if (fitted) delete[] fitted->GetBits();
    }
  }
  m_picture = std::move(shown);
  // The earlier picture is already destroyed here, so the receiver must take this pointer, or
  // null, in place of the one it held.
  SendMail(m_receiver, m_mail, 0, reinterpret_cast<intptr_t>(m_picture.get()));
  return m_picture != nullptr;
}

void HAnimationPlayer::OnMail(HMessage& record) {
  if (record.mailId != LOOP_MAIL_IDLE_TICKS) {
    HObject::OnMail(record);
    return;
  }
  // A tick that was on its way as the player paused moves nothing.
  if (!IsOpen() || !m_playing) return;
  m_ticks += static_cast<int32_t>(record.data);
  if (m_ticks < m_interval) return;
  m_ticks -= m_interval;
  // The clip loops: after the last frame the next due tick shows frame 0.
  if (m_source->IsAtEnd()) m_source->Rewind();
  record.result = ShowNextFrame() ? 1 : 0;
}
