#!/usr/bin/env bash
# The layer check on small trees made here: each case adds one source to a tree that keeps
# to its layers and says whether the check must refuse it, naming file, line and header.
# Usage: check_layers_test.sh CHECK-SCRIPT
set -uo pipefail
check="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A tree that keeps to its layers: a physics header that carries Bullet, its world, a game
# file using the physics module's public header, and a header in each game folder.
base() {
  local t="$1"
  mkdir -p "$t/src/core" "$t/src/platform/physics" "$t/src/bike"
  local g
  for g in storage/DataStore ads/AdManager run/LevelRun bike/BikeMenu track/SoundManger ui/UIManager1 \
    ui/RideEvents replay/RideFile multiplayer/LobbyMenu; do
    mkdir -p "$t/src/${g%/*}"
    printf '#pragma once\n#include "core/Math.hpp"\n' >"$t/src/$g.hpp"
  done
  printf '#pragma once\n#include <btBulletDynamicsCommon.h>\n' >"$t/src/platform/physics/BulletWorld.hpp"
  printf '#pragma once\n#include "core/Math.hpp"\n' >"$t/src/platform/physics/PhysicsWorld.hpp"
  printf '#include "platform/physics/BulletWorld.hpp"\n#include "platform/physics/PhysicsWorld.hpp"\n' \
    >"$t/src/platform/physics/World.cpp"
  printf '#pragma once\n#include <cmath>\n' >"$t/src/core/Math.hpp"
  printf '#include "platform/physics/PhysicsWorld.hpp"\n#include <vector>\n' >"$t/src/bike/Ride.cpp"
}

# expected outcome | file under src/ | the include on its line 2 (line 1 is a comment) |
# what the refusal must also say (optional)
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
  # The game folders' order, lowest first: storage, ads, run, bike, track, ui, then the
  # peers replay and multiplayer.
  "refused|bike/Rider.cpp|#include \"ui/UIManager1.hpp\"|from src/bike up to src/ui"
  "refused|bike/Crash.cpp|#include \"track/SoundManger.hpp\"|from src/bike up to src/track"
  "refused|track/Ramp.hpp|#include \"ui/UIManager1.hpp\""
  "refused|storage/Disk.cpp|#include \"run/LevelRun.hpp\""
  "refused|run/Gate.cpp|#include \"bike/BikeMenu.hpp\"|from src/run up to src/bike"
  "refused|ads/Card.cpp|#include \"ui/UIManager1.hpp\""
  "refused|ui/Page.cpp|#include \"replay/RideFile.hpp\""
  "refused|replay/Race.cpp|#include \"multiplayer/LobbyMenu.hpp\"|into its peer src/multiplayer"
  "refused|multiplayer/Ghost.cpp|#include \"replay/RideFile.hpp\""
  "refused|records/Board.cpp|#include \"bike/BikeMenu.hpp\"|src/records has no place in their order"
  "allowed|track/Ramp.cpp|#include \"bike/BikeMenu.hpp\""
  "allowed|bike/Gate.cpp|#include \"run/LevelRun.hpp\""
  "allowed|run/Level.cpp|#include \"storage/DataStore.hpp\""
  "allowed|ads/Pacing.cpp|#include \"storage/DataStore.hpp\""
  "allowed|ui/Shop.cpp|#include \"ads/AdManager.hpp\""
  "allowed|replay/Director.cpp|#include \"ui/RideEvents.hpp\""
  # The menu controller's class is the menu's own.
  "refused|replay/Player.cpp|#include \"ui/UIManager1.hpp\"|a header src/ui keeps to itself"
  "refused|multiplayer/Lobby.hpp|#include \"ui/UIManager1TrackMenu.hpp\"|a header src/ui keeps to itself"
  "allowed|ui/Garage.cpp|#include \"ui/UIManager1.hpp\""
  "allowed|multiplayer/Race.cpp|#include \"track/SoundManger.hpp\""
  "allowed|records/Board.cpp|#include \"core/Math.hpp\""
  "allowed|bike/Rider.cpp|#include \"bike/BikeMenu.hpp\""
)

passed=0
failed=0
n=0
for c in "${cases[@]}"; do
  IFS='|' read -r expect file text says <<<"$c"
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
    [ -z "$says" ] || grep -qF "$says" <<<"$out" || ok=0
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
