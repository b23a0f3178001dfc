#pragma once

#include <string>
#include <string_view>

namespace app::testing {
class ScreenHarness;
}

namespace bench_support {

// True when ctest runs the program once on a tiny size (ORVELLA_BENCH_SMOKE is set).
bool smokeRun();

// `prefix` followed by `number` in decimal ("user" and 1012: "user1012"). Callers that want ids
// to sort as their numbers start the numbers at a power of ten.
std::string numberedId(std::string_view prefix, int number);

// Writes a 360-pixel avatar picture (drawn from `name`) into the harness's backend folder,
// uploads it as a profile photo as the app does, and answers its download link. Blocks until
// the upload is done; throws what the upload throws.
std::string uploadedAvatar(app::testing::ScreenHarness& harness, const std::string& name);

}  // namespace bench_support
