/*
 * Derives the assets folder, ICU data file and app library paths from one folder, joined with
 * backslashes.
 */
#include "engine/engine_project.h"

namespace engine {

EngineProject::EngineProject(const std::u16string& folder)
    : assetsPath(folder + u"\\app_assets"),
      icuDataPath(folder + u"\\icudtl.dat"),
      appLibraryPath(folder + u"\\app.so") {}

}  // namespace engine
