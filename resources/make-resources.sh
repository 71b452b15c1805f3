#!/usr/bin/env bash
# Makes the application's resources: the two pictures of Tollywump (drawn with cairo by
# generator/draw-tollywump.cpp) and the ten sounds (speech from espeak-ng, effects from sox).
# The results are committed, so building never needs this; run it again after changing it.
# Needs: a C++ compiler, pkg-config, cairo and gdk-pixbuf headers, espeak-ng, sox, ImageMagick.
set -euo pipefail
cd "$(dirname "$0")"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Pictures.
c++ -std=c++20 -O1 -o "$work/draw-tollywump" generator/draw-tollywump.cpp \
  $(pkg-config --cflags --libs cairo gdk-pixbuf-2.0)
"$work/draw-tollywump" "Tollywump.jpg" "Weird Tollywump.png"
# The application's icon: the character's head, square (ImageMagick).
convert Tollywump.jpg -crop 230x230+85+78 +repage -resize 256x256 -strip PNG24:tollywump.png

# Every sound ends up the same way: 22.05 kHz, mono, 16-bit, normalised, a short fade out.
finish() { # finish IN OUT
  sox -R "$1" -r 22050 -c 1 -b 16 "$2" norm -1 fade 0 -0 0.03
}

speak() { # speak NAME VOICE PITCH SPEED TEXT
  espeak-ng -v "$2" -p "$3" -s "$4" -w "$work/$1-raw.wav" "$5"
  # Trim the leading and trailing silence espeak leaves.
  sox -R "$work/$1-raw.wav" "$work/$1-trim.wav" silence 1 0.01 0.5% reverse silence 1 0.01 0.5% reverse
  finish "$work/$1-trim.wav" "$1.wav"
}

speak TheyTookOurJobs en-us 30 165 "They took our jobs!"
speak bbq             en    60 150 "Barbecue!"
speak bitch           en-us 80 140 "Witch!"
speak holy            en    45 140 "Holy cow!"
speak thelaw          en-us 20 130 "I am the law!"
speak Hey             en    70 160 "Hey!"

# Burp: a low, sliding buzz that wobbles.
sox -R -n "$work/burp.wav" synth 0.75 sawtooth 110-55 tremolo 22 70 lowpass 700 fade q 0.03 0.75 0.25
finish "$work/burp.wav" Burp.wav

# Fart: brown noise chopped by a fast square wave, very low.
sox -R -n "$work/fart.wav" synth 0.9 brownnoise synth 0.9 square amod 38-24 lowpass 260 \
  fade q 0.02 0.9 0.3
finish "$work/fart.wav" Fart.wav

# Reload: two clicks, then the slide snapping home.
sox -R -n "$work/click.wav" synth 0.03 whitenoise gain -6 highpass 2500 fade q 0 0.03 0.028
sox -R -n "$work/clack.wav" synth 0.08 whitenoise bandpass 1200 400h fade q 0 0.08 0.07
sox -R -n -r 48000 -c 1 "$work/gap.wav" trim 0 0.12
sox -R "$work/click.wav" "$work/gap.wav" "$work/click.wav" "$work/gap.wav" "$work/clack.wav" "$work/reload.wav"
finish "$work/reload.wav" reload.wav

# Shoot: a sharp bang with a low tail.
sox -R -n "$work/bang.wav" synth 0.7 whitenoise lowpass 1800 overdrive 20 fade q 0.002 0.7 0.65
finish "$work/bang.wav" shoot.wav

for f in *.wav; do
  printf '%-22s %ss\n' "$f" "$(soxi -D "$f")"
done
