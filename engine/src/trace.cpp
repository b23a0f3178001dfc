/*
 * Appends each line to the file named by ORVELLA_ENGINE_TRACE, opening it on every call; an unset
 * or empty variable disables tracing.
 */
#include "engine/trace.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace engine {

void traceEvent(std::string_view line) {
  const char* path = std::getenv("ORVELLA_ENGINE_TRACE");
  if (!path || !*path) return;
  if (std::FILE* f = std::fopen(path, "a")) {
    std::fwrite(line.data(), 1, line.size(), f);
    std::fputc('\n', f);
    std::fclose(f);
  }
}

}  // namespace engine
