/*
 * Raises the scene's change event, singly or once per update group, and converts the scene to and
 * from its fixed 123-byte form. Saving and loading both run through SceneValues, so one list of
 * fields sets the layout for the two directions. A load reads into a local scene, checks it, and
 * only then goes through SetScene, which tells the subscribers.
 */
#include "zivudid/component/VolumeImaging/HVolumeSceneModel.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <iterator>

#include "zivudid/peripheral/file/HByteOrder.h"

void HVolumeSceneModel::EndUpdate() {
  if (m_depth > 0) --m_depth;
  if (m_depth == 0 && m_pending) {
    // Cleared before the event is raised, so that a subscriber opening its own group and changing
    // the scene gets a fresh pending mark.
    m_pending = false;
    m_changed.Raise(true);
  }
}

void HVolumeSceneModel::SetScene(const HVolumeScene& scene) {
  m_scene = scene;
  if (m_depth > 0) m_pending = true;
  else m_changed.Raise(true);
}

namespace {
constexpr uint8_t kSceneMark[4] = {'H', 'V', 'S', 'C'};
constexpr uint32_t kSceneVersion = 1;

class HSceneWriter {
 public:
  explicit HSceneWriter(std::vector<uint8_t>& out) : m_out(out) {}
  void Word(uint32_t v) {
    uint8_t b[4];
    PutLE32(b, v);
    m_out.insert(m_out.end(), b, b + 4);
  }
  void Floats(const float* v, int32_t n) {
    for (int32_t i = 0; i < n; ++i) Word(std::bit_cast<uint32_t>(v[i]));
  }
  void Ints(const int32_t* v, int32_t n) {
    for (int32_t i = 0; i < n; ++i) Word(static_cast<uint32_t>(v[i]));
  }
  void Flag(bool on) { m_out.push_back(on ? 1 : 0); }

 private:
  std::vector<uint8_t>& m_out;
};

// Does no bounds checks: LoadFromBuffer has to compare the size first. A bad value makes m_ok
// false for good, but reading goes on, so the caller asks Ok once at the end.
class HSceneReader {
 public:
  explicit HSceneReader(const uint8_t* p) : m_p(p) {}
  uint32_t Word() {
    const uint32_t v = GetLE32(m_p);
    m_p += 4;
    return v;
  }
  void Floats(float* v, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
      v[i] = std::bit_cast<float>(Word());
      m_ok = m_ok && std::isfinite(v[i]);
    }
  }
  void Ints(int32_t* v, int32_t n) {
    for (int32_t i = 0; i < n; ++i) v[i] = static_cast<int32_t>(Word());
  }
  void Flag(bool& on) {
    m_ok = m_ok && *m_p <= 1;
    on = *m_p++ == 1;
  }
  bool Ok() const { return m_ok; }

 private:
  const uint8_t* m_p;
  bool m_ok = true;
};

// One order for both ways.
template <typename Io, typename Scene>
void SceneValues(Io& io, Scene& s) {
  // The order and counts are the stored format. They come to 28 words and 3 flags, 112 + 3 bytes;
  // with the mark and version that is 115 + 8 = 123. A new field changes kSceneBytes and calls for
  // a new version.
  io.Floats(s.rotationDeg, 3);
  io.Floats(&s.zoom, 1);
  io.Ints(s.voi, 6);
  io.Floats(&s.camber, 1);
  io.Floats(s.voiShare, 6);
  io.Floats(&s.camberShare, 1);
  io.Ints(&s.way, 1);
  io.Floats(&s.levelA, 1);
  io.Floats(&s.levelB, 1);
  io.Floats(&s.levelC, 1);
  io.Ints(s.origin, 3);
  io.Floats(s.sectionOffset, 3);
  io.Flag(s.quick);
  io.Flag(s.trilinear);
  io.Flag(s.inverted);
}

// The writer's Floats and Ints take the values read-only.
struct HConstSceneWriter {
  HSceneWriter& w;
  void Floats(const float* v, int32_t n) { w.Floats(v, n); }
  void Ints(const int32_t* v, int32_t n) { w.Ints(v, n); }
  void Flag(bool on) { w.Flag(on); }
};
}  // namespace

bool HVolumeSceneModel::SaveToBuffer(std::vector<uint8_t>& out) const {
  out.assign(std::begin(kSceneMark), std::end(kSceneMark));
  HSceneWriter writer(out);
  writer.Word(kSceneVersion);
  HConstSceneWriter io{writer};
  SceneValues(io, m_scene);
  return static_cast<int32_t>(out.size()) == kSceneBytes;
}

bool HVolumeSceneModel::LoadFromBuffer(const uint8_t* buffer, int32_t size) {
  // The size is tested before the mark, so a short buffer is never read.
  if (!buffer || size != kSceneBytes || !std::equal(std::begin(kSceneMark), std::end(kSceneMark), buffer))
    return false;
  HSceneReader reader(buffer + 4);
  if (reader.Word() != kSceneVersion) return false;
  HVolumeScene s;
  SceneValues(reader, s);
  if (!reader.Ok() || s.way < HVolumeScene::kSurface || s.way > HVolumeScene::kMean) return false;
  SetScene(s);
  return true;
}
