#!/bin/sh
# The main job on the bundled example: records the demo theme (the sample theme's pictures and
# music, made by the build in build/examples, with an effect of each sample package and a colour
# filter) into out/sample-theme.mp4 with the desktop host playing the host application's session
# (start scene, catalogue, theme, save at the quality view's default, 1080 x 1920), and shows what
# ffprobe reads in it. Arguments after the output go to `kinora render` (e.g. --quality low).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
out="${1:-$root/out/sample-theme.mp4}"
[ $# -gt 0 ] && shift
"$root/build/desktop/app/kinora" render "$root/build/examples/demo-theme.json" -o "$out" -y "$@"
ffprobe -v error -show_entries stream=codec_type,codec_name,width,height,nb_frames:format=duration \
  -of compact=nokey=0 "$out"
