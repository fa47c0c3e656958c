// The UI model: canvases, anchored rectangles, labels, images, buttons, sliders, scroll views, grids,
// and the input focus. The core lays them out in screen pixels, so that pointer hits and back ends agree.
//
// Layout (UiSystem::layout):
//   - Every object with a Canvas and no Canvas above it is the root of one UI tree. A screen-space
//     canvas covers the whole screen (App::input() screen size). It is scaled from its reference
//     resolution: scale = 2^lerp(log2(width / refWidth), log2(height / refHeight), matchWidthOrHeight),
//     so with the defaults (1280×720, 0.5) a 1280×720 screen has scale 1 and an 800×600 screen
//     2^((log2(0.625) + log2(0.8333)) / 2) ≈ 0.7217. A reference resolution of (0, 0) keeps scale 1.
//     Rect values (sizes, positions, font sizes) are in these canvas units.
//   - A Rect places its object inside its parent's rectangle as common engines define it: the anchors
//     mark a box in the parent (fractions 0 … 1), sizeDelta is what the rectangle adds to that box, and
//     anchoredPosition moves the pivot from the anchor point (the box at the pivot's fraction).
//     An object without a Rect takes its parent's rectangle. The object's local scale (x, y) scales it
//     and everything below it about its pivot; rotations are not applied.
//   - A GridLayout places its shown children in cells, left to right, top to bottom, from its top-left
//     corner; a ScrollView moves its content within its own rectangle and clips what is below it.
//   - Results are screen rectangles in pixels from the bottom-left corner (Rect::screenRect) and the
//     draw list. World-space canvases are laid out in their own local units (the canvas object's
//     transform places them in the world); they take no pointer hits.
//
// Draw order: screen-space canvases in ascending sortOrder, ties in creation order; within a canvas
// parent before children, children in index order, and on one object its components in order. The last
// drawn is the topmost.
//
// Pointer (frame step 5): a click is a press and release over the same button, as touch screens expect
// (a tap made between two frames counts). The pointer goes to the topmost hit target under it:
//   - a shown, enabled and interactable Button (its own rectangle, and every image or label below it);
//   - a Slider, which follows the pointer while held; a ScrollView, dragged by the pointer.
//   A drag longer than kDragThreshold pixels cancels the press of the button it started on, inside a
//   scroll view or not, so that drag gestures never click;
//   - an enabled Image with raycastTarget (the default): it blocks buttons drawn under it. Labels do not
//     block unless their raycastTarget is set. A non-interactable button lets the pointer through.
// A click made in code (Button::click) runs the bindings even on a hidden or non-interactable button.
//
// Focus (frame step 5, after the pointer; ui_focus.cpp): a UiScreen marks a panel that keyboards and
// gamepads drive. The topmost open screen is the last one drawn; the shown, enabled, interactable
// buttons and sliders on it or below it form its focus set. When a screen becomes the topmost, its
// defaultFocus (else the first control of the set in draw order) takes the focus; a screen uncovered
// again gets back the control it had. The buttons "Up", "Down", "Left" and "Right" move the focus to the
// nearest control that way (held, they repeat on unscaled time); on a focused slider along that axis
// they step its value by a tenth of its range instead. "Submit" clicks the focused button; "Cancel"
// clicks the screen's cancelButton. A button the UI acts on is taken (Input::takeButton), so game code
// reading it later in the frame does not act twice. A pointer that moves onto a control of the set
// focuses it; a click does not move the focus. Without an open screen only setFocus moves the focus,
// and "Submit" still clicks a focused, shown, interactable button. When such a click (or the back key's)
// closes the topmost screen, the screen beneath gets the focus in the same step.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/frame_system.h"
#include "platform/core/named_enum.h"

namespace sk::platform {

// Pixels from the bottom-left corner of the screen (or canvas units for world-space canvases).
struct UiRect {
  float x = 0, y = 0, w = 0, h = 0;
  bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
  Vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
  bool operator==(const UiRect&) const = default;
};

// A fraction stored within 0 … 1, from code and files alike; not-a-number becomes 0.
struct Fraction {
  float value = 0;
  static float clamp(float v) { return v > 0 ? (v < 1 ? v : 1) : 0; }  // NaN fails v > 0
};
template <>
struct Codec<Fraction> {
  static bool read(const Json& v, Fraction& out, LoadContext& ctx, std::string& err);
  static void write(Fraction f, Json& out) { Codec<float>::write(f.value, out); }
};

// Callbacks added in code: copies of a component start without them (they capture the original).
template <class F>
struct CodeHandlers {
  std::vector<F> list;
  CodeHandlers() = default;
  CodeHandlers(const CodeHandlers&) {}
  CodeHandlers& operator=(const CodeHandlers&) { return *this; }
};

enum class CanvasMode { ScreenSpace, WorldSpace };
template <>
struct EnumNames<CanvasMode> {
  static constexpr std::array<std::string_view, 2> names{"ScreenSpace", "WorldSpace"};
};

class Canvas final : public Component {
 public:
  int sortOrder = 0;
  CanvasMode renderMode = CanvasMode::ScreenSpace;
  Vec2 referenceResolution{1280, 720};
  float matchWidthOrHeight = 0.5f;  // 0 follows the width, 1 the height

  // Canvas units to pixels, as of the last layout.
  float scaleFactor() const { return scaleFactor_; }
  static void reflect(Reflect<Canvas>& r);

 private:
  friend class UiSystem;
  float scaleFactor_ = 1;
};

class Rect final : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0, 0};
  Vec2 sizeDelta{100, 100};

  // Screen pixels from the bottom-left, as of the last layout (hidden objects are laid out too).
  const UiRect& screenRect() const { return screenRect_; }
  static void reflect(Reflect<Rect>& r);

 private:
  friend class UiSystem;
  UiRect screenRect_;
};

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};
template <>
struct EnumNames<TextAnchor> {
  static constexpr std::array<std::string_view, 9> names{"UpperLeft",  "UpperCenter",  "UpperRight",
                                                         "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                         "LowerLeft",  "LowerCenter",  "LowerRight"};
};

class Text final : public Component {
 public:
  std::string text;
  float fontSize = 14;  // canvas units
  Colour colour{0.196f, 0.196f, 0.196f, 1};
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool bold = false;
  bool wrap = true;  // break lines at the rectangle's width
  bool raycastTarget = false;
  static void reflect(Reflect<Text>& r);
};

enum class FillMethod { None, Horizontal, Vertical, Radial360 };
template <>
struct EnumNames<FillMethod> {
  static constexpr std::array<std::string_view, 4> names{"None", "Horizontal", "Vertical", "Radial360"};
};

class Image final : public Component {
 public:
  std::string sprite;  // empty: a plain colour
  Colour colour{1, 1, 1, 1};
  FillMethod fillMethod = FillMethod::None;
  // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial360: 0 bottom, 1 right, 2 top, 3 left.
  int fillOrigin = 0;
  bool fillClockwise = true;
  bool raycastTarget = true;

  float fillAmount() const { return fillAmount_.value; }
  void setFillAmount(float v) { fillAmount_.value = Fraction::clamp(v); }
  static void reflect(Reflect<Image>& r);

 private:
  Fraction fillAmount_{1};
};

class Button final : public Component {
 public:
  bool interactable = true;
  std::vector<Binding> onClick;  // from scene files

  // Runs the bindings, then the handlers added in code, in the order added, whatever the button's state.
  // A binding whose target is gone or whose action its class lacks logs one line and is skipped.
  void click();
  void addHandler(std::function<void()> handler) { handlers_.list.push_back(std::move(handler)); }
  void removeHandlers() { handlers_.list.clear(); }
  std::size_t handlerCount() const { return handlers_.list.size(); }
  // Pressed by the pointer and not yet released (back ends may tint it).
  bool pressed() const { return pressed_; }
  static void reflect(Reflect<Button>& r);

 private:
  friend class UiSystem;
  void runBinding(const Binding& b);
  CodeHandlers<std::function<void()>> handlers_;
  bool pressed_ = false;
};

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
template <>
struct EnumNames<SliderDirection> {
  static constexpr std::array<std::string_view, 4> names{"LeftToRight", "RightToLeft", "BottomToTop",
                                                         "TopToBottom"};
};

class Slider final : public Component {
 public:
  float minValue = 0;
  float maxValue = 1;
  bool interactable = true;
  SliderDirection direction = SliderDirection::LeftToRight;
  // Optional parts that layout moves: the fill's far anchor and the handle's anchors follow the value.
  ObjectRef fillRect;
  ObjectRef handleRect;

  // Always within the range, even after the range changed; not-a-number reads as minValue.
  float value() const { return clampToRange(value_); }
  // Handlers added in code run when a set changes the value.
  void setValue(float v);
  float normalizedValue() const;
  void setNormalizedValue(float t);
  void addHandler(std::function<void(float)> handler) { handlers_.list.push_back(std::move(handler)); }
  static void reflect(Reflect<Slider>& r);

 private:
  float clampToRange(float v) const;
  float value_ = 0;
  CodeHandlers<std::function<void(float)>> handlers_;
};

class ScrollView final : public Component {
 public:
  ObjectRef content;  // a descendant moved by the position
  bool horizontal = true;
  bool vertical = true;

  // 0 shows the content's left (bottom) end, 1 its right (top) end; stored within 0 … 1.
  float horizontalNormalizedPosition() const { return horizontal_.value; }
  float verticalNormalizedPosition() const { return vertical_.value; }
  void setHorizontalNormalizedPosition(float v) { horizontal_.value = Fraction::clamp(v); }
  void setVerticalNormalizedPosition(float v) { vertical_.value = Fraction::clamp(v); }
  static void reflect(Reflect<ScrollView>& r);

 private:
  Fraction horizontal_{0};
  Fraction vertical_{1};
};

// A panel that keyboards and gamepads drive while it is the topmost open one (see Focus above).
class UiScreen final : public Component {
 public:
  ObjectRef defaultFocus;  // focused when the screen opens; empty: its first control in draw order
  ObjectRef cancelButton;  // clicked by the back key; empty: the back key passes on to the game
  void onEnable() override;
  void onDisable() override;
  static void reflect(Reflect<UiScreen>& r);

 private:
  friend class UiSystem;
  ObjectRef lastFocus_;  // what it had when another screen covered it
};

class GridLayout final : public Component {
 public:
  Vec2 cellSize{100, 100};
  Vec2 spacing{0, 0};
  int columns = 0;         // 0 or less: as many as fit the width (at least one)
  bool fitHeight = false;  // the grid's own height grows or shrinks to its rows, its top edge kept
  static void reflect(Reflect<GridLayout>& r);
};

// One thing to draw, in draw order. The pointers are valid until objects change (the next frame).
struct UiDrawItem {
  Object* object = nullptr;
  const Canvas* canvas = nullptr;
  const Image* image = nullptr;  // exactly one of image and text is set
  const Text* text = nullptr;
  UiRect rect;
  bool clipped = false;  // drawn only inside `clip` (scroll views)
  UiRect clip;
  float scale = 1;          // canvas units to pixels: multiply font sizes by it
  bool worldSpace = false;  // rect in the canvas object's local units
};

class UiSystem final : public FrameSystem {
 public:
  static constexpr float kDragThreshold = 10;  // pixels

  explicit UiSystem(App& app);

  // Lays out every canvas for the current screen size and rebuilds the draw list.
  void layout();
  // The last layout's draw list. The focus step lays out screen-space canvases only (the many
  // world-space ones over vehicles can take no focus); those it left out are laid out here, when the
  // list is first read, so that it is always complete.
  const std::vector<UiDrawItem>& drawList();
  // The button a press at this point would click (after a fresh layout); nullptr if none or blocked.
  Button* buttonAt(Vec2 screen);

  Object* focus() const { return focus_.get(); }
  void setFocus(Object* control) { focus_ = ObjectRef(control); }
  // The topmost open screen as of the last frame's UI step (nullptr when none).
  UiScreen* topScreen() const { return top_.get(); }
  // Whether any screen is open now (an enabled UiScreen on a shown object), without a layout.
  bool anyScreenOpen() const;
  // Whether the focus ring should be drawn: a screen is open and the focus is one of its controls.
  bool focusVisible() const;
  // Buttons the UI clicked for the pointer, Submit or Cancel since the app started (not clicks in
  // code), so that a click sound can follow them.
  std::uint64_t clicks() const { return clicks_; }
  // A player's larger text: back ends multiply every UI font size by it (1 normally).
  float textScale() const { return textScale_; }
  void setTextScale(float scale) { textScale_ = scale > 0 && scale < 4 ? scale : 1; }

  void afterStarts() override;
  void objectsRemoved(const std::vector<Object*>& batch) override;

 private:
  struct Hit {
    Object* object = nullptr;
    UiRect rect;
    bool clipped = false;
    UiRect clip;
    Button* button = nullptr;  // the nearest enabled button on it or above it
    Slider* slider = nullptr;
    ScrollView* scroll = nullptr;
    bool blocks = false;
  };
  struct Target {
    Button* button = nullptr;
    Slider* slider = nullptr;
    ScrollView* scroll = nullptr;
  };
  struct Affine {
    float sx = 1, sy = 1, tx = 0, ty = 0;
    UiRect apply(const UiRect& r) const { return {r.x * sx + tx, r.y * sy + ty, r.w * sx, r.h * sy}; }
  };
  struct Node;
  struct ScrollFrame {
    ScrollView* view;
    Object* content;
    UiRect viewRect;
  };

  struct Focusable {
    Object* object = nullptr;
    Button* button = nullptr;  // exactly one of button and slider is set
    Slider* slider = nullptr;
    UiRect rect;
  };
  friend class UiScreen;
  void pointerStep();
  void focusStep();
  // Lays out, makes the topmost open screen the current one and gives the focus a control of it.
  UiScreen* settleTop();
  std::vector<const Focusable*> focusSet(const UiScreen& screen) const;
  void navigate(Vec2 dir, const std::vector<const Focusable*>& set);
  void collectCanvases();
  // layout(), or without the world-space canvases, which are then left to drawList().
  void layoutCanvases(bool worldSpace);
  void layoutCanvas(Object& root, Canvas& canvas);
  void visit(Object& o, const Node& parent, const UiRect* cell, bool root);
  // The steps of one visit, in the order they run.
  struct Parts;
  Parts partsOf(const Object& o) const;
  std::vector<UiRect> gridCells(const Object& o, const GridLayout& grid, UiRect& local) const;
  void scrollContent(const Object& o, Node& n) const;
  void recordDrawn(Object& o, const Node& n, const Parts& parts, const UiRect& pixels);
  void placeSliderParts(const Slider& s) const;
  Target targetAt(Vec2 p) const;
  void dragScroll(ScrollView& s, Vec2 delta);
  void sliderFollow(Slider& s, Vec2 p);
  const UiRect* rectOf(Object& o) const;

  App& app_;
  const ClassInfo* canvasCls_;
  const ClassInfo* rectCls_;
  const ClassInfo* textCls_;
  const ClassInfo* imageCls_;
  const ClassInfo* buttonCls_;
  const ClassInfo* sliderCls_;
  const ClassInfo* scrollCls_;
  const ClassInfo* gridCls_;
  const ClassInfo* screenCls_;

  std::vector<std::pair<Object*, Canvas*>> canvases_;  // roots in draw order
  // The canvas roots in creation order, as of the app's structure version, and the sort orders
  // `canvases_` was sorted by.
  std::vector<std::pair<Object*, Canvas*>> roots_;
  std::uint64_t foundVersion_ = 0;
  bool found_ = false;
  std::vector<int> sortedBy_;
  std::vector<UiDrawItem> draw_;
  // World-space canvases the last layout left out, with the draw list's length when they came up.
  struct Deferred {
    Object* root;
    Canvas* canvas;
    std::size_t drawAt;
  };
  std::vector<Deferred> deferred_;
  std::vector<Hit> hits_;
  std::vector<ScrollFrame> scrolls_;

  struct Press {
    Ref<Button> button;
    Ref<Slider> slider;
    Ref<ScrollView> scroll;
    Vec2 start{0, 0}, last{0, 0};
    bool dragging = false;
    bool active = false;
  } press_;
  ObjectRef focus_;

  std::vector<Focusable> focusables_;      // drawn controls, in draw order (rebuilt by layout)
  std::vector<UiScreen*> drawnScreens_;    // in draw order (rebuilt by layout)
  std::vector<Ref<UiScreen>> openScreens_;  // enabled on a shown object, in no order
  Ref<UiScreen> top_;
  Vec2 lastPointer_{0, 0};
  bool pointerSeen_ = false;
  std::uint64_t clicks_ = 0;
  float textScale_ = 1;
  int repeatDir_ = -1;  // the direction button held for repetition, −1 none
  double nextRepeat_ = 0;
};

// The app's UI system, made and added to the frame on first use (every App makes it at start).
UiSystem& ui(App& app);
// Clicks the button on the object at this scene path as code does; false when there is none.
bool clickButton(App& app, const std::string& path);

}  // namespace sk::platform
