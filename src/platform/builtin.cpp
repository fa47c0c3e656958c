/*
 * Registers no component classes; the registry passed in stays unchanged.
 */
#include "platform/builtin.h"

#include "platform/reflect.h"

namespace sk::platform {

void registerBuiltinClasses(ClassRegistry&) {}

}  // namespace sk::platform
