#include "engine/win32/output.h"

#include <cstdio>
#include <iostream>

namespace engine::win32 {

void syncOutputStreams() {
  // Streams that failed while no console existed stay failed until cleared.
  std::cout.clear();
  std::cerr.clear();
  std::clog.clear();
  std::fflush(stdout);
  std::fflush(stderr);
}

}  // namespace engine::win32
