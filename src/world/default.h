// Default: an empty behaviour; it does nothing before the first frame or in any frame.
#pragma once

#include "platform/core/component.h"

namespace sk::world {

class Default : public platform::Component {};

}  // namespace sk::world
