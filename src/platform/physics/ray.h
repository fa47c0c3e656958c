// Ray casts against the colliders of shown objects, and the layers they see. Small on purpose: code
// that only casts rays or keeps a hit need not see the collider classes.
#pragma once

#include <limits>

#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace sk::platform {

class App;
class Collider;

inline constexpr int kIgnoreRaycastLayer = 2;
inline constexpr int kAllLayers = -1;
// Every layer but "ignore ray casts".
inline constexpr int kDefaultRaycastLayers = ~(1 << kIgnoreRaycastLayer);

struct RayDef {
  Vec3 origin{0.0f};
  Vec3 direction{0.0f, -1.0f, 0.0f};
  float maxDistance = std::numeric_limits<float>::infinity();
  int layerMask = kDefaultRaycastLayers;
};

struct RaycastHit {
  bool hit = false;
  Vec3 point{0.0f};  // (0, 0, 0) on a miss
  float distance = 0.0f;
  Ref<Collider> collider;
  ObjectRef object;
  explicit operator bool() const { return hit; }
};

// The nearest hit; triggers are hit; a collider containing the origin is not.
RaycastHit raycast(App& app, const RayDef& ray);

}  // namespace sk::platform
