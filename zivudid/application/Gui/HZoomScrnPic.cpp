/*
 * Scales a source image into a picture's own buffer and wraps that picture in a control with an
 * exit button. The picture keeps no reference to the source, so a new source means a new scaled
 * copy. The control does not close itself: the exit button and both close mails end in one request
 * posted to the owner.
 */
#include "zivudid/application/Gui/HZoomScrnPic.h"

#include <memory>

#include "src/kernel/HResManager.h"
#include "zivudid/framework/commontool/pictures/HImageResize.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HDIB.h"
#include "zivudid/framework/simulator/HImage.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HWidget.h"

namespace {
constexpr int32_t kZoomPictureId = -2;
constexpr int32_t kZoomChildMails = 32;
constexpr int32_t kZoomExitSize = 56;
}  // namespace

// ------------------------------------------------------------------ picture

HZoomScrnPic::HZoomScrnPic(HObject* parent, int32_t id, int32_t left, int32_t top, int32_t right, int32_t bottom,
                           const HImage* source)
    : HPicture(parent, id, left, top, right - left, bottom - top) {
  // Needs the size the base constructor has just set, since the source is scaled to it.
  SetSource(source);
  SetMouseTransparent(false);
}

HZoomScrnPic::~HZoomScrnPic() {
  Hide();
  // Takes the image away from the base class before it is deleted, so that the base is not left
  // with a dangling pointer.
  SetImage(nullptr);
  delete m_image;
}

// Builds the new image completely before the old one is released. A null source, an empty widget
// or a failed allocation all end the same way, with an image without pixels.
void HZoomScrnPic::SetSource(const HImage* source) {
  auto* zoomed = new HImage;
  const int32_t w = GetWidth(), h = GetHeight();
  if (source && source->GetPixels() && w > 0 && h > 0) {
    // The resampler works on 24-bit rows; the copy lives in the large-buffer pool.
    HLargeBuffer buffer;
    // Three bytes a pixel: 800 x 600 needs 1,440,000. The casts come before the product so that it
    // is not computed in 32 bits.
    const size_t bytes = static_cast<size_t>(source->GetWidth()) * static_cast<size_t>(source->GetHeight()) * 3;
    if (auto* bits = static_cast<uint8_t*>(AllocBuffer(buffer, bytes))) {
      // The height comes before the width in this constructor.
      HDIB copy(source->GetHeight(), source->GetWidth(), 24, bits);
      source->CopyToDIB(copy);
      HFilterZoomStrategy strategy;
      int32_t outWidth = 0, outHeight = 0;
      std::unique_ptr<HDIB> result(strategy.Zoom(copy, w, h, outWidth, outHeight));
      if (result) {
        *zoomed = HImage(*result);
        // The scaled pixels are released separately from the HDIB that the unique_ptr deletes, and
        // only after *zoomed was made from them.
        delete[] result->GetBits();
      }
      FreeBuffer(buffer);
    }
  }
  // The order matters: the base class switches to the new image, or to none, before the old one is
  // deleted.
  SetImage(zoomed->GetPixels() ? zoomed : nullptr);
  delete m_image;
  m_image = zoomed;
}

// ------------------------------------------------------------------ control

HZoomScrnPicCtrl::HZoomScrnPicCtrl(HObject* parent, int32_t id, int32_t left, int32_t top, int32_t right,
                                   int32_t bottom, const HImage* source, HObject* owner)
    : HGraphGroup(parent, id, 0, 0),
      m_picture(new HZoomScrnPic(this, kZoomPictureId, left, top, right, bottom, source)),
      m_exitButton(GetDialogFactory(0)->CreateButton(this, ZOOMPIC_EXIT_BUTTON_ID, right - left - 60,
                                                     bottom - top + 15, kZoomExitSize, kZoomExitSize)),
      m_owner(owner),
      m_mouseApplicant(new HMouseResApplicant(this)) {
  CreateChildMailQueue(kZoomChildMails);
  m_exitButton->SetToolTipText(Translate("Exit"));
  m_exitButton->SetText(Translate("Exit"));
  SubscribeMail(INPUT_MAIL_CLOSE, ANY_SENDER);
  SubscribeMail(ZOOMPIC_MAIL_CLOSE_ALL, ANY_SENDER);
  m_mouseApplicant->Apply(true, true, 0, 2, true, nullptr, true, nullptr, 0);
  m_picture->Show();
  m_exitButton->Show();
  Show();
}

HZoomScrnPicCtrl::~HZoomScrnPicCtrl() {
  delete m_picture;
  delete m_exitButton;
  m_owner = nullptr;
  delete m_mouseApplicant;  // gives the trackball back
  UnsubscribeMail(INPUT_MAIL_CLOSE, ANY_SENDER);
  UnsubscribeMail(ZOOMPIC_MAIL_CLOSE_ALL, ANY_SENDER);
}

void HZoomScrnPicCtrl::AskOwnerToClose() {
  // Without an owner nobody is asked, and the control stays open.
  if (m_owner) PostMail(m_owner->GetObjectId(), INPUT_MAIL_CLOSE, 0, 0);
}

void HZoomScrnPicCtrl::ShowImage(const HImage* source) {
  m_picture->SetSource(source);
  Show();
}

void HZoomScrnPicCtrl::OnMail(HMessage& record) {
  switch (record.mailId) {
    case INPUT_MAIL_CLOSE:
      // The view in front takes the close request: views behind it stay.
      MarkHandled(record);
      AskOwnerToClose();
      return;
    case ZOOMPIC_MAIL_CLOSE_ALL:
      // Not marked as handled, unlike the close request above, because every open view is meant to
      // get it.
      AskOwnerToClose();
      return;
    default:
      HGraphGroup::OnMail(record);
  }
}

void HZoomScrnPicCtrl::OnChildMail(HChildMessage& record) {
  if (record.senderId == ZOOMPIC_EXIT_BUTTON_ID && record.mailId == WN_CLICK) {
    AskOwnerToClose();
    return;
  }
  HGraphGroup::OnChildMail(record);
}
