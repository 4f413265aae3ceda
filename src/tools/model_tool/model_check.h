#pragma once

// What `habitaro-model check` finds in one file: the GLB or asset bundle loaded the way the app
// loads it, and counted as the app builds it.

#include <cstdint>
#include <vector>

#include "platform/result.h"
#include "tools/model_tool/model_report.h"

namespace habitaro::model_tool {

// The report of what the app builds from the file's bytes, or why it shows nothing from them
// (in the app's own words where it has them): a GLB the loader refuses, a bundle that does not
// open, holds no assets or whose chosen asset is not a model.
Result<ModelReport> checkModelBytes(std::vector<std::uint8_t> bytes);

}  // namespace habitaro::model_tool
