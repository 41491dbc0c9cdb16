/*
 * Works out where the four pictures sit and which of them are shown, once for each of three
 * layouts, and puts the chosen layout's arrangement in force as a parameter value. A change of
 * either child select arrives in OnChildNotify, which moves the shown picture in all three
 * layouts, not just the one in force, so a later switch finds them up to date. Publish then takes
 * the arrangement of the layout CurrentLayout picks. The single render status hears of layout
 * changes and may set the render select in turn, which leads back into OnChildNotify.
 */
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeRenderLayouts.h"

#include "zivudid/component/imaging/cine/HReviewFileState.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"

// A hidden picture's rectangle counts too, so a new area size is a difference even where the shown
// flags agree.
bool HArrange::operator==(const HArrange& o) const {
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].shown != o.entries[i].shown || !HVolumeSameValue<HRect>::Same(entries[i].rect, o.entries[i].rect))
      return false;
  return cellWidth == o.cellWidth && cellHeight == o.cellHeight && kind == o.kind;
}

HRect GetWireCageRect() {
  const int32_t x = Layout("VOLUME_WIRE_CAGE_X"), y = Layout("VOLUME_WIRE_CAGE_Y");
  const int32_t w = Layout("VOLUME_WIRE_CAGE_WIDTH"), h = Layout("VOLUME_WIRE_CAGE_HEIGTH");
  // One size that is missing or not positive discards x and y as well, not just the size.
  if (w <= 0 || h <= 0) return HRect(1056, 539, 1270, 700);
  return HRect(x, y, x + w, y + h);
}

HRect GetVolumeSingleRect(int32_t w, int32_t h) { return HRect(0, 0, w, h); }

// The right half takes the odd pixel: a width of 801 gives 0 to 400 and 400 to 801. Any index but
// 0 means the right half.
HRect GetVolumeDualRect(int32_t index, int32_t w, int32_t h) {
  return index == 0 ? HRect(0, 0, w / 2, h) : HRect(w / 2, 0, w, h);
}

// Bit 0 of the index picks the column and bit 1 the row, so index 2 in 801 x 601 is (0, 300, 400,
// 601).
HRect GetVolumeQuadRect(int32_t index, int32_t w, int32_t h) {
  const int32_t x = (index & 1) ? w / 2 : 0, y = (index & 2) ? h / 2 : 0;
  return HRect(x, y, (index & 1) ? w : w / 2, (index & 2) ? h : h / 2);
}

HRect GetImageAreaRect() {
  const int32_t x = Layout("IMAGE_AREA_POSI_X"), y = Layout("IMAGE_AREA_POSI_Y");
  return HRect(x, y, x + Layout("IMAGE_AREA_WIDTH"), y + Layout("IMAGE_AREA_HEIGHT"));
}

// Left and top are 0 here, which lets GetHalfRect and GetQuadrantRect use right and bottom as
// width and height.
HRect GetImageAreaLocalRect() {
  const HRect area = GetImageAreaRect();
  return GetVolumeSingleRect(area.right - area.left, area.bottom - area.top);
}

HRect GetHalfRect(int32_t index) {
  const HRect area = GetImageAreaLocalRect();
  return GetVolumeDualRect(index, area.right, area.bottom);
}

HRect GetQuadrantRect(int32_t index) {
  const HRect area = GetImageAreaLocalRect();
  return GetVolumeQuadRect(index, area.right, area.bottom);
}

HVolumeRenderSingle::HVolumeRenderSingle(int32_t w, int32_t h, int32_t renderIndex) {
  // Masked the way Show masks it, so m_renderIndex names the entry really shown and MoveShown
  // later hides the right one.
  m_renderIndex = renderIndex & 3;
  for (auto& e : m_arrange.entries) e.rect = GetVolumeSingleRect(w, h);
  m_arrange.cellWidth = w;
  m_arrange.cellHeight = h;
  m_arrange.kind = 2;
  Show(m_renderIndex, true);
}

bool HVolumeRenderSingle::Select(int32_t index) { return MoveShown(m_renderIndex, index); }

HVolumeRenderDual::HVolumeRenderDual(int32_t w, int32_t h, int32_t renderIndex, int32_t sectionIndex)
    : m_sectionIndex(sectionIndex) {
  m_renderIndex = renderIndex;
  m_arrange.entries[0].rect = GetVolumeDualRect(1, w, h);
  // The three sections share the left half, so changing the section only swaps shown flags.
  for (size_t i = 1; i < 4; ++i) m_arrange.entries[i].rect = GetVolumeDualRect(0, w, h);
  m_arrange.cellWidth = w / 2;
  m_arrange.cellHeight = h;
  m_arrange.kind = 1;
  Show(0, true);
  Show(m_sectionIndex, true);
}

bool HVolumeRenderDual::Select(int32_t index) {
  if (index == 0) return MoveShown(m_renderIndex, 0);
  return MoveShown(m_sectionIndex, index);
}

HVolumeRenderQuad::HVolumeRenderQuad(int32_t w, int32_t h, int32_t renderIndex, int32_t sectionIndex)
    : m_sectionIndex(sectionIndex) {
  m_renderIndex = renderIndex;
  m_arrange.entries[0].rect = GetVolumeQuadRect(3, w, h);
  for (int32_t i = 1; i < 4; ++i) m_arrange.entries[static_cast<size_t>(i)].rect = GetVolumeQuadRect(i - 1, w, h);
  m_arrange.cellWidth = w / 2;
  m_arrange.cellHeight = h / 2;
  m_arrange.kind = 0;
  Show(m_renderIndex, true);
  if (m_sectionIndex == 0)
    for (int32_t i = 1; i < 4; ++i) Show(i, true);
}

// Sections go by groups of three. Indices 1 to 3 all give group 0, shown from the start with the
// default section index, so selecting one of them returns false and leaves the quad as it is.
bool HVolumeRenderQuad::Select(int32_t index) {
  if (index == 0) return MoveShown(m_renderIndex, 0);
  const int32_t group = (index - 1) / 3;
  if (group == m_sectionIndex) return false;
  for (int32_t i = 1; i <= 3; ++i) Show(3 * m_sectionIndex + i, false);
  for (int32_t i = 1; i <= 3; ++i) Show(3 * group + i, true);
  m_sectionIndex = group;
  return true;
}

HVolumeRenderLayoutting::HVolumeRenderLayoutting(HObject* parent, IVolumeRenderInterface& facade, int32_t w,
                                                 int32_t h)
    : HVolumeBeParameter<HArrange>(parent, -1, 0, VolumeLayoutControls::kArrangeChanged,
                                   HVolumeRenderQuad(w, h).Arrange()),
      m_facade(facade) {
  Build(w, h);
  m_layoutSelect = new HVolumeIntControlParameter(this, VolumeLayoutControls::kLayoutSelect,
                                                  VolumeLayoutControls::kLayoutSelectId);
  m_renderSelect = new HVolumeRenderSelect(this, facade);
  // The status keeps a reference to the render select, which therefore has to exist first.
  m_single = std::make_unique<HVolumeSingleRenderStatus>(*m_renderSelect);
  for (auto& layout : m_layouts) layout->Select(m_renderSelect->Value());
}

void HVolumeRenderLayoutting::Build(int32_t w, int32_t h) {
  m_layouts[0] = std::make_unique<HVolumeRenderSingle>(w, h);
  m_layouts[1] = std::make_unique<HVolumeRenderDual>(w, h);
  m_layouts[2] = std::make_unique<HVolumeRenderQuad>(w, h);
}

// A value outside 0 to 2 falls back to the quad layout. The reference holds only until the next
// Build replaces the layouts.
HVolumeRenderLayout& HVolumeRenderLayoutting::CurrentLayout() {
  const int32_t v = m_layoutSelect->Value();
  return *m_layouts[static_cast<size_t>(v >= 0 && v < 3 ? v : 2)];
}

void HVolumeRenderLayoutting::Publish() { SetValue(CurrentLayout().Arrange()); }

void HVolumeRenderLayoutting::SetAreaSize(int32_t w, int32_t h) {
  Build(w, h);
  // Fresh layouts stand at their defaults, so the render select's value is applied again before
  // publishing.
  for (auto& layout : m_layouts) layout->Select(m_renderSelect->Value());
  Publish();
}

void HVolumeRenderLayoutting::ResetSelections() {
  m_renderSelect->RestoreDefault();
  m_layoutSelect->RestoreDefault();
  for (auto& layout : m_layouts) layout->Select(m_renderSelect->Value());
  Publish();
}

void HVolumeRenderLayoutting::OnChildNotify(HChildMessage& record) {
  if (record.mailId != kVolumeParaPeers.changed && record.mailId != kVolumeParaPeers.stored) {
    HVolumeBeParameter<HArrange>::OnChildNotify(record);
    return;
  }
  record.result = NotifyParent(record.mailId, record.param, record.data);
  // Only the outermost call opens and closes the facade update. Entering single with section 2
  // chosen runs at depth 1 and sets the render select to 0; that notice runs at depth 2 without
  // publishing, and one arrangement goes out when the depth is back at 0.
  if (m_depth++ == 0) m_facade.BeginUpdate();
  if (const auto* n = reinterpret_cast<const HVolumeParaNotice*>(record.data)) {
    if (n->publishMail == VolumeLayoutControls::kRenderSelect.publishMail)
      for (auto& layout : m_layouts) layout->Select(static_cast<int32_t>(n->value));
    // Stored notices are kept from the status: a second report of layout 0 would save the picture
    // again, by then 0, and lose the one chosen before.
    if (n->publishMail == VolumeLayoutControls::kLayoutSelect.publishMail && record.mailId == kVolumeParaPeers.changed)
      m_single->OnLayoutChanged(static_cast<int32_t>(n->value));
  }
  if (--m_depth == 0) {
    Publish();
    m_facade.EndUpdate();
  }
}

// A picture still saved from an earlier activation is dropped when activating outside single, so
// it cannot come back at a later layout change.
void HVolumeSingleRenderStatus::Activate(int32_t layout) {
  if (layout != 0)
    m_saved.reset();
  else
    SaveAndSelectRender();
  m_active = true;
}

void HVolumeSingleRenderStatus::OnLayoutChanged(int32_t layout) {
  if (!m_active) return;
  if (layout != 0 && m_saved)
    RestoreSelection();
  else if (layout == 0)
    SaveAndSelectRender();
}

void HVolumeSingleRenderStatus::SaveAndSelectRender() {
  // Saved under review as well, although the picture then stays, so that leaving single has a
  // value to restore.
  m_saved = m_select.Value();
  // A file under review keeps the picture it was kept with.
  if (!GetReviewFileState().IsReviewing()) m_select.Set(0);
}

void HVolumeSingleRenderStatus::RestoreSelection() {
  if (m_saved) m_select.Set(*m_saved);
  m_saved.reset();
}
