#include "zivudid/component/imaging/views/HViewImgQuery.h"

#include <map>
#include <memory>

#include "src/kernel/HObject.h"
#include "zivudid/component/imaging/cine/HCinePartition.h"
#include "zivudid/component/imaging/cine/HCinePlayer.h"
#include "zivudid/component/imaging/image/HImg.h"
#include "zivudid/component/imaging/image/HImgQueryProxy.h"
#include "zivudid/component/imaging/views/HCineProgressGraph.h"

namespace {

// A cine player as the progress graph reads it. Frames, the play range and
// the current frame are the player's own; the line is the partition's frames.
class HCinePlayerFace : public HViewCinePlayer {
 public:
  explicit HCinePlayerFace(const HCinePlayer* player) : m_player(player) {}
  int32_t GetCapacity() const override {
    const HCinePartition* partition = m_player->GetPartition();
    return partition ? partition->GetFrameCount() : 0;
  }
  int32_t GetFirstFrame() const override { return m_player->GetDisplayFirst(); }
  int32_t GetLastFrame() const override { return m_player->GetDisplayLast(); }
  int32_t GetFrameCount() const override { return m_player->GetDisplayFrameCount(); }
  int32_t GetRegionStart() const override { return m_player->GetRangeStart(); }
  int32_t GetRegionEnd() const override { return m_player->GetRangeEnd(); }
  int32_t GetCurrentFrame() const override { return m_player->GetCurrent(); }
  // The player's next mark sets the range's end while its mark side is 1.
  bool IsAdjustingStart() const override { return m_player->GetMarkSide() == 0; }
  // Time-line players count in seconds, B players in frames.
  bool CountsInFrames() const override { return m_player->IsBCPlayer(); }
  int32_t GetPartitionKind() const override { return m_player->GetKindCode(); }
  int32_t GetCurrentTimeMs() const override { return static_cast<int32_t>(m_player->GetCurrentTime()); }
  int32_t GetTotalTimeMs() const override { return static_cast<int32_t>(m_player->GetTotalTime()); }

 private:
  const HCinePlayer* m_player;
};

// The image's query proxy as the views read it. The image itself is looked
// up by the proxy's id at every question, never kept.
class HImgViewFace : public HViewImgQuery {
 public:
  explicit HImgViewFace(const HImgQueryProxy* proxy) : m_proxy(proxy) {}
  bool IsCineEmpty() const override { return m_proxy->IsCineEmpty(); }
  bool IsLive() const override { return m_proxy->IsLive(); }
  bool IsCurrent() const override { return m_proxy->IsCurrent(); }
  int32_t GetRectX() const override { return m_proxy->GetRectX(); }
  int32_t GetRectY() const override { return m_proxy->GetRectY(); }
  int32_t GetRectHeight() const override { return m_proxy->GetRectHeight(); }
  int32_t GetRectWidth() const override { return m_proxy->GetRectWidth(); }
  int32_t GetImgId() const override { return m_proxy->GetImgId(); }
  int32_t GetImgType() const override { return m_proxy->GetImgType(); }
  // B images are numbered from 1 by their engine index.
  int32_t GetImageNumber() const override {
    const HImg* image = Image();
    return image && m_proxy->GetImgType() == IMG_PROXY_BC && image->GetImgIndex() >= 0 ? image->GetImgIndex() + 1 : 0;
  }
  // The B/colour image's colour mode counts as the kinds do (0 off, 1
  // colour, 2 power, 3 and 4 tissue velocity and energy).
  int32_t GetColorKind() const override {
    const auto* bc = dynamic_cast<const HBCImgQueryProxy*>(m_proxy);
    return bc ? bc->GetColorMode() : 0;
  }
  const HViewCinePlayer* GetCinePlayer() const override;
  const HImgQueryProxy* GetProxy() const { return m_proxy; }

 private:
  const HImg* Image() const { return dynamic_cast<const HImg*>(FindObjectById(m_proxy->GetImgId())); }
  const HImgQueryProxy* m_proxy;
};

template <class Face, class Source>
const Face* FaceOf(const Source* source) {
  static std::map<const Source*, std::unique_ptr<Face>> faces;
  std::unique_ptr<Face>& face = faces[source];
  if (!face) face = std::make_unique<Face>(source);
  return face.get();
}

const HViewCinePlayer* HImgViewFace::GetCinePlayer() const {
  const HImg* image = Image();
  // The image knows its player by its own small interface; only a cine
  // player behind it has frames to show.
  const auto* player = image ? dynamic_cast<const HCinePlayer*>(image->GetCinePlayer()) : nullptr;
  return ViewCinePlayerOf(player);
}

}  // namespace

const HViewCinePlayer* ViewCinePlayerOf(const HCinePlayer* player) {
  return player ? FaceOf<HCinePlayerFace>(player) : nullptr;
}

const HViewImgQuery* QueryViewImage(int32_t imageId, uint16_t kind) {
  if (imageId == 0) return nullptr;
  HObject asker;
  const auto* proxy = reinterpret_cast<const HImgQueryProxy*>(asker.SendMail(imageId, IMG_QUERY_PROXY_MAIL, kind, 0));
  if (!proxy) return nullptr;
  if (const auto* face = dynamic_cast<const HViewImgQuery*>(proxy)) return face;
  return FaceOf<HImgViewFace>(proxy);
}

const HImgQueryProxy* ImgQueryProxyOf(const HViewImgQuery* face) {
  if (const auto* wrapper = dynamic_cast<const HImgViewFace*>(face)) return wrapper->GetProxy();
  return dynamic_cast<const HImgQueryProxy*>(face);
}
