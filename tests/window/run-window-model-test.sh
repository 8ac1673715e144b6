#!/usr/bin/env bash
# The model window test: plays tests/window/model.drive in a real window under Xvfb
# (software OpenGL) and checks the screenshot: the middle rig's upper half, turned on its
# joint, reaches over to the left where a straight one would leave sky (skinning on the
# GPU), and the right rig wears the crate texture given as its renderer's "_MainTex".
#   run-window-model-test.sh GAME PNG_CHECK [OUT.png]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
game=$(realpath "$1"); check=$(realpath "$2"); out=${3:+$(realpath -m "$3")}
source "$here/window-lib.sh"
window_drive "model window test" "$here/model.drive"
if [ -n "$out" ]; then cp "$work/window-model.png" "$out"; fi
# The lit green of the rig's upper half, where only the bent rig can be.
"$check" "$work/window-model.png" 38 140 62 --box 490 180 590 290
# The crate's brown on the painted rig's lower half (its own texture is orange and blue).
"$check" "$work/window-model.png" 155 108 52 --box 910 340 1000 460
echo "model window test: passed"
