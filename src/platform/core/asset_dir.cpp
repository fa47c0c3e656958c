#include "platform/core/asset_dir.h"

#include <filesystem>

namespace sk::platform {

std::string defaultAssetDir() {
#ifdef SK_INSTALLED_ASSETS  // the browser build has no install tree: its assets are packed in
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const fs::path installed = (self.parent_path() / SK_INSTALLED_ASSETS).lexically_normal();
    if (fs::is_regular_file(installed / "build.json", ec)) return installed.string();
  }
#endif
  return SK_ASSET_DIR;
}

}  // namespace sk::platform
