#!/bin/sh
# Takes a screenshot of every dialog pddialogs shows, on a running X display:
#   tools/gallery/dialog_screenshots.sh BIN_DIR DISPLAY OUT_DIR
# Each dialog is shown alone, photographed once it has painted, then ended.
set -eu
bin=$1 display=$2 out=$3
mkdir -p "$out"
for name in ${NAMES:-browse-files browse-dirs change-icon colors formats document search service application access-rights menu-preview settings about search-type add-service align copy-profile}; do
    DISPLAY=$display "$bin/pddialogs" "$name" >/dev/null 2>&1 &
    pid=$!
    # wait until a window is mapped, then give it a moment to paint
    tries=0
    until DISPLAY=$display xdotool search --onlyvisible --name . >/dev/null 2>&1 || [ $tries -ge 50 ]; do
        tries=$((tries + 1)); sleep 0.1
    done
    sleep 1
    import -window root -display "$display" "$out/$name.full.png"
    convert "$out/$name.full.png" -trim +repage "$out/$name.png"
    rm -f "$out/$name.full.png"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
done
