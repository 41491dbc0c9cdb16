#pragma once
// Drawing a user's body mark: a 56 x 70 pictogram drawn cell by cell with a
// pen and an eraser on an enlarged canvas, shifted, mirrored, turned and
// zoomed, with a preview at real size and an optional probe marker that the
// trackball places and the knob turns. OK makes a new mark of the custom
// library (add mode) or gives the edited mark its new picture and marker.
#include <cstdint>
#include <vector>

#include "zivudid/component/patient/annotation/HPointListPicture.h"
#include "zivudid/framework/simulator/HBitPattern.h"
#include "zivudid/framework/widgets/HBaseDialog.h"

class HBodyMarkDef;
class HButton;
class HCheckBox;
class HLabel;

// Child mails of the canvas to its dialog: the picture changed (refresh the
// preview); the pointer's cell (parameter x, data y, both from 1).
constexpr int32_t BODYMARK_DRAW_MAIL_CHANGED = 3776;
constexpr int32_t BODYMARK_DRAW_MAIL_CELL = 3775;

class HBodyMarkDrawingCtrl : public HWidget {
 public:
  static constexpr int32_t kGridWidth = 56, kGridHeight = 70;
  static constexpr int32_t kMaxLayers = 10;
  static constexpr int32_t kMaxPoints = kGridWidth * kGridHeight;
  static constexpr uint32_t kGridColour = 0x4C4C4C, kPointColour = 0xC8C8C8;
  enum Tool : int32_t { kNoTool = 0, kPen = 1, kEraser = 2, kMove = 3 };
  struct Point {
    int16_t x, y;
    friend bool operator==(const Point&, const Point&) = default;
  };
  struct Layer {
    bool active = true;
    int16_t offsetX = 0, offsetY = 0;
    int16_t rotation = 0;
    float scale = 1.0f;
    std::vector<Point> points;
  };

  // Its parent (the dialog) gets the canvas's child mails.
  HBodyMarkDrawingCtrl(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  const char* GetClassName() const override { return "HBodyMarkDrawingCtrl"; }

  // A layer holding the picture's points (none: blank); false beyond the
  // tenth.
  bool AddLayer(const HPointList* picture);
  int32_t LayerCount() const { return static_cast<int32_t>(m_layers.size()); }
  const Layer& GetLayer(int32_t i) const { return m_layers[static_cast<size_t>(i)]; }
  void SetTool(Tool tool);
  Tool GetTool() const { return m_tool; }
  // On every active layer, about the picture's middle.
  void MirrorLeftRight();
  void MirrorUpDown();
  void RotateQuarter();
  void SetZoom(int32_t zoom);
  int32_t GetZoom() const { return m_zoom; }
  int32_t CellSize() const { return m_cell; }
  int32_t ViewX() const { return m_viewX; }
  int32_t ViewY() const { return m_viewY; }
  // The grid cell under a screen point; false off the canvas.
  bool CellAt(int32_t screenX, int32_t screenY, int32_t& gx, int32_t& gy) const;
  // The active layers merged, each shifted by its offset: a 56 x 70
  // pictogram of the points inside it.
  const HPointList& Result();

  void Paint(HPainter& painter) override;
  void OnLButtonDown(HMessage& mail) override;
  void OnLButtonUp(HMessage& mail) override;
  void OnMouseMove(HMessage& mail) override;

 private:
  // A pen or eraser stroke, or a drag, reaches the cell.
  void Visit(int32_t gx, int32_t gy);
  void Changed();
  std::vector<Layer> m_layers;
  HPointList m_result;
  bool m_dirty = true;
  int32_t m_baseCell;
  int32_t m_cell;
  int32_t m_zoom = 1;
  int32_t m_viewX = 0, m_viewY = 0;
  Tool m_tool = kPen;
  bool m_held = false;
  bool m_dragging = false;
  int32_t m_lastX = -1, m_lastY = -1;
};

class HBodyMarkDrawingDlg : public HBaseDialog {
 public:
  enum : int32_t {
    kPenButton = 17165,
    kEraserButton = 17173,
    kMirrorLeftRight = 17167,
    kMirrorUpDown = 17162,
    kZoomIn = 17202,
    kZoomOut = 17234,
    kRotate = 17170,
    kMoveButton = 17166,
    kProbeBox = 17190,
    kProbeMarker = 16399,
  };
  static constexpr uint32_t kIdleIcon = 0xC8C8C8, kCurrentIcon = 0x00FF00, kDisabledIcon = 0x4C4C4C;
  static constexpr uint32_t kMarkerColour = 0xFFFF00, kMarkerMovingColour = 0x00FF00;

  // The probe marker of the preview: a click makes it follow the trackball
  // inside the preview picture, the next click puts it down. Given a mail,
  // it tells the parent of both (parameter 1 picked up, 0 put down). A turn
  // leaves it in `turnedColour`.
  class HProbeCtrl : public HSinglePtn {
   public:
    HProbeCtrl(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t direction, const HRect& limit,
               uint32_t turnedColour = kMarkerColour, int32_t placedMail = 0);
    const char* GetClassName() const override { return "HBodyMarkDrawingProbe"; }
    int32_t GetDirection() const { return m_direction; }
    bool IsIdle() const { return m_idle; }
    // Turns by the knob's steps while following the trackball; false when
    // nothing changed.
    bool Turn(int32_t code, int32_t steps);
    void OnLButtonDown(HMessage& mail) override;

   private:
    void Build();
    int32_t m_direction;
    bool m_idle = true;
    HRect m_limit;
    uint32_t m_turnedColour;
    int32_t m_placedMail;
  };

  // add: a new mark from the template (none: blank); else `def` is edited.
  HBodyMarkDrawingDlg(int32_t customLibrary, HBodyMarkDef* def, bool add);
  ~HBodyMarkDrawingDlg() override;
  const char* GetClassName() const override { return "HBodyMarkDrawingDlg"; }
  // Runs the dialog; answers 16385 when a mark was made or changed.
  static intptr_t Run(int32_t customLibrary, HBodyMarkDef* def, bool add);
  // The dialog while it runs, else null.
  static HBodyMarkDrawingDlg* Open();

  HBodyMarkDrawingCtrl* Canvas() const { return m_canvas; }
  HButton* Button(int32_t id) const;
  HCheckBox* ProbeBox() const { return m_probeBox; }
  HProbeCtrl* Marker() const { return m_marker; }
  HSinglePtn* Preview() const { return m_preview; }
  const char* CellText() const;
  // The pictogram's screen corner in the preview.
  void PreviewCorner(int32_t& x, int32_t& y) const;
  uint32_t IconColour(int32_t button) const;
  // The mark OK made or changed last (none before).
  HBodyMarkDef* Result() const { return m_made; }

  void OnChildMail(HChildMessage& record) override;
  void OnBroadcast(HMessage& record) override;
  void OnOK() override;

 private:
  void SelectTool(HBodyMarkDrawingCtrl::Tool tool);
  void RefreshPreview();
  void ShowMarker(bool on);
  void UpdateIcons();
  int32_t m_customLibrary;
  HBodyMarkDef* m_def;  // not owned; the template or the edited mark
  bool m_add;
  HBodyMarkDrawingCtrl* m_canvas = nullptr;
  HLabel* m_cellLabel = nullptr;
  HCheckBox* m_probeBox = nullptr;
  HSinglePtn* m_preview = nullptr;
  HProbeCtrl* m_marker = nullptr;
  std::vector<std::pair<int32_t, HButton*>> m_buttons;
  HBodyMarkDef* m_made = nullptr;
};
