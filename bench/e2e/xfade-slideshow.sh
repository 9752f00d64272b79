#!/bin/sh
# The peer of `kinora render` in the end-to-end benchmark: an ffmpeg slideshow of the same five
# photos, the same length (FRAMES at 30 fps) and size (W x H, 720 x 1280 unless given),
# crossfades between them,
# with the music, H.264 veryfast at 3000 kbit/s and AAC. Each photo is decoded and scaled once
# and then held (the loop filter), as a sensible ffmpeg slideshow does.
#   xfade-slideshow.sh THEME_DIR FRAMES OUT.mp4 [W H]
set -eu
dir=$1; frames=$2; out=$3; w=${4:-720}; h=${5:-1280}
d=0.5
# Five clips overlapping by d seconds: 5 L - 4 d = frames / 30.
Lf=$(( (frames + 4 * 15 + 4) / 5 ))
L=$(awk "BEGIN { print $Lf / 30 }")
f=""
for i in 0 1 2 3 4; do
  f="$f[$i]scale=$w:$h:force_original_aspect_ratio=increase,crop=$w:$h,setsar=1,format=yuv420p,loop=loop=$((Lf - 1)):size=1:start=0,fps=30,setpts=N/30/TB[v$i];"
done
o() { awk "BEGIN { print $1 * ($L - $d) }"; }
f="$f[v0][v1]xfade=transition=fade:duration=$d:offset=$(o 1)[x1];[x1][v2]xfade=transition=slideleft:duration=$d:offset=$(o 2)[x2];[x2][v3]xfade=transition=circleopen:duration=$d:offset=$(o 3)[x3];[x3][v4]xfade=transition=wipeup:duration=$d:offset=$(o 4)[x4]"
exec ffmpeg -v error -y -i "$dir/media/photo1.jpg" -i "$dir/media/photo2.jpg" -i "$dir/media/photo3.jpg" \
  -i "$dir/media/photo4.jpg" -i "$dir/media/photo5.jpg" -i "$dir/media/music.mp3" \
  -filter_complex "$f" -map "[x4]" -map 5:a -frames:v "$frames" -c:v libx264 -preset veryfast -b:v 3000k \
  -c:a aac -shortest "$out"
