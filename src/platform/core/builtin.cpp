#include "platform/core/builtin.h"

#include "platform/core/app.h"
#include "platform/core/reflect.h"
#include "platform/physics/physics.h"
#include "platform/presentation/presentation.h"
#include "platform/ui/joystick.h"
#include "platform/ui/ui.h"

namespace sk::platform {

void registerBuiltinClasses(ClassRegistry& registry) {
  // UI
  registry.add<Canvas>("Canvas");
  registry.add<Rect>("Rect");
  registry.add<Text>("Text");
  registry.add<Image>("Image");
  registry.add<Button>("Button");
  registry.add<Slider>("Slider");
  registry.add<ScrollView>("ScrollView");
  registry.add<GridLayout>("GridLayout");
  registry.add<UiScreen>("UiScreen");
  registry.add<OnScreenJoystick>("OnScreenJoystick");
  // presentation
  registry.add<MeshRenderer>("MeshRenderer");
  registry.add<Camera>("Camera");
  registry.add<Animator>("Animator");
  registry.add<Animation>("Animation");
  registry.add<ParticleEffect>("ParticleEffect");
  registry.add<AudioSource>("AudioSource");
  registry.add<SpriteRenderer>("SpriteRenderer");
  registry.add<TextMesh>("TextMesh");
  registry.add<TrailRenderer>("TrailRenderer");
}

// Engine services that take part in every frame; the app calls this once it has its classes. Made up
// front, so that none is added to the frame while the frame walks its systems.
void startBuiltinSystems(App& app) {
  installPhysics(app);
  ui(app);
}

}  // namespace sk::platform
