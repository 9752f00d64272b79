#!/bin/sh
# Writes the pictures and music of examples/sample-theme.json into DIR/sample-media and copies
# the theme next to them, so that DIR/sample-theme.json is ready to play:
#   examples/make-sample-media.sh build/sample && kinora snapshot build/sample/sample-theme.json --at 0,1.5,3 -o shots
# Everything is generated with the ffmpeg tool; nothing here is taken from elsewhere.
set -eu
out=${1:?usage: make-sample-media.sh DIR}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out/sample-media"
media="$out/sample-media"
# Every file is the same at every run (tests compare pictures made from them): the gradient
# sources get a fixed seed and points inside the picture (one on the edge counts as unset and is
# drawn at random), and the clip is encoded on one thread.
ff() { ffmpeg -v error -y "$@"; }

# A dusk sky: deep blue at the top left fading to warm orange.
ff -f lavfi -i "gradients=s=720x1280:c0=0x1e3c72:c1=0xf2a65a:x0=0:y0=0:x1=719:y1=1279:nb_colors=2:seed=1,format=rgb24" \
   -frames:v 1 "$media/dusk.png"
# A fractal in its own colours.
ff -f lavfi -i "mandelbrot=s=720x1280:outer=normalized_iteration_count:inner=period" -frames:v 1 "$media/fractal.png"
# A sea: light sand at the bottom, turquoise water above.
ff -f lavfi -i "gradients=s=720x1280:c0=0x40c9c6:c1=0xf3e3c0:x0=360:y0=300:x1=360:y1=1200:nb_colors=2:seed=1,format=rgb24" \
   -frames:v 1 "$media/sea.png"
# 4.5 s of a plucked tune, a note every half second (so the equalizers and beat effects have
# something to follow): three pictures at 1.5 s each.
ff -f lavfi -i "aevalsrc='0.6*sin(2*PI*t*(220+110*mod(floor(t*2),4)))*exp(-5*mod(t,0.5))':s=48000:d=4.5" \
   -ac 2 "$media/music.wav"
# The first 2 s of the same tune: the sample host sessions save short videos.
ff -f lavfi -i "aevalsrc='0.6*sin(2*PI*t*(220+110*mod(floor(t*2),4)))*exp(-5*mod(t,0.5))':s=48000:d=2" \
   -ac 2 "$media/short.wav"

# A 2 s portrait video of drifting colours, for a background video picked by the user.
ff -f lavfi -i "gradients=s=360x640:r=30:d=2:speed=0.05:c0=0x1e3c72:c1=0xf2a65a:c2=0x40c9c6:seed=1" \
   -c:v libx264 -threads 1 -pix_fmt yuv420p -an "$media/clip.mp4"

cp "$here/sample-theme.json" "$out/sample-theme.json"
