#!/usr/bin/env bash
# The CPU-made texture levels against the driver's own, in an OpenGL context under Xvfb.
#   run-window-mip-test.sh MIP_MATCH
set -euo pipefail
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
export LIBGL_ALWAYS_SOFTWARE=1
xvfb-run -a -s "-screen 0 640x480x24" "$1"
