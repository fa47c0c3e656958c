// Pieces of a UI built in code: a screen canvas and rectangles placed by their bottom-left corner.
#pragma once

#include <string>

#include "common/fixtures.h"
#include "platform/ui/ui.h"

namespace sk::test {

inline Object& addCanvas(App& app, const std::string& name, int sortOrder = 0) {
  Object& o = app.createObject(name);
  o.addComponent<Canvas>().sortOrder = sortOrder;
  return o;
}

// A rectangle placed by its bottom-left corner in canvas units, under `parent`.
inline Object& addUiBox(App& app, Object& parent, const std::string& name, UiRect r) {
  Object& o = app.createObject(name, &parent);
  auto& rect = o.addComponent<Rect>();
  rect.anchorMin = rect.anchorMax = rect.pivot = {0, 0};
  rect.anchoredPosition = {r.x, r.y};
  rect.sizeDelta = {r.w, r.h};
  return o;
}

}  // namespace sk::test
