/*
 * Helpers shared by the benchmarks: a smoke-run check, decimal-numbered ids, and an avatar picture
 * written into the backend folder and uploaded through the user model, its link returned once the
 * harness has awaited the upload.
 */
#include "bench_support.h"

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "models/user_model.h"
#include "png_avatar.h"
#include "tests/support/screen_fixture.h"

namespace bench_support {

bool smokeRun() {
  // Only whether the variable is set counts; even an empty value makes a smoke run.
  return std::getenv("ORVELLA_BENCH_SMOKE") != nullptr;
}

std::string numberedId(std::string_view prefix, int number) {
  // Built by appending: GCC 12 warns falsely (-Wrestrict) on a literal plus a string.
  std::string id(prefix);
  id += std::to_string(number);
  return id;
}

std::string uploadedAvatar(app::testing::ScreenHarness& harness, const std::string& name) {
  const std::filesystem::path file = harness.backend().dir() / (name + ".png");
  // The name's hash seeds the drawing, so the same name gives the same picture.
  seed::writeAvatarPng(file, std::hash<std::string>()(name), 360);
  return harness.await(
      app::UserModel::instance().uploadFile(file, app::upload_folders::kProfiles, name));
}

}  // namespace bench_support
