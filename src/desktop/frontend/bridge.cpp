/*
 * Turns the app's shown objects, cameras and UI into plain draw lists. buildDrawLists gathers the
 * world once, lays out the UI, then makes a list for each enabled camera and puts the screen UI
 * and overlays on the last. collectUi has to run before cameraLists, because it adds the
 * world-space canvases to the items that each camera's list copies. Screen rectangles are in
 * pixels with y growing upward, and the button functions at file level give the drawing code and
 * outside callers the same areas.
 */
#include "desktop/frontend/bridge.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <glm/gtc/matrix_transform.hpp>
#include <utility>

#include "platform/core/app.h"
#include "platform/presentation/presentation.h"
#include "platform/sdk/sdk.h"
#include "platform/ui/ui.h"

namespace sk::desktop {

namespace p = sk::platform;

namespace {

// The product is translate * rotate * scale, so a vertex is scaled first, then turned, then moved.
// Another order would stretch the object along the wrong axes or swing it about the world's
// origin.
glm::mat4 modelOf(const p::Object& o) {
  glm::mat4 m = glm::translate(glm::mat4(1.0f), o.position());
  m *= glm::mat4_cast(o.rotation());
  return glm::scale(m, o.lossyScale());
}

MeshShape meshShapeOf(p::MeshShape s) {
  switch (s) {
    case p::MeshShape::Cube:
      return MeshShape::Cube;
    case p::MeshShape::Sphere:
      return MeshShape::Sphere;
    case p::MeshShape::Cylinder:
      return MeshShape::Cylinder;
    case p::MeshShape::Capsule:
      return MeshShape::Capsule;
    case p::MeshShape::Plane:
      return MeshShape::Plane;
    case p::MeshShape::Quad:
      return MeshShape::Quad;
  }
  // Reached only by a value outside the enum; the switch has no default.
  return MeshShape::Cube;
}

PixelRect areaOf(const p::UiRect& r) { return {{r.x, r.y}, {r.w, r.h}}; }

// Relies on the anchors being numbered row by row from the top left, three to a row. Value 5 gives
// 5 % 3 = 2, right, and 5 / 3 = 1, middle.
void alignOf(p::TextAnchor a, TextAlign& h, TextVAlign& v) {
  const int i = static_cast<int>(a);
  h = i % 3 == 0 ? TextAlign::Left : (i % 3 == 1 ? TextAlign::Center : TextAlign::Right);
  v = i / 3 == 0 ? TextVAlign::Top : (i / 3 == 1 ? TextVAlign::Middle : TextVAlign::Bottom);
}

// Buttons tint their image when pressed, as touch controls do.
glm::vec4 buttonTint(const p::Object& o, glm::vec4 c) {
  if (const auto* b = o.getComponent<p::Button>()) {
    // Tested before the press, so a disabled button never shows the pressed tint. It also fades,
    // while a pressed one keeps its alpha.
    if (!b->interactable) return {c.r * 0.6f, c.g * 0.6f, c.b * 0.6f, c.a * 0.8f};
    if (b->pressed()) return {c.r * 0.8f, c.g * 0.8f, c.b * 0.8f, c.a};
  }
  return c;
}

// A soft shadow and a thin dark rim keep light text readable over the bright sky and ground.
void addRim(UiText& x) {
  const glm::vec4 c = x.colour;
  // Only light text gets a rim: the channels must average more than one half. Gold at (1, 0.84,
  // 0.3) sums to 2.14 and passes; dark text returns with its shadow and outline untouched.
  if (c.r + c.g + c.b <= 1.5f) return;
  x.shadowColour = {0, 0, 0, 0.55f * c.a};
  x.outlineColour = {0.02f, 0.03f, 0.06f, 0.45f * c.a};
  // The rim is 4% of the font size within limits: 30 px gives 1.2, text under 25 px stays at 1 and
  // text over 62.5 px at 2.5.
  x.outlineWidth = std::clamp(x.fontSize * 0.04f, 1.0f, 2.5f);
}

UiDraw uiItem(const p::UiDrawItem& item, float textScale) {
  // An item carries an image or a text. The image is tried first, and without one the text is
  // dereferenced unchecked, so it must be set.
  if (item.image) {
    const p::Image& img = *item.image;
    UiQuad r;
    r.area = areaOf(item.rect);
    r.colour = buttonTint(*item.object, img.colour);
    r.sprite = img.sprite;
    // An image with no fill method is drawn whole, whatever amount it holds. Its method below then
    // comes out as Horizontal, which a full amount makes irrelevant.
    r.fillAmount = img.fillMethod == p::FillMethod::None ? 1.0f : img.fillAmount();
    r.fillMethod = img.fillMethod == p::FillMethod::Vertical    ? QuadFill::Vertical
                   : img.fillMethod == p::FillMethod::Radial360 ? QuadFill::Radial360
                                                                : QuadFill::Horizontal;
    r.fillOrigin = img.fillOrigin;
    r.fillClockwise = img.fillClockwise;
    // Only a button without a sprite gets round corners; a sprite brings its own shape.
    r.cornerRadius = img.sprite.empty() && item.object->getComponent<p::Button>() ? 10.0f * item.scale : 0.0f;
    if (item.clipped) r.clip = areaOf(item.clip);
    return r;
  }
  const p::Text& t = *item.text;
  UiText x;
  x.area = areaOf(item.rect);
  x.text = t.text;
  // The player's text scale; a line that would then overflow its box shrinks back toward its own size.
  x.fontSize = t.fontSize * item.scale * textScale;
  x.minFontSize = t.fontSize * item.scale;
  x.colour = t.colour;
  alignOf(t.alignment, x.align, x.verticalAlign);
  x.bold = t.bold;
  x.wrap = t.wrap;
  addRim(x);
  if (item.clipped) x.clip = areaOf(item.clip);
  return x;
}

// A camera drawing into part of the screen (a mini map) gets a thin frame, so it reads as an inset.
void addInsetFrame(std::vector<UiDraw>& ui, const CameraView& cam, glm::ivec2 fb) {
  const glm::vec2 size(fb);
  // The viewport holds fractions of the screen: x and y are the lower left corner, z and w the
  // width and height.
  const glm::vec2 min = glm::vec2(cam.viewport.x, cam.viewport.y) * size;
  const glm::vec2 extent = glm::vec2(cam.viewport.z, cam.viewport.w) * size;
  // The line is 2 px up to a height of 720 and grows from there: 1080 gives 3.
  const float line = std::max(2.0f, size.y / 360.0f);
  auto bar = [&](glm::vec2 at, glm::vec2 span, glm::vec4 colour) {
    UiQuad r;
    r.area = {at, span};
    r.colour = colour;
    ui.push_back(r);
  };
  const glm::vec4 dark{0.02f, 0.03f, 0.06f, 0.55f};
  const glm::vec4 light{1.0f, 1.0f, 1.0f, 0.9f};
  // The dark frame goes first at twice the width and the light one covers its inner half. With a 3
  // px line, 3 px of dark remain visible outside 3 px of light.
  for (const auto& [colour, out] : {std::pair{dark, 2.0f * line}, std::pair{light, line}}) {
    // The two horizontal bars reach past the sides to fill the corners, and the upright bars stop
    // short of them. The colours are translucent, so an overlap within one frame would show as a
    // darker or brighter corner.
    bar({min.x - out, min.y - out}, {extent.x + 2 * out, out}, colour);
    bar({min.x - out, min.y + extent.y}, {extent.x + 2 * out, out}, colour);
    bar({min.x - out, min.y}, {out, extent.y}, colour);
    bar({min.x + extent.x, min.y}, {out, extent.y}, colour);
  }
}

// The keyboard and gamepad focus: a bright frame just outside the focused control, on top of the UI.
void addFocusRing(std::vector<UiDraw>& ui, p::UiSystem& system) {
  // Also guards the focus pointer, which is used below without a null check.
  if (!system.focusVisible()) return;
  const auto* rect = system.focus()->getComponent<p::Rect>();
  if (!rect) return;
  const p::UiRect r = rect->screenRect();
  float scale = 1;
  // Walks up to the root, and each canvas met replaces the scale of the one before, so the
  // outermost canvas decides. With no canvas the scale stays 1.
  for (const p::Object* o = system.focus(); o; o = o->parent())
    if (const auto* c = o->getComponent<p::Canvas>()) scale = c->scaleFactor();
  const float line = std::max(2.0f, 4.0f * scale), gap = std::max(2.0f, 4.0f * scale);
  // The ring lies outside the control by the gap plus its own thickness. At scale 1 both are 4 px,
  // so it starts 8 px out and is 16 px wider and taller than the control.
  const glm::vec2 min{r.x - gap - line, r.y - gap - line};
  const glm::vec2 size{r.w + 2 * (gap + line), r.h + 2 * (gap + line)};
  const glm::vec4 colour{1.0f, 0.84f, 0.25f, 1.0f};
  auto bar = [&](glm::vec2 at, glm::vec2 span) {
    UiQuad b;
    b.area = {at, span};
    b.colour = colour;
    b.cornerRadius = line * 0.5f;
    ui.push_back(b);
  };
  bar(min, {size.x, line});
  bar({min.x, min.y + size.y - line}, {size.x, line});
  bar(min, {line, size.y});
  bar({min.x + size.x - line, min.y}, {line, size.y});
}

// The analytics question looks like the game's own confirmation panel: laid out in the canvases'
// units (1280x720 reference, width and height counting half each), a shade, a dark panel with a gold
// title, the pause screen's green and slate buttons, and the keys that answer it.
float promptScale(glm::ivec2 fb) {
  // At least one pixel each way, so an empty framebuffer, as a minimised window may have, does not
  // bring the scale to 0.
  const float w = std::max(1.0f, static_cast<float>(fb.x)), h = std::max(1.0f, static_cast<float>(fb.y));
  // The geometric mean of the two ratios: 1920x1080 gives 1.5, and 2560x720 gives the square root
  // of 2, about 1.41.
  return std::sqrt((w / 1280.0f) * (h / 720.0f));
}

// A rectangle given in those units about the center of the screen.
PixelRect promptArea(glm::ivec2 fb, glm::vec2 offset, glm::vec2 size) {
  const float s = promptScale(fb);
  // The offset leads to the rectangle's middle, not its corner, and a positive y is up. At
  // 1280x720 an offset of (-120, -80) with size (200, 76) has its middle at (520, 280) and its
  // lower left corner at (420, 242).
  const glm::vec2 center = glm::vec2(fb) * 0.5f + offset * s;
  return {center - size * s * 0.5f, size * s};
}

void addPromptText(DrawList& list, PixelRect area, const char* text, float size, glm::vec4 colour, bool bold) {
  UiText t;
  t.area = area;
  t.text = text;
  t.fontSize = size;
  t.colour = colour;
  t.bold = bold;
  t.align = TextAlign::Center;
  t.verticalAlign = TextVAlign::Middle;
  t.wrap = true;
  // Comes after the colour and font size are set, as the rim is worked out from both.
  addRim(t);
  list.ui.push_back(t);
}

void addConsentPrompt(DrawList& list, glm::ivec2 fb) {
  const float s = promptScale(fb);
  UiQuad shade;
  // The shade spans the framebuffer and goes in before the panel, so it dims what is already in
  // the list but not the question itself.
  shade.area = {{0, 0}, glm::vec2(fb)};
  shade.colour = {0.02f, 0.04f, 0.1f, 0.78f};
  list.ui.push_back(shade);
  UiQuad panel;
  panel.area = consentPanel(fb);
  panel.colour = {0.07f, 0.09f, 0.16f, 1.0f};
  list.ui.push_back(panel);
  addPromptText(list, promptArea(fb, {0, 140}, {580, 60}), "HELP IMPROVE SKERRYRUN?", 30.0f * s,
                {1.0f, 0.84f, 0.3f, 1.0f}, true);
  addPromptText(list, promptArea(fb, {0, 40}, {560, 110}),
                "Send anonymous game facts: scene, score, car, settings. No names, addresses or device ids.",
                22.0f * s, {1, 1, 1, 1}, false);
  // The areas come from the functions offered to callers, so a click tested against those matches
  // what is drawn. The labels below are centred in the same rectangles.
  const std::pair<PixelRect, std::pair<const char*, glm::vec4>> buttons[] = {
      {consentYesButton(fb), {"YES", {0.13f, 0.6f, 0.28f, 0.96f}}},
      {consentNoButton(fb), {"NO", {0.2f, 0.24f, 0.32f, 0.94f}}}};
  for (const auto& [area, look] : buttons) {
    UiQuad b;
    b.area = area;
    b.colour = look.second;
    b.cornerRadius = 10.0f * s;
    list.ui.push_back(b);
    addPromptText(list, area, look.first, 30.0f * s, {1, 1, 1, 1}, true);
  }
  addPromptText(list, promptArea(fb, {0, -160}, {580, 36}), kConsentKeys, 18.0f * s, {0.8f, 0.85f, 0.95f, 1.0f},
                true);
}

// Adds the layers from the bottom up: toast, consent question, banner, advertisement. The function
// returns early when no advertisement shows, so a layer meant to appear without one belongs before
// that return.
void addOverlay(DrawList& list, glm::ivec2 fb, p::App& app, const Overlay& overlay) {
  const glm::vec2 size(fb);
  if (app.toast().visible()) {
    UiText t;
    t.text = app.toast().text();
    t.fontSize = std::max(16.0f, size.y * 0.03f);
    // The width is an estimate, not a measurement: 0.6 of the font size per character counted,
    // plus 40 px, up to 80% of the screen. On a 1080 px high screen the font is 32.4 px, and 20
    // characters give about 429 px.
    const float w = std::min(size.x * 0.8f, t.fontSize * 0.6f * static_cast<float>(t.text.size()) + 40.0f);
    UiQuad back;
    back.area = {{(size.x - w) * 0.5f, size.y * 0.12f}, {w, t.fontSize * 2.0f}};
    back.colour = {0.1f, 0.1f, 0.12f, 0.85f};
    back.cornerRadius = t.fontSize;
    t.area = back.area;
    t.align = TextAlign::Center;
    list.ui.push_back(back);
    list.ui.push_back(t);
  }
  if (overlay.consentPrompt) addConsentPrompt(list, fb);
  if (!overlay.banner.empty()) {
    UiText t;
    t.text = overlay.banner;
    t.fontSize = std::max(16.0f, size.y * 0.03f);
    const float w = t.fontSize * 0.6f * static_cast<float>(t.text.size()) + 2 * t.fontSize;
    UiQuad back;
    back.area = {{t.fontSize * 0.5f, t.fontSize * 0.5f}, {w, t.fontSize * 1.8f}};
    back.colour = {0.1f, 0.1f, 0.12f, 0.8f};
    back.cornerRadius = t.fontSize * 0.5f;
    t.area = back.area;
    t.align = TextAlign::Center;
    t.bold = true;
    list.ui.push_back(back);
    list.ui.push_back(t);
  }
  if (!overlay.adShowing) return;
  UiQuad shade;
  shade.area = {{0, 0}, size};
  shade.colour = {0.05f, 0.06f, 0.1f, 0.94f};
  list.ui.push_back(shade);
  UiText title;
  title.area = {{0, size.y * 0.5f}, {size.x, size.y * 0.2f}};
  title.text = "Sponsor break";
  title.fontSize = size.y * 0.07f;
  title.bold = true;
  title.align = TextAlign::Center;
  list.ui.push_back(title);
  UiText info;
  info.area = {{0, size.y * 0.35f}, {size.x, size.y * 0.12f}};
  char buf[96];
  // Rounded up, so the countdown still reads 1 with 0.2 s left and does not show 0 early.
  const int seconds = static_cast<int>(std::ceil(overlay.adRemaining));
  if (!overlay.adRewarded)
    std::snprintf(buf, sizeof buf, "Ends in %d s", seconds);
  else if (overlay.adRemaining > 0)
    std::snprintf(buf, sizeof buf, "Reward in %d s", seconds);
  else
    std::snprintf(buf, sizeof buf, "Reward earned");
  info.text = buf;
  info.fontSize = size.y * 0.04f;
  info.align = TextAlign::Center;
  info.colour = {0.8f, 0.85f, 1.0f, 1.0f};
  list.ui.push_back(info);
  UiQuad close;
  close.area = adCloseButton(fb);
  close.colour = {0.85f, 0.2f, 0.25f, 1.0f};
  close.cornerRadius = close.area.size.y * 0.5f;
  list.ui.push_back(close);
  UiText x;
  x.area = close.area;
  x.text = "Close";
  x.fontSize = close.area.size.y * 0.45f;
  x.bold = true;
  x.align = TextAlign::Center;
  list.ui.push_back(x);
}

}  // namespace

PixelRect adCloseButton(glm::ivec2 fb) {
  // 7% of the height but at least 36 px. The factors 3.4 and 1.4 are the button's own 3 by 1
  // heights plus a margin of 0.4 from the right and top edges: at 1080 the button is 75.6 px high
  // with a margin of about 30.
  const float h = std::max(36.0f, static_cast<float>(fb.y) * 0.07f);
  return {{static_cast<float>(fb.x) - h * 3.4f, static_cast<float>(fb.y) - h * 1.4f}, {h * 3.0f, h}};
}

PixelRect consentPanel(glm::ivec2 fb) { return promptArea(fb, {0, 0}, {620, 400}); }

PixelRect consentYesButton(glm::ivec2 fb) { return promptArea(fb, {-120, -80}, {200, 76}); }

PixelRect consentNoButton(glm::ivec2 fb) { return promptArea(fb, {120, -80}, {200, 76}); }

namespace {

// What the world shows, once: every camera sees the same meshes and world-space items.
struct WorldDraws {
  std::vector<MeshDraw> meshes;
  // Runs parallel to meshes: entry m is the layer of mesh m, so the two must be added to together.
  std::vector<int> meshLayers;  // the object's layer of each mesh, for the cameras' culling masks
  std::vector<WorldUi> worldUi;
};

MeshDraw meshDraw(const p::Object& obj, const p::MeshRenderer& mr) {
  const p::Material* mat = mr.firstMaterial();
  MeshDraw d;
  d.primitive = meshShapeOf(mr.shape);
  d.model = modelOf(obj);
  // A renderer without a material keeps the default colour and texture fields of MeshDraw.
  if (mat) {
    d.colour = mat->colour;
    d.texture = mat->mainTexture;
    d.textureOffset = mat->mainTextureOffset;
    d.textureScale = mat->mainTextureScale;
    d.emission = mat->emission;
  }
  d.castsShadow = mr.castShadows;
  return d;
}

WorldUi textMeshDraw(const p::Object& obj, const p::TextMesh& tm) {
  WorldUi w;
  // One world unit per line: the text's pixels become hundredths of a unit.
  w.model = glm::scale(modelOf(obj), glm::vec3(0.01f * tm.fontSize));
  UiText t;
  t.text = tm.text;
  t.fontSize = 100.0f;
  t.colour = tm.colour;
  t.align = TextAlign::Center;
  // Centred on the origin, so the text turns and scales about the object's position.
  t.area = {{-500, -50}, {1000, 100}};
  w.items.push_back(t);
  return w;
}

WorldUi spriteDraw(const p::Object& obj, const p::SpriteRenderer& sr) {
  WorldUi w;
  w.model = glm::scale(modelOf(obj), glm::vec3(0.01f));
  UiQuad r;
  r.sprite = sr.sprite;
  r.colour = sr.colour;
  // 100 px at a scale of 0.01 make a square of one unit about the object's position, which the
  // object's scale then stretches.
  r.area = {{-50, -50}, {100, 100}};
  w.items.push_back(r);
  return w;
}

WorldDraws collectWorld(p::App& app) {
  WorldDraws out;
  for (auto& obj : app.objects()) {
    if (!obj->shown()) continue;
    for (auto& c : obj->components()) {
      if (!c->enabled()) continue;
      // One component yields at most one draw, but an object with several drawable components
      // yields one for each. Other kinds of component fall through and add nothing.
      if (auto* mr = dynamic_cast<p::MeshRenderer*>(c.get())) {
        out.meshes.push_back(meshDraw(*obj, *mr));
        out.meshLayers.push_back(obj->layer());
      } else if (auto* tm = dynamic_cast<p::TextMesh*>(c.get())) {
        out.worldUi.push_back(textMeshDraw(*obj, *tm));
      } else if (auto* sr = dynamic_cast<p::SpriteRenderer*>(c.get())) {
        out.worldUi.push_back(spriteDraw(*obj, *sr));
      }
    }
  }
  return out;
}

// The laid-out UI: screen items in draw order, world-space canvases as one world item each.
std::vector<UiDraw> collectUi(p::App& app, std::vector<WorldUi>& worldUi) {
  p::UiSystem& ui = p::ui(app);
  // Must come before drawList and the focus ring, which read the rectangles it lays out.
  ui.layout();
  std::vector<UiDraw> screenUi;
  // A vector searched in order, not a map keyed by pointer, keeps the canvases in the order they
  // first appear in the draw list and not in order of address.
  std::vector<std::pair<const p::Object*, WorldUi>> canvasUi;
  for (const p::UiDrawItem& item : ui.drawList()) {
    if (!item.worldSpace) {
      screenUi.push_back(uiItem(item, ui.textScale()));
      continue;
    }
    const p::Object* canvasObject = &item.canvas->object();
    auto it =
        std::find_if(canvasUi.begin(), canvasUi.end(), [&](auto& e) { return e.first == canvasObject; });
    if (it == canvasUi.end()) {
      canvasUi.push_back({canvasObject, WorldUi{modelOf(*canvasObject), {}}});
      // Fetched again because push_back may have moved the elements and left the old iterator
      // invalid.
      it = std::prev(canvasUi.end());
    }
    it->second.items.push_back(uiItem(item, ui.textScale()));
  }
  for (auto& [o, w] : canvasUi) worldUi.push_back(std::move(w));
  addFocusRing(screenUi, ui);
  return screenUi;
}

CameraView cameraView(const p::Camera& cam) {
  CameraView v;
  v.position = cam.object().position();
  v.rotation = cam.object().rotation();
  v.fovDegrees = cam.fieldOfView;
  v.nearPlane = cam.near;
  v.farPlane = cam.far;
  v.clearColour = cam.clearColour;
  v.viewport = cam.viewport;
  v.orthographic = cam.orthographic;
  v.orthographicSize = cam.orthographicSize;
  return v;
}

// One list per enabled camera, by depth; the first clears the screen.
std::vector<DrawList> cameraLists(p::App& app, const WorldDraws& world) {
  std::vector<const p::Camera*> cameras;
  for (p::Camera* cam : app.findComponents<p::Camera>())
    if (cam->enabled()) cameras.push_back(cam);
  // A stable sort keeps cameras of equal depth in the order they were found, so neither the camera
  // that clears nor the one that carries the UI changes between frames for the same input.
  std::stable_sort(cameras.begin(), cameras.end(), [](auto* a, auto* b) { return a->depth < b->depth; });
  std::vector<DrawList> lists;
  for (std::size_t i = 0; i < cameras.size(); ++i) {
    DrawList list;
    list.camera = cameraView(*cameras[i]);
    list.clearScreen = i == 0;
    const p::Camera& cam = *cameras[i];
    list.fog.enabled = !cam.orthographic;  // a map seen from above has no haze
    // A mask of -1 has every bit set, so the list is copied whole without testing each mesh's
    // layer.
    if (cam.cullingMask == -1) {
      list.meshes = world.meshes;
    } else {
      for (std::size_t m = 0; m < world.meshes.size(); ++m)
        if (cam.draws(world.meshLayers[m])) list.meshes.push_back(world.meshes[m]);
    }
    // The culling mask is applied to meshes only; each camera gets all world-space items.
    list.worldUi = world.worldUi;
    lists.push_back(std::move(list));
  }
  // Also keeps the result from being empty, which buildDrawLists relies on when it calls back().
  if (lists.empty()) lists.emplace_back();  // no camera: the UI over the sky colour
  return lists;
}

}  // namespace

std::vector<DrawList> buildDrawLists(p::App& app, glm::ivec2 fb, const Overlay& overlay) {
  WorldDraws world = collectWorld(app);
  std::vector<UiDraw> screenUi = collectUi(app, world.worldUi);
  std::vector<DrawList> lists = cameraLists(app, world);
  // Cameras drawn in an inset get a frame, under the rest of the UI.
  std::vector<UiDraw> frames;
  // Starts at 1, so the camera that clears the screen is never framed, even with a small viewport.
  for (std::size_t i = 1; i < lists.size(); ++i) {
    const glm::vec4 v = lists[i].camera.viewport;
    if (v.z < 1.0f || v.w < 1.0f) addInsetFrame(frames, lists[i].camera, fb);
  }
  screenUi.insert(screenUi.begin(), frames.begin(), frames.end());
  // The last camera draws over the others, so its list is where the UI stays on top. The overlay
  // is appended after this move, since assigning the UI later would wipe it out.
  lists.back().ui = std::move(screenUi);
  addOverlay(lists.back(), fb, app, overlay);
  return lists;
}

}  // namespace sk::desktop
