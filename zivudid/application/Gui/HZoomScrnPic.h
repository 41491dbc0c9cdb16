#pragma once
// Pictures over the main screen: a stored screen picture scaled to a
// widget's size, the control that shows it with an Exit button while it
// holds the trackball, and the demo player's full-screen view.
#include <cstdint>

#include "src/kernel/HInputMails.h"
#include "zivudid/framework/commontool/ui/HAbstractFullScreen.h"
#include "zivudid/framework/simulator/HGraphObject.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

class HButton;
class HImage;
class HMouseResApplicant;

// Shows its own copy of a source picture, scaled to exactly its own size.
class HZoomScrnPic : public HPicture {
 public:
  // The rectangle's right and bottom are exclusive.
  HZoomScrnPic(HObject* parent, int32_t id, int32_t left, int32_t top, int32_t right, int32_t bottom,
               const HImage* source);
  ~HZoomScrnPic() override;
  const char* GetClassName() const override { return "HZoomScrnPic"; }
  // A source without pixels leaves the picture empty.
  void SetSource(const HImage* source);
  const HImage* GetZoomedImage() const { return m_image; }

 private:
  HImage* m_image = nullptr;  // owned
};

// The zoom control posts the close (INPUT_MAIL_CLOSE) to its owner and takes
// it when published; the published request to close every picture view.
constexpr int32_t ZOOMPIC_MAIL_CLOSE_ALL = 2243;
constexpr int32_t ZOOMPIC_EXIT_BUTTON_ID = 16386;

// The owner answers the close request (mail 8) by deleting the control.
class HZoomScrnPicCtrl : public HGraphGroup {
 public:
  HZoomScrnPicCtrl(HObject* parent, int32_t id, int32_t left, int32_t top, int32_t right, int32_t bottom,
                   const HImage* source, HObject* owner);
  ~HZoomScrnPicCtrl() override;
  const char* GetClassName() const override { return "HZoomScrnPicCtrl"; }
  void OnMail(HMessage& record) override;
  void OnChildMail(HChildMessage& record) override;
  // Another picture in the same control: the button and the trackball stay.
  void ShowImage(const HImage* source);

  HZoomScrnPic* GetPicture() const { return m_picture; }
  HButton* GetExitButton() const { return m_exitButton; }
  HMouseResApplicant* GetMouseApplicant() const { return m_mouseApplicant; }

 private:
  void AskOwnerToClose();

  HZoomScrnPic* m_picture;
  HButton* m_exitButton;
  HObject* m_owner;  // not owned
  HMouseResApplicant* m_mouseApplicant;
};

// The demo player's full-screen view: the full-screen picture under a name
// of its own.
class HShowcastFullScreen : public HAbstractFullScreen {
 public:
  using HAbstractFullScreen::HAbstractFullScreen;
  const char* GetClassName() const override { return "HShowcastFullScreen"; }
};
