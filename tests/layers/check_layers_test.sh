#!/usr/bin/env bash
# The layer check on small trees made here: each case adds one source to a tree that keeps
# to its layers and says whether the check must refuse it, naming file, line and header.
# Usage: check_layers_test.sh CHECK-SCRIPT
set -uo pipefail
check="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A tree that keeps to its layers: a physics header that carries Bullet, its world, and a
# game file using the physics module's public header.
base() {
  local t="$1"
  mkdir -p "$t/src/core" "$t/src/platform/physics" "$t/src/bike"
  printf '#pragma once\n#include <btBulletDynamicsCommon.h>\n' >"$t/src/platform/physics/BulletWorld.hpp"
  printf '#pragma once\n#include "core/Math.hpp"\n' >"$t/src/platform/physics/PhysicsWorld.hpp"
  printf '#include "platform/physics/BulletWorld.hpp"\n#include "platform/physics/PhysicsWorld.hpp"\n' \
    >"$t/src/platform/physics/World.cpp"
  printf '#pragma once\n#include <cmath>\n' >"$t/src/core/Math.hpp"
  printf '#include "platform/physics/PhysicsWorld.hpp"\n#include <vector>\n' >"$t/src/bike/Ride.cpp"
}

# expected outcome | file under src/ | the include on its line 2 (line 1 is a comment)
cases=(
  "refused|bike/Save.cpp|#include <sqlite3.h>"
  "refused|multiplayer/Lobby.cpp|#include <enet/enet.h>"
  "refused|ui/Hud.hpp|#include <bullet/LinearMath/btVector3.h>"
  "refused|track/Ramp.cpp|#include \"platform/physics/BulletWorld.hpp\""
  "refused|ads/Card.cpp|#include <SDL2/SDL.h>"
  "refused|storage/Disk.cpp|  #  include <btRigidBody.h>"
  "refused|core/Clock.cpp|#include <SDL.h>"
  "refused|core/Log.cpp|#include \"platform/physics/PhysicsWorld.hpp\""
  "refused|platform/scene/Loader.cpp|#include <btBulletDynamicsCommon.h>"
  "refused|platform/render/Speaker.cpp|#include <AL/al.h>"
  "refused|bike/Rider.cpp|#include <tiny_gltf.h>"
  "refused|platform/scene/Models.cpp|#include <tiny_gltf.h>"
  "refused|platform/ui/Canvas.cpp|#include \"bike/Ride.hpp\""
  "allowed|platform/prefs/Store.cpp|#include <sqlite3.h>"
  "allowed|platform/input/Keys.cpp|#include <SDL.h>"
  "allowed|platform/render/Gltf.cpp|#include <tiny_gltf.h>"
  "allowed|platform/audio/Device.cpp|#include <AL/alc.h>"
  "allowed|platform/net/Host.cpp|#include <enet/enet.h>"
  "allowed|platform/physics/Shapes.cpp|#include <BulletCollision/CollisionShapes/btBoxShape.h>"
  "allowed|bike/Lean.cpp|#include \"platform/physics/PhysicsWorld.hpp\""
  "allowed|bike/Notes.cpp|// #include <sqlite3.h> in a comment is no include"
)

passed=0
failed=0
n=0
for c in "${cases[@]}"; do
  IFS='|' read -r expect file text <<<"$c"
  n=$((n + 1))
  tree="$work/$n"
  base "$tree"
  mkdir -p "$(dirname "$tree/src/$file")"
  printf '// a source of the case\n%s\n' "$text" >"$tree/src/$file"
  out="$("$check" "$tree" 2>&1)"
  status=$?
  header="$(grep -o -E '[<"][^>"]+[>"]' <<<"$text" | head -1)"
  ok=1
  if [ "$expect" = refused ]; then
    [ "$status" = 1 ] || ok=0
    grep -qF "src/$file:2: includes $header" <<<"$out" || ok=0
    [ "$(grep -c ': includes ' <<<"$out")" = 1 ] || ok=0 # nothing else in the tree is named
  else
    [ "$status" = 0 ] || ok=0
  fi
  if [ "$ok" = 1 ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $file with '$text' should be $expect; the check said (status $status):"
    echo "$out"
  fi
done
echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
