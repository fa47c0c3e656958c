// The hooks through which engine services (physics, UI) take part in the app's frame.
#pragma once

#include <vector>

namespace sk::platform {

class Object;

// Hooks through which engine services (physics, UI) take part in the frame.
class FrameSystem {
 public:
  virtual ~FrameSystem() = default;
  virtual void fixedStep(float /*dt*/) {}
  virtual void afterStarts() {}  // frame step 5: pointer clicks
  virtual void objectsRemoved(const std::vector<Object*>& /*batch*/) {}
  // A live object gained a component with callbacks (Object::hooks) none of its others had.
  virtual void hooksAdded(Object& /*o*/) {}
};

}  // namespace sk::platform
