/*
 * Checks that two TempDirs get distinct, existing, empty folders named after their prefix. Also
 * checks that write makes nested folders and keeps bytes exactly, including an embedded NUL, and
 * that leaving the scope removes the whole tree.
 */
#include "toolkit/testing/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace toolkit::testing {
namespace {

namespace fs = std::filesystem;

TEST(TempDirTest, EachIsFreshAndGoesWithEverythingWrittenInIt) {
  fs::path kept;
  {
    TempDir first;
    TempDir second("orvella-other");
    EXPECT_NE(first.path(), second.path());
    EXPECT_TRUE(fs::is_directory(first.path()));
    EXPECT_TRUE(fs::is_empty(first.path()));
    EXPECT_EQ(second.path().filename().string().rfind("orvella-other-", 0), 0u);

    // The length argument keeps the NUL, which a plain literal would stop at, so the payload is
    // three bytes.
    const fs::path file = first.write("nested/deeper/a.bin", std::string("x\0y", 3));
    EXPECT_EQ(file, first.path() / "nested/deeper/a.bin");
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), std::string("x\0y", 3));
    kept = first.path();
  }
  EXPECT_FALSE(fs::exists(kept)) << "removed with its sub-folders and files";
}

}  // namespace
}  // namespace toolkit::testing
