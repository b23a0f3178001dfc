// gallery_shell [--out <folder>]: writes <scene>_<light|dark>.png for every shell scene.
#include "gallery_harness.h"
#include "scenes.h"

int main(int argc, char** argv) {
  return gallery_common::run(argc, argv, "gallery_shell", "gallery-shell-out",
                             gallery_shell::scenes());
}
