// UI layout, the draw list and the pointer. The rules are written down in ui.h.
#include <algorithm>
#include <cassert>
#include <cmath>
#include "platform/core/app.h"
#include "platform/ui/ui.h"

namespace sk::platform {

// What a node hands to its children.
struct UiSystem::Node {
  // Kept before `m` is applied, so a child's anchors work in unscaled units and `m.apply(local)`
  // gives its pixels.
  UiRect local;  // the rectangle children are placed in, in layout units
  Affine m;      // layout units to pixels
  bool clipped = false;
  UiRect clip;
  // At most one of `button` and `slider` is set: visit() clears the other when it meets a new
  // enabled control.
  Button* button = nullptr;  // nearest enabled control on it or above it
  Slider* slider = nullptr;
  ScrollView* scroll = nullptr;
  bool drawn = false;  // shown, in an enabled canvas
  const Canvas* canvas = nullptr;
  bool world = false;
};

namespace {
UiRect intersect(const UiRect& a, const UiRect& b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// The anchors mark a span of the parent, sizeDelta is added to that span, and the pivot is the
// point that anchoredPosition moves. With a parent 200 wide at 0, anchors 0.25 and 0.75, sizeDelta
// 20, pivot 0.5 and position 10: the span is 50..150, the width 120, the pivot lands at 110 and
// the left edge at 50.
UiRect place(const Rect& r, const UiRect& parent) {
  const float minX = parent.x + r.anchorMin.x * parent.w, maxX = parent.x + r.anchorMax.x * parent.w;
  const float minY = parent.y + r.anchorMin.y * parent.h, maxY = parent.y + r.anchorMax.y * parent.h;
  const float w = maxX - minX + r.sizeDelta.x, h = maxY - minY + r.sizeDelta.y;
  const float px = minX + (maxX - minX) * r.pivot.x + r.anchoredPosition.x;
  const float py = minY + (maxY - minY) * r.pivot.y + r.anchoredPosition.y;
  return {px - r.pivot.x * w, py - r.pivot.y * h, w, h};
}

// Blending the logarithms makes opposite ratios cancel: twice the reference width and half its
// height give a scale of 1 at a match of 0.5, where a plain average would give 1.25. A match of 0
// follows the width, 1 the height.
float canvasScale(const Canvas& c, int width, int height) {
  const Vec2 ref = c.referenceResolution;
  if (!(ref.x > 0 && ref.y > 0)) return 1;
  const float logW = std::log2(static_cast<float>(width) / ref.x);
  const float logH = std::log2(static_cast<float>(height) / ref.y);
  const float t = Fraction::clamp(c.matchWidthOrHeight);
  return std::exp2(logW + (logH - logW) * t);
}

template <class T>
T* componentOf(const Object& o, const ClassInfo* cls) {
  // Classes are compared by exact pointer, so a component of a derived class is not found. `cls`
  // has to be the class of T, since the cast relies on it.
  for (auto& c : o.components())
    if (c->classOrNull() == cls) return static_cast<T*>(c.get());
  return nullptr;
}
}  // namespace

// The class pointers are looked up once here so that layout can identify components by comparing
// pointers. The UI classes must therefore be registered before this object is built.
UiSystem::UiSystem(App& app)
    : app_(app),
      canvasCls_(app.classes().find(typeid(Canvas))),
      rectCls_(app.classes().find(typeid(Rect))),
      textCls_(app.classes().find(typeid(Text))),
      imageCls_(app.classes().find(typeid(Image))),
      buttonCls_(app.classes().find(typeid(Button))),
      sliderCls_(app.classes().find(typeid(Slider))),
      scrollCls_(app.classes().find(typeid(ScrollView))),
      gridCls_(app.classes().find(typeid(GridLayout))),
      screenCls_(app.classes().find(typeid(UiScreen))) {
  assert(canvasCls_ && rectCls_ && textCls_ && imageCls_ && buttonCls_ && sliderCls_ && scrollCls_ &&
         gridCls_ && screenCls_ && "UI classes are registered with the built-in classes");
}

// --- layout ---

void UiSystem::collectCanvases() {
  // The walk over every object is redone only when objects, components or parents changed; the
  // sort orders are fields anyone may set, so the order is checked every time.
  if (!found_ || foundVersion_ != app_.structureVersion()) {
    // Only topmost canvases become roots. One below another canvas is reached by visit() as an
    // ordinary child, so listing it too would lay it out twice.
    roots_.clear();
    for (auto& o : app_.objects()) {
      Canvas* c = componentOf<Canvas>(*o, canvasCls_);
      if (!c) continue;
      bool nested = false;
      for (Object* p = o->parent(); p && !nested; p = p->parent()) nested = componentOf<Canvas>(*p, canvasCls_);
      if (!nested) roots_.emplace_back(o.get(), c);
    }
    found_ = true;
    foundVersion_ = app_.structureVersion();
    // Emptied so that the size check below fails whenever there are roots. Otherwise a new set
    // with the same count and sort orders would pass as unchanged and leave old pointers in use.
    canvases_.clear();
  }
  bool same = canvases_.size() == roots_.size();
  for (std::size_t i = 0; same && i < canvases_.size(); ++i) same = canvases_[i].second->sortOrder == sortedBy_[i];
  if (same) return;
  // Sorting starts again from `roots_`, so canvases with equal sort orders stay in object order
  // whatever the previous sort was.
  canvases_ = roots_;
  std::stable_sort(canvases_.begin(), canvases_.end(),
                   [](const auto& a, const auto& b) { return a.second->sortOrder < b.second->sortOrder; });
  sortedBy_.clear();
  for (const auto& [root, canvas] : canvases_) sortedBy_.push_back(canvas->sortOrder);
}

void UiSystem::layout() { layoutCanvases(true); }

// With `worldSpace` false, world-space canvases are only noted, along with the length the draw
// list had when their turn came. drawList() lays them out later. The hit, focus and screen lists
// are complete either way, because recordDrawn() adds nothing to them for world-space canvases.
void UiSystem::layoutCanvases(bool worldSpace) {
  draw_.clear();
  hits_.clear();
  scrolls_.clear();
  focusables_.clear();
  drawnScreens_.clear();
  // Entries left from an earlier pass would make drawList() insert their canvases at positions
  // that belong to the old list.
  deferred_.clear();
  collectCanvases();
  for (auto& [root, canvas] : canvases_) {
    if (!worldSpace && canvas->renderMode == CanvasMode::WorldSpace)
      deferred_.push_back({root, canvas, draw_.size()});
    else
      layoutCanvas(*root, *canvas);
  }
}

// Finishes a layout that put world-space canvases off. With five screen items and one canvas noted
// at 3, the result is items 0 to 2, that canvas's items, then items 3 and 4.
const std::vector<UiDrawItem>& UiSystem::drawList() {
  if (deferred_.empty()) return draw_;
  // Each one's items go where its canvas stands in the draw order.
  const std::vector<UiDrawItem> screen = std::move(draw_);
  // A moved-from vector has no guaranteed content, so it is emptied before layoutCanvas() appends
  // to it.
  draw_.clear();
  std::size_t from = 0;
  for (const Deferred& d : deferred_) {
    draw_.insert(draw_.end(), screen.begin() + static_cast<std::ptrdiff_t>(from),
                 screen.begin() + static_cast<std::ptrdiff_t>(d.drawAt));
    // Two canvases noted at the same position copy an empty slice between them and so keep their
    // sort order.
    from = d.drawAt;
    layoutCanvas(*d.root, *d.canvas);
  }
  draw_.insert(draw_.end(), screen.begin() + static_cast<std::ptrdiff_t>(from), screen.end());
  // Marks the list as finished, so a second read before the next layout returns it as it is.
  deferred_.clear();
  return draw_;
}

void UiSystem::layoutCanvas(Object& root, Canvas& canvas) {
  Node n;
  n.canvas = &canvas;
  n.drawn = root.shown() && canvas.enabled();
  if (canvas.renderMode == CanvasMode::WorldSpace) {
    n.world = true;
    canvas.scaleFactor_ = 1;
    const Rect* r = componentOf<Rect>(root, rectCls_);
    const Vec2 size = r ? r->sizeDelta : Vec2(100, 100), pivot = r ? r->pivot : Vec2(0.5f);
    // The pivot sits at the origin: without a Rect the canvas covers -50..50 on both axes.
    n.local = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
  } else {
    const int w = app_.input().screenWidth(), h = app_.input().screenHeight();
    const float s = canvasScale(canvas, w, h);
    canvas.scaleFactor_ = s;
    // Dividing by the scale gives the screen's size in layout units, which `n.m` multiplies back:
    // 1920 pixels at scale 2 are 960 units.
    n.local = {0, 0, static_cast<float>(w) / s, static_cast<float>(h) / s};
    n.m = {s, s, 0, 0};
  }
  // Being the root, the object keeps the rectangle set here; visit() ignores its anchors and local
  // scale.
  visit(root, n, &n.local, true);
}

// The components of one object that the layout looks at.
struct UiSystem::Parts {
  Rect* rect = nullptr;
  Button* button = nullptr;
  Slider* slider = nullptr;
  ScrollView* scroll = nullptr;
  GridLayout* grid = nullptr;
  UiScreen* screen = nullptr;
  bool blocks = false;    // an enabled image or label with raycastTarget
  bool graphics = false;  // any image or label
};

// Gathers everything in one pass over the components. Disabled controls are included, so callers
// check enabled() before using them as controls.
UiSystem::Parts UiSystem::partsOf(const Object& o) const {
  Parts p;
  for (auto& c : o.components()) {
    const ClassInfo* k = c->classOrNull();
    if (k == rectCls_)
      p.rect = static_cast<Rect*>(c.get());
    else if (k == buttonCls_)
      p.button = static_cast<Button*>(c.get());
    else if (k == sliderCls_)
      p.slider = static_cast<Slider*>(c.get());
    else if (k == scrollCls_)
      p.scroll = static_cast<ScrollView*>(c.get());
    else if (k == gridCls_)
      p.grid = static_cast<GridLayout*>(c.get());
    else if (k == screenCls_)
      p.screen = static_cast<UiScreen*>(c.get());
    else if (k == imageCls_) {
      p.graphics = true;
      p.blocks |= c->enabled() && static_cast<Image*>(c.get())->raycastTarget;
    } else if (k == textCls_) {
      p.graphics = true;
      p.blocks |= c->enabled() && static_cast<Text*>(c.get())->raycastTarget;
    }
  }
  return p;
}

// Grid cells, in the grid's own rectangle (which may first fit its rows: `local` changes then).
std::vector<UiRect> UiSystem::gridCells(const Object& o, const GridLayout& grid, UiRect& local) const {
  // Counts active children only. visit() hands out cells by the same test, and the two must agree
  // or it would index past the end.
  std::size_t count = 0;
  for (std::size_t i = 0; i < o.childCount(); ++i) count += o.child(i)->activeSelf();
  const Vec2 step = grid.cellSize + grid.spacing;
  int cols = grid.columns;
  // n columns need n cells but only n - 1 gaps, hence the extra spacing: a width of 320 with cells
  // of 100 and gaps of 10 gives 330 / 110 = 3 columns.
  if (cols <= 0) cols = step.x > 0 ? static_cast<int>(std::floor((local.w + grid.spacing.x) / step.x)) : 1;
  cols = std::max(cols, 1);
  // Rounds up, so seven children in three columns take three rows.
  const std::size_t rows = (count + static_cast<std::size_t>(cols) - 1) / static_cast<std::size_t>(cols);
  // Taken before the height changes, so a fitted grid keeps its top edge and grows downwards.
  const float top = local.y + local.h;
  if (grid.fitHeight) {
    // The last row has no gap after it: three rows of 50 with gaps of 10 need 3 * 60 - 10 = 170.
    local.h = rows ? static_cast<float>(rows) * step.y - grid.spacing.y : 0;
    local.y = top - local.h;
  }
  std::vector<UiRect> cells;
  cells.reserve(count);
  for (std::size_t k = 0; k < count; ++k) {
    const float cx = local.x + static_cast<float>(k % static_cast<std::size_t>(cols)) * step.x;
    // y grows upwards, so the first row hangs from the top and the cell height is subtracted to
    // reach its lower edge. With top 200, cells of 50 and gaps of 10, the second row starts at 90.
    const float cy = top - static_cast<float>(k / static_cast<std::size_t>(cols)) * step.y - grid.cellSize.y;
    cells.push_back({cx, cy, grid.cellSize.x, grid.cellSize.y});
  }
  return cells;
}

// A scroll view's content: its position along a scrollable axis is the scroll view's.
void UiSystem::scrollContent(const Object& o, Node& n) const {
  // `scrolls_` holds the scroll views above this object, innermost last, so the search runs
  // backwards.
  for (auto it = scrolls_.rbegin(); it != scrolls_.rend(); ++it) {
    if (it->content != &o) continue;
    // Both rectangles are in pixels, so the shift goes straight into the translation.
    const UiRect c = n.m.apply(n.local), v = it->viewRect;
    // Position 0 lines up the left edges and 1 the right ones. Content 300 wide in a view of 100
    // at 0.5 starts 100 pixels left of the view. Content that fits keeps its ordinary placement.
    if (it->view->horizontal && c.w > v.w)
      n.m.tx += v.x - (c.w - v.w) * it->view->horizontalNormalizedPosition() - c.x;
    if (it->view->vertical && c.h > v.h)
      n.m.ty += v.y - (c.h - v.h) * it->view->verticalNormalizedPosition() - c.y;
    return;
  }
}

// A drawn object's images and labels go on the draw list; its controls and blockers on the hit
// list; its screen and focusable controls on their lists.
void UiSystem::recordDrawn(Object& o, const Node& n, const Parts& parts, const UiRect& pixels) {
  if (parts.graphics)
    for (auto& c : o.components()) {
      const ClassInfo* k = c->classOrNull();
      if ((k != imageCls_ && k != textCls_) || !c->enabled()) continue;
      UiDrawItem d;
      d.object = &o;
      d.canvas = n.canvas;
      if (k == imageCls_)
        d.image = static_cast<const Image*>(c.get());
      else
        d.text = static_cast<const Text*>(c.get());
      d.rect = pixels;
      d.clipped = n.clipped;
      d.clip = n.clip;
      d.scale = n.m.sy;
      d.worldSpace = n.world;
      draw_.push_back(d);
    }
  // World-space items are drawn but never receive the pointer, the focus or a place among the
  // drawn screens.
  if (n.world) return;
  const bool button = parts.button && parts.button->enabled();
  const bool slider = parts.slider && parts.slider->enabled();
  const bool control = button || slider || (parts.scroll && parts.scroll->enabled());
  // The entry carries the nearest control at or above the object, so a raycast label inside a
  // button leads the pointer to that button.
  if (parts.blocks || control)
    hits_.push_back({&o, pixels, n.clipped, n.clip, n.button, n.slider, n.scroll, parts.blocks});
  // Screens are added in draw order; settleTop() takes the last one as the topmost.
  if (parts.screen && parts.screen->enabled()) drawnScreens_.push_back(parts.screen);
  if (button) focusables_.push_back({&o, parts.button, nullptr, pixels});
  else if (slider) focusables_.push_back({&o, nullptr, parts.slider, pixels});
}

// The fill's far edge and the handle sit at the value, along the slider's axis.
void UiSystem::placeSliderParts(const Slider& slider) const {
  // Writes the anchors of the fill and handle, leaving the other axis alone. At 0.3 a reversed
  // slider fills 0.7..1 and puts its handle at 0.7.
  const float t = slider.normalizedValue();
  const bool vertical =
      slider.direction == SliderDirection::BottomToTop || slider.direction == SliderDirection::TopToBottom;
  const bool reversed =
      slider.direction == SliderDirection::RightToLeft || slider.direction == SliderDirection::TopToBottom;
  const int axis = vertical ? 1 : 0;
  if (Object* f = slider.fillRect.get())
    if (Rect* fr = componentOf<Rect>(*f, rectCls_)) {
      fr->anchorMin[axis] = reversed ? 1 - t : 0;
      fr->anchorMax[axis] = reversed ? 1 : t;
    }
  if (Object* hdl = slider.handleRect.get())
    if (Rect* hr = componentOf<Rect>(*hdl, rectCls_)) hr->anchorMin[axis] = hr->anchorMax[axis] = reversed ? 1 - t : t;
}

// Lays out one object and then its children, parents first. Inactive objects are walked as well,
// so their rectangles stay current, but they and everything below them are not recorded as drawn.
void UiSystem::visit(Object& o, const Node& parent, const UiRect* cell, bool root) {
  const Parts parts = partsOf(o);
  Node n = parent;
  n.drawn = parent.drawn && o.activeSelf();
  if (!root) n.local = cell ? *cell : (parts.rect ? place(*parts.rect, parent.local) : parent.local);
  // Must come before the pivot is worked out, because a grid that fits its rows changes `n.local`.
  const std::vector<UiRect> cells = parts.grid ? gridCells(o, *parts.grid, n.local) : std::vector<UiRect>{};

  // Scale about the pivot, composed onto the parent's mapping.
  if (!root) {
    const Vec2 pivot = parts.rect ? parts.rect->pivot : Vec2(0.5f);
    const Vec3 s = o.localScale();
    const float px = n.local.x + pivot.x * n.local.w, py = n.local.y + pivot.y * n.local.h;
    n.m.sx = parent.m.sx * s.x;
    n.m.sy = parent.m.sy * s.y;
    // Keeps the pivot where the parent's mapping puts it. With a parent scale of 2, pivot at 10
    // and local scale 0.5, the new scale is 1 and the shift 2 * 10 * 0.5 = 10, so the pivot still
    // lands on pixel 20.
    n.m.tx = parent.m.sx * px * (1 - s.x) + parent.m.tx;
    n.m.ty = parent.m.sy * py * (1 - s.y) + parent.m.ty;
  }
  scrollContent(o, n);
  const UiRect pixels = n.m.apply(n.local);
  if (parts.rect) parts.rect->screenRect_ = pixels;

  if (parts.button && parts.button->enabled()) n.button = parts.button, n.slider = nullptr;
  if (parts.slider && parts.slider->enabled()) n.slider = parts.slider, n.button = nullptr;
  if (parts.scroll && parts.scroll->enabled()) n.scroll = parts.scroll;
  if (n.drawn) recordDrawn(o, n, parts, pixels);
  // Runs before the children are visited, so a fill or handle below the slider is placed by its
  // new anchors in this same pass.
  if (parts.slider) placeSliderParts(*parts.slider);

  ScrollView* scroll = parts.scroll;
  const bool scrolling = scroll && scroll->content;
  if (scrolling) {
    scrolls_.push_back({scroll, scroll->content.get(), pixels});
    // Set after the object itself was recorded, so the view clips its children and not its own
    // image. Nested views clip to their overlap.
    n.clip = n.clipped ? intersect(n.clip, pixels) : pixels;
    n.clipped = true;
  }
  std::size_t k = 0;
  for (std::size_t i = 0; i < o.childCount(); ++i) {
    Object* ch = o.child(i);
    const UiRect* chCell = parts.grid && ch->activeSelf() ? &cells[k++] : nullptr;
    visit(*ch, n, chCell, false);
  }
  if (scrolling) scrolls_.pop_back();
}

// --- pointer ---

UiSystem::Target UiSystem::targetAt(Vec2 p) const {
  // Later hits were drawn over earlier ones, so the search starts from the end.
  for (std::size_t i = hits_.size(); i-- > 0;) {
    const Hit& h = hits_[i];
    if (!h.rect.contains(p) || (h.clipped && !h.clip.contains(p))) continue;
    if (h.button) {
      // The scroll view is returned with the button, so a drag that begins on a button can still
      // scroll the list around it.
      if (h.button->interactable) return {h.button, nullptr, h.scroll};
      continue;  // a button that cannot be pressed lets the pointer through
    }
    if (h.slider) {
      if (h.slider->interactable) return {nullptr, h.slider, h.scroll};
      continue;
    }
    if (h.scroll) return {nullptr, nullptr, h.scroll};
    // A plain blocker ends the search with an empty target, so controls drawn beneath it are not
    // reached.
    if (h.blocks) return {};
  }
  return {};
}

Button* UiSystem::buttonAt(Vec2 screen) {
  layout();
  return targetAt(screen).button;
}

// Gives the pixels of the latest layout that reached the object, or null without a Rect. The
// pointer leads into the component and is not a copy.
const UiRect* UiSystem::rectOf(Object& o) const {
  const Rect* r = componentOf<Rect>(o, rectCls_);
  return r ? &r->screenRect_ : nullptr;
}

// Turns the pointer's place along the slider into a value: for a slider 200 wide starting at 100,
// a pointer at 150 gives 0.25, or 0.75 from right to left. A slider with no length gives 0 instead
// of dividing by zero.
void UiSystem::sliderFollow(Slider& s, Vec2 p) {
  const UiRect* r = rectOf(s.object());
  if (!r) return;
  float t = 0;
  switch (s.direction) {
    case SliderDirection::LeftToRight:
      t = r->w > 0 ? (p.x - r->x) / r->w : 0;
      break;
    case SliderDirection::RightToLeft:
      t = r->w > 0 ? 1 - (p.x - r->x) / r->w : 0;
      break;
    case SliderDirection::BottomToTop:
      t = r->h > 0 ? (p.y - r->y) / r->h : 0;
      break;
    case SliderDirection::TopToBottom:
      t = r->h > 0 ? 1 - (p.y - r->y) / r->h : 0;
      break;
  }
  s.setNormalizedValue(t);
}

// The inverse of scrollContent(), so content moves pixel for pixel with the pointer. Content 500
// high in a view of 300, dragged up by 50, lowers the position by 50 / 200 = 0.25.
void UiSystem::dragScroll(ScrollView& s, Vec2 delta) {
  const UiRect* view = rectOf(s.object());
  Object* content = s.content.get();
  const UiRect* c = content ? rectOf(*content) : nullptr;
  if (!view || !c) return;
  // The content follows the finger: moving it up shows what lies lower (toward 0).
  if (s.horizontal && c->w > view->w)
    s.setHorizontalNormalizedPosition(s.horizontalNormalizedPosition() - delta.x / (c->w - view->w));
  if (s.vertical && c->h > view->h)
    s.setVerticalNormalizedPosition(s.verticalNormalizedPosition() - delta.y / (c->h - view->h));
}

void UiSystem::afterStarts() {
  // Clicks come first, so focusStep() settles on the screen that is on top after them.
  pointerStep();
  focusStep();
}

void UiSystem::pointerStep() {
  Input& in = app_.input();
  if (!press_.active && !in.pointerDown()) return;  // nothing to lay out for
  layout();
  const Vec2 p = in.pointerPosition();
  auto release = [this] {
    if (Button* b = press_.button.get()) b->pressed_ = false;
    press_ = {};
  };

  if (in.pointerDown()) {
    // Ends any press still held, so its button does not stay marked as pressed.
    release();
    const Target t = targetAt(p);
    press_.button = Ref<Button>(t.button);
    press_.slider = Ref<Slider>(t.slider);
    press_.scroll = Ref<ScrollView>(t.scroll);
    press_.start = press_.last = p;
    // A press on nothing stays inactive, so the frames that follow return early without a layout.
    press_.active = t.button || t.slider || t.scroll;
    if (t.button) t.button->pressed_ = true;
    if (t.slider) sliderFollow(*t.slider, p);
  } else if (press_.active && in.pointerHeld()) {
    // A held slider takes the movement for itself; a scroll view around it does not move.
    if (Slider* s = press_.slider.get()) {
      sliderFollow(*s, p);
    } else {
      // A drag, not a tap, wherever it started: the button under it is not clicked (the carousel
      // and other drag gestures read the same pointer).
      if (!press_.dragging && glm::length(p - press_.start) > kDragThreshold) {
        // Stays set until release, so moving back to the starting point does not make it a tap
        // again.
        press_.dragging = true;
        if (Button* b = press_.button.get()) b->pressed_ = false;
      }
      if (ScrollView* sv = press_.scroll.get(); sv && press_.dragging) {
        dragScroll(*sv, p - press_.last);
        // Advanced only while dragging, so the first scroll step also covers the distance moved
        // before the threshold was passed.
        press_.last = p;
      }
    }
  }

  // Tested apart from the press above, so a press and release within one frame still click.
  if (in.pointerUp() && press_.active) {
    Button* b = press_.button.get();
    const bool dragged = press_.dragging;
    // The press is cleared before click() runs, which is why the button and the drag flag are
    // copied first.
    release();
    if (b && !dragged && targetAt(p).button == b) {
      ++clicks_;
      b->click();
    }
  } else if (!in.pointerHeld() && !in.pointerDown()) {
    release();  // the release was missed (the pointer went up while nothing was laid out)
  }
}

void UiSystem::objectsRemoved(const std::vector<Object*>&) {
  // The lists point at objects; they are rebuilt by the next layout.
  draw_.clear();
  hits_.clear();
  canvases_.clear();
  roots_.clear();
  // Makes collectCanvases() walk the objects again even if the structure version matches.
  found_ = false;
  focusables_.clear();
  drawnScreens_.clear();
  deferred_.clear();
}

}  // namespace sk::platform
