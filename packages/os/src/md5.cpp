#include "packages/os/md5.h"

#include <glib.h>

#include <memory>

namespace packages::os {

std::string md5Hex(std::string_view text) {
  std::unique_ptr<GChecksum, decltype(&g_checksum_free)> checksum(g_checksum_new(G_CHECKSUM_MD5),
                                                                  &g_checksum_free);
  // g_checksum_update takes a signed length; feed very large inputs in pieces.
  constexpr std::size_t kChunk = 1u << 30;
  for (std::size_t offset = 0; offset < text.size(); offset += kChunk) {
    const std::string_view piece = text.substr(offset, kChunk);
    g_checksum_update(checksum.get(), reinterpret_cast<const guchar*>(piece.data()),
                      static_cast<gssize>(piece.size()));
  }
  // GLib already writes lower-case hexadecimal digits.
  return g_checksum_get_string(checksum.get());
}

}  // namespace packages::os
