// gallery_pickers [--out <folder>]: writes <scene>_<light|dark>.png for every picker scene.
#include "gallery_harness.h"
#include "scenes.h"

int main(int argc, char** argv) {
  return gallery_common::run(argc, argv, "gallery_pickers", "gallery-pickers-out",
                             gallery_pickers::scenes());
}
