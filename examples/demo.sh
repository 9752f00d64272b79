#!/bin/sh
# The main job on the bundled example: makes the sample theme's pictures and music, then records
# the theme into out/sample-theme.mp4 with the desktop host, and shows what ffprobe reads in it.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
work="$root/build/demo"
out="${1:-$root/out/sample-theme.mp4}"
"$root/examples/make-sample-media.sh" "$work"
"$root/build/desktop/app/kinora" render "$work/sample-theme.json" -o "$out"
ffprobe -v error -show_entries stream=codec_type,codec_name,width,height,nb_frames:format=duration \
  -of compact=nokey=0 "$out"
