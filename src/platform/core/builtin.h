// Component classes the engine itself brings (colliders, bodies, UI, presentation state).
#pragma once

namespace sk::platform {

class ClassRegistry;
void registerBuiltinClasses(ClassRegistry& registry);
// Engine services that take part in every frame (physics, UI); the app starts them once.
class App;
void startBuiltinSystems(App& app);

}  // namespace sk::platform
