// Where the game's data comes from when no folder is given.
#pragma once

#include <string>

namespace sk::platform {

// The assets an installed binary carries (its install tree's share/skerryrun/assets, found from the
// binary's own place, so any install prefix works), else the source tree the binary was built from.
std::string defaultAssetDir();

}  // namespace sk::platform
