#!/usr/bin/env bash
# Installs the theme fonts and the fallback fonts from the font packages pinned in
# package.json / package-lock.json, and puts the chosen files under files/ as
# <font name>.woff plus <font name>-<subset>.woff for extra script subsets.
# Idempotent and silent when every file is already in place.
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
FILES="$HERE/files"
SRC="$HERE/node_modules/@fontsource"

# target file (in files/) → source file (under node_modules/@fontsource/)
MAP=(
  "exo.woff                  exo/files/exo-latin-400-normal.woff"
  "exo-latin-ext.woff        exo/files/exo-latin-ext-400-normal.woff"
  "indieflower.woff          indie-flower/files/indie-flower-latin-400-normal.woff"
  "indieflower-latin-ext.woff indie-flower/files/indie-flower-latin-ext-400-normal.woff"
  "josefinsans.woff          josefin-sans/files/josefin-sans-latin-400-normal.woff"
  "josefinsans-latin-ext.woff josefin-sans/files/josefin-sans-latin-ext-400-normal.woff"
  "quicksand.woff            quicksand/files/quicksand-latin-400-normal.woff"
  "quicksand-latin-ext.woff  quicksand/files/quicksand-latin-ext-400-normal.woff"
  "satisfy.woff              satisfy/files/satisfy-latin-400-normal.woff"
  "sniglet.woff              sniglet/files/sniglet-latin-400-normal.woff"
  "sniglet-latin-ext.woff    sniglet/files/sniglet-latin-ext-400-normal.woff"
  "notosans.woff             noto-sans/files/noto-sans-latin-400-normal.woff"
  "notosans-latin-ext.woff   noto-sans/files/noto-sans-latin-ext-400-normal.woff"
  "notosans-cyrillic.woff    noto-sans/files/noto-sans-cyrillic-400-normal.woff"
  "notosans-greek.woff       noto-sans/files/noto-sans-greek-400-normal.woff"
  "notosans-devanagari.woff  noto-sans/files/noto-sans-devanagari-400-normal.woff"
  "notosans-vietnamese.woff  noto-sans/files/noto-sans-vietnamese-400-normal.woff"
  "notosans-arabic.woff      noto-sans-arabic/files/noto-sans-arabic-arabic-400-normal.woff"
)

# The colour emoji font comes from the Debian package fonts-noto-color-emoji (a bitmap font
# FreeType draws in colour); the npm packages carry it only in forms FreeType cannot colour.
EMOJI_SOURCE="${KINORA_EMOJI_FONT:-/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf}"
install_emoji() {
  if [ ! -s "$FILES/emoji.ttf" ] || [ "$EMOJI_SOURCE" -nt "$FILES/emoji.ttf" ]; then
    if [ -s "$EMOJI_SOURCE" ]; then
      mkdir -p "$FILES"
      cp -f "$EMOJI_SOURCE" "$FILES/emoji.ttf"
    else
      echo "fonts: $EMOJI_SOURCE is missing (Debian package fonts-noto-color-emoji); emoji will not show" >&2
    fi
  fi
}
install_emoji

all_present() {
  local entry target
  for entry in "${MAP[@]}"; do
    read -r target _ <<<"$entry"
    [ -s "$FILES/$target" ] || return 1
  done
  # A lock file newer than the installed copy means the pins changed.
  [ "$HERE/package-lock.json" -ot "$FILES/.installed" ] || return 1
}

all_present && exit 0

if ! command -v npm >/dev/null 2>&1; then
  echo "fonts: npm is needed to install the fonts" >&2
  exit 1
fi
npm ci --prefix "$HERE" --no-audit --no-fund --ignore-scripts --silent >/dev/null

mkdir -p "$FILES"
for entry in "${MAP[@]}"; do
  read -r target source <<<"$entry"
  if [ ! -s "$SRC/$source" ]; then
    echo "fonts: $source is missing from the installed packages" >&2
    exit 1
  fi
  cp -f "$SRC/$source" "$FILES/$target"
done
for package in "$SRC"/*/; do
  cp -f "$package/LICENSE" "$FILES/LICENSE-$(basename "$package")" 2>/dev/null || true
done
touch "$FILES/.installed"
echo "fonts: installed ${#MAP[@]} font files into assets/fonts/files" >&2
