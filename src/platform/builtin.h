// Component classes the engine itself brings (colliders, bodies, UI, presentation state).
#pragma once

namespace sk::platform {

class ClassRegistry;
void registerBuiltinClasses(ClassRegistry& registry);

}  // namespace sk::platform
