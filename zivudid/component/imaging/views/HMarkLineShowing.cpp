/*
 * Holds the mark line drawn over one B image. Create mails the stored request to the current mark
 * control and takes the line from the reply; later mails either trigger Refresh or go on to the
 * line.
 */
#include "zivudid/component/imaging/image/HImg.h"
#include "zivudid/component/imaging/views/HMarkLineShowing.h"

namespace {

// Changes the showing answers by showing anew: the mark's image or mode
// changed, or the B image went live or was frozen.
constexpr int32_t kRefreshingChanges[] = {2319, 2320, 2321, HImgIds::kLiveChanged, 24960};

}  // namespace

HMarkLine* CreateMarkLine(int32_t kind, const HMarkShowingSpec& r) {
  switch (kind) {
    case MARK_KIND_PW:
      // A missing image or one without a mark face gives a null face here, and the line is still
      // made.
      return new HDMarkLine(r.parent, -1, r.canvas, r.bProxy,
                            MarkQueryOf(QueryViewImage(r.pwImageId, IMG_PROXY_PW)));
    case MARK_KIND_CW:
      return new HCWMarkLine(r.parent, -1, r.canvas, r.bProxy,
                             MarkQueryOf(QueryViewImage(r.cwImageId, IMG_PROXY_CW)));
    case MARK_KIND_M:
      return new HMMarkLine(r.parent, -1, r.canvas, r.bProxy, MarkQueryOf(QueryViewImage(r.mImageId, IMG_PROXY_M)));
    default:
      return nullptr;
  }
}

HMarkLineShowing::HMarkLineShowing(HObject* parent, int32_t id, HGraphObject* owner, const HMarkImgQuery* bProxy,
                                   int32_t mImageId, int32_t pwImageId, int32_t cwImageId)
    : HMarkShowing(parent, id, bProxy ? bProxy->GetImgId() : 0) {
  m_request = {this, owner, bProxy, mImageId, pwImageId, cwImageId};
}

// The override is named outright because a base destructor could no longer reach it, and the line
// would leak.
HMarkLineShowing::~HMarkLineShowing() { HMarkLineShowing::Destroy(); }

void HMarkLineShowing::Destroy() {
  delete m_line;
  m_line = nullptr;
}

void HMarkLineShowing::Create() {
  // The reply is the line's pointer as an integer, 0 for no line; the line is deleted in Destroy.
  m_line = reinterpret_cast<HMarkLine*>(
      SendMail(CURRENT_MARK_CONTROL_ID, MARK_CREATE_LINE, 0, reinterpret_cast<intptr_t>(&m_request)));
  if (m_line) m_line->ShowLine();
}

void HMarkLineShowing::Update() {
  if (m_line) m_line->Redraw();
}

void HMarkLineShowing::OnMail(HMessage& record) {
  for (int32_t change : kRefreshingChanges) {
    if (record.mailId == change) {
      // Such a mail ends here and is not passed to the line as well.
      Refresh();
      return;
    }
  }
  if (m_line) m_line->OnMail(record);
}
