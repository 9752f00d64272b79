#!/bin/sh
# Writes the end-to-end benchmark's theme into DIR: five 12-megapixel JPEG photos (4000 x 3000,
# made with the ffmpeg tool, with fine detail so that decoding and encoding do real work),
# 10 s of MP3 music and DIR/bench-theme.json with a caption on every photo, a transition per
# photo, a colour filter and, when PACKAGES (the build's packed sample packages) holds
# particles.zip, the "hearts" particle effect.
#   bench/e2e/make-bench-theme.sh DIR [PACKAGES]
set -eu
out=${1:?usage: make-bench-theme.sh DIR [PACKAGES]}
packages=${2:-}
particle=""
if [ -n "$packages" ] && [ -f "$packages/particles.zip" ]; then
  particle="\"particle\": {\"key\": \"hearts\", \"tag\": \"love\"},
  \"particlePath\": {\"path\": \"$(cd "$packages" && pwd)/particles.zip\", \"isReload\": true},"
fi
mkdir -p "$out/media"
ff() { ffmpeg -v error -y "$@"; }
size=4000x3000
ff -f lavfi -i "mandelbrot=s=$size:outer=normalized_iteration_count:inner=period" -frames:v 1 -q:v 3 "$out/media/photo1.jpg"
ff -f lavfi -i "gradients=s=1000x750:c0=0x1e3c72:c1=0xf2a65a:c2=0x40c9c6:nb_colors=3,noise=alls=40:allf=t,scale=$size:flags=bicubic" -frames:v 1 -q:v 3 "$out/media/photo2.jpg"
ff -f lavfi -i "testsrc2=s=$size" -frames:v 1 -q:v 3 "$out/media/photo3.jpg"
ff -f lavfi -i "cellauto=s=1000x750:rule=110:random_fill_ratio=0.5,format=rgb24,scale=$size:flags=bicubic,hue=h=200:s=2" -frames:v 1 -q:v 3 "$out/media/photo4.jpg"
ff -f lavfi -i "life=s=1000x750:mold=10:r=1:ratio=0.1:death_color=#C83232:life_color=#00ff00,format=rgb24,scale=$size:flags=bicubic,noise=alls=6" -frames:v 1 -q:v 3 "$out/media/photo5.jpg"
ff -f lavfi -i "sine=frequency=220:sample_rate=44100:duration=10:beep_factor=4" -ac 2 -c:a libmp3lame -b:a 192k "$out/media/music.mp3"
cat > "$out/bench-theme.json" <<JSON
{
  "id": "bench-theme",
  "videoTheme": false,
  "audiopath": "media/music.mp3",
  "imageList": [
    {"url": "media/photo1.jpg", "text": "Evening walk", "x": "left", "y": "top",
     "fontName": "sniglet", "fontSize": "45", "fontColor": "#FFFFFF"},
    {"url": "media/photo2.jpg", "text": "Somewhere far away", "x": "center", "y": "bottom",
     "fontName": "satisfy", "fontSize": "40", "fontColor": "#FFE066"},
    {"url": "media/photo3.jpg", "text": "समुद्र तट", "x": "right", "y": "center",
     "fontName": "exo", "fontSize": "35", "fontColor": "#1E3C72CC"},
    {"url": "media/photo4.jpg", "text": "The long way home", "x": "center", "y": "top",
     "fontName": "quicksand", "fontSize": "42", "fontColor": "#FFFFFF"},
    {"url": "media/photo5.jpg", "text": "Goodnight", "x": "center", "y": "center",
     "fontName": "indieflower", "fontSize": "50", "fontColor": "#FFFFFF"}
  ],
  "transition": "fade",
  "masking": ["fade", "slideleft", "circleopen", "heart", "dissolve"],
  "filter": "vintage",
  $particle
  "speed": "3",
  "beat": "0.1",
  "isVideoSupport": false
}
JSON
