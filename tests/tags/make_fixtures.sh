#!/bin/sh
# Writes one small, untagged audio file per format into the folder given:
# sine.wav, sine.flac, sine.mp3, sine_aac.m4a, sine_alac.m4a, sine.wma,
# sine.aif, sine.ape, alac_mono22k.m4a. Needs ffmpeg, flac and lame. The APE file is a copy of
# data/sine.ape (Debian has no APE encoder in its ffmpeg; that file was made
# with the Java Monkey's Audio port: "java -jar /usr/share/java/jmac.jar c2
# sine.wav sine.ape" from a 1 s 440 Hz stereo sine made by ffmpeg).
set -eu
out="$1"
here="$(cd "$(dirname "$0")" && pwd)"
mkdir -p "$out"
cd "$out"
ff() { ffmpeg -nostdin -hide_banner -loglevel error -y "$@"; }
ff -f lavfi -i "sine=frequency=440:duration=1" -ar 44100 -ac 2 -c:a pcm_s16le -map_metadata -1 -fflags +bitexact -flags:a +bitexact sine.wav
flac -s -f -o sine.flac sine.wav
lame --quiet --noreplaygain -b 128 sine.wav sine.mp3
ff -i sine.wav -c:a aac -b:a 64k -map_metadata -1 sine_aac.m4a
ff -i sine.wav -c:a alac -map_metadata -1 sine_alac.m4a
# Mono 22,050 Hz ALAC with a bit-rate box in its sample description (newer
# FFmpeg writes one by default): TagLib 1.13 then finds no codec and a rate of 0.
ff -f lavfi -i "sine=frequency=440:duration=1:sample_rate=22050" -ac 1 -c:a alac -write_btrt 1 -map_metadata -1 alac_mono22k.m4a
ff -i sine.wav -c:a wmav2 -b:a 64k -map_metadata -1 sine.wma
ff -i sine.wav -c:a pcm_s16be -map_metadata -1 -f aiff sine.aif
cp "$here/data/sine.ape" sine.ape
