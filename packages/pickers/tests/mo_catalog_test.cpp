/*
 * Tests MoCatalog on .mo images built in memory by makeMo, in both byte orders. It also checks
 * that damaged images fail with a format error and that files load from a temporary folder.
 * putWord only patches words at fixed offsets, so makeMo sizes the header and both descriptor
 * tables first and then appends the strings after them.
 */
#include "packages/pickers/mo_catalog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "toolkit/async/error.h"
#include "toolkit/testing/temp_dir.h"

namespace packages::pickers {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Overwrites four bytes that must already exist and never grows the string; 0x01020304 is written
// 01 02 03 04 big endian, 04 03 02 01 little endian.
void putWord(std::string& out, std::size_t at, std::uint32_t w, bool bigEndian) {
  for (int i = 0; i < 4; ++i) {
    const int shift = bigEndian ? 8 * (3 - i) : 8 * i;
    out[at + i] = static_cast<char>((w >> shift) & 0xff);
  }
}

// A .mo file as msgfmt lays it out: header, two descriptor tables, then the strings.
std::string makeMo(const Pairs& pairs, bool bigEndian = false) {
  const std::size_t n = pairs.size();
  // The header is 28 bytes and each table holds 8 bytes (length, offset) per entry. For the five
  // kThai pairs the translations table starts at 68 and the strings at 108; the words at 4, 20 and
  // 24 stay zero.
  const std::size_t originals = 28, translations = originals + 8 * n;
  std::string out(translations + 8 * n, '\0');
  putWord(out, 0, 0x950412de, bigEndian);
  putWord(out, 8, static_cast<std::uint32_t>(n), bigEndian);
  putWord(out, 12, static_cast<std::uint32_t>(originals), bigEndian);
  putWord(out, 16, static_cast<std::uint32_t>(translations), bigEndian);
  auto add = [&](std::size_t descriptor, const std::string& s) {
    putWord(out, descriptor, static_cast<std::uint32_t>(s.size()), bigEndian);
    // The offset is the current end because the string is appended right there; the stored length
    // leaves out the NUL.
    putWord(out, descriptor + 4, static_cast<std::uint32_t>(out.size()), bigEndian);
    out += s;
    out += '\0';
  };
  for (std::size_t i = 0; i < n; ++i)
    add(originals + 8 * i, pairs[i].first);
  for (std::size_t i = 0; i < n; ++i)
    add(translations + 8 * i, pairs[i].second);
  return out;
}

// The plural key and translation hold NUL-separated forms, 7 + 1 + 9 = 17 and 18 + 1 + 18 = 37
// bytes, so their lengths must be given explicitly.
const Pairs kThai = {{"", "Content-Type: text/plain; charset=UTF-8\n"},
                     {"Thailand", "ไทย"},
                     {"Cambodia", "กัมพูชา"},
                     {"Untranslated", ""},
                     {std::string("Country\0Countries", 17), std::string("ประเทศ\0ประเทศ", 37)}};

TEST(MoCatalog, ReadsEitherByteOrder) {
  for (bool bigEndian : {false, true}) {
    SCOPED_TRACE(bigEndian ? "big endian" : "little endian");
    const MoCatalog catalog = MoCatalog::parse(makeMo(kThai, bigEndian));
    EXPECT_EQ(catalog.translate("Thailand"), "ไทย");
    EXPECT_EQ(catalog.translate("Cambodia"), "กัมพูชา");
    // A plural entry answers with its singular form.
    EXPECT_EQ(catalog.translate("Country"), "ประเทศ");
    // The header and empty translations are no translations.
    EXPECT_EQ(catalog.translate(""), std::nullopt);
    EXPECT_EQ(catalog.translate("Untranslated"), std::nullopt);
    EXPECT_EQ(catalog.translate("Laos"), std::nullopt);
  }
}

TEST(MoCatalog, RefusesDamagedFiles) {
  const std::string good = makeMo(kThai);
  std::string badMagic = good;
  badMagic[0] = 'x';
  std::string stringPastEnd = good;
  // The offset word of the second original's descriptor (28 + 8 + 4), pointed at the file's end.
  putWord(stringPastEnd, 28 + 8 + 4, static_cast<std::uint32_t>(good.size()), false);
  std::string tablePastEnd = good;
  putWord(tablePastEnd, 16, 0xfffffff0u, false);
  std::string hugeCount = good;
  // A count this large makes both tables reach far past the file.
  putWord(hugeCount, 8, 0x7fffffffu, false);
  struct Case {
    const char* name;
    std::string bytes;
  };
  // In the truncated case, dropping 20 bytes cuts into the last translation, which takes 38 bytes
  // with its NUL.
  for (const Case& c :
       {Case{"empty", ""}, Case{"short header", good.substr(0, 12)}, Case{"bad magic", badMagic},
        Case{"string past the end", stringPastEnd}, Case{"table past the end", tablePastEnd},
        Case{"count larger than the file", hugeCount},
        Case{"truncated strings", good.substr(0, good.size() - 20)}}) {
    SCOPED_TRACE(c.name);
    try {
      MoCatalog::parse(c.bytes);
      ADD_FAILURE() << "parsed";
    } catch (const toolkit::Error& e) {
      EXPECT_EQ(e.kind(), toolkit::ErrorKind::format);
    }
  }
}

TEST(MoCatalog, LoadsFilesAndReportsMissingOnes) {
  toolkit::testing::TempDir dir;
  const auto file = dir.write("th.mo", makeMo(kThai));
  EXPECT_EQ(MoCatalog::load(file).translate("Thailand"), "ไทย");
  try {
    MoCatalog::load(dir.path() / "missing.mo");
    ADD_FAILURE() << "loaded";
  } catch (const toolkit::Error& e) {
    // A missing file is an io error, kept apart from the format errors of damaged content.
    EXPECT_EQ(e.kind(), toolkit::ErrorKind::io);
  }
}

}  // namespace
}  // namespace packages::pickers
