#pragma once
// The mark line a B image shows: the current mark control decides whether
// one shows and makes it (a line of its own kind over this image); the
// showing holds it, redraws it and passes it the B image's changes.
#include <cstdint>

#include "zivudid/component/imaging/views/HMarkLines.h"

// The current mark control's changes: its kind, its showing, its 2-D flag.
constexpr int32_t MARK_MAIL_KIND_CHANGED = 2319;
constexpr int32_t MARK_MAIL_VISIBLE = 2320;
constexpr int32_t MARK_MAIL_2D = 2321;
constexpr int32_t MARK_CREATE_LINE = 25050;      // data: HMarkShowingSpec*

// What a mark control needs to make a line over a B image.
struct HMarkShowingSpec {
  HObject* parent = nullptr;
  HGraphObject* canvas = nullptr;
  const HMarkImgQuery* bProxy = nullptr;
  int32_t mImageId = 0, pwImageId = 0, cwImageId = 0;
};

// The line of kind over the request's B image, with the mark image's face
// (none when that image has none).
HMarkLine* CreateMarkLine(int32_t kind, const HMarkShowingSpec& request);

class HMarkLineShowing : public HMarkShowing {
 public:
  HMarkLineShowing(HObject* parent, int32_t id, HGraphObject* owner, const HMarkImgQuery* bProxy,
                   int32_t mImageId, int32_t pwImageId, int32_t cwImageId);
  ~HMarkLineShowing() override;
  const char* GetClassName() const override { return "HMarkLineShowing"; }
  void OnMail(HMessage& record) override;
  void Update();
  HMarkLine* GetLine() const { return m_line; }

 protected:
  void Create() override;
  void Destroy() override;

 private:

  HMarkShowingSpec m_request;
  HMarkLine* m_line = nullptr;
};
