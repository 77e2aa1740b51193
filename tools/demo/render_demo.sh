#!/usr/bin/env bash
# Renders the demo: a bass and pad loop at 120 BPM ducked by a kick, once with the kick on the
# effect's side chain and once from a Transmitter on the kick's own track, then tells how much
# each band was ducked. Usage: render_demo.sh BUILD_FOLDER OUTPUT_FOLDER
set -euo pipefail
build=${1:-build}
out=${2:-out/demo}
host="$build/tools/host/yuf_host"
audio="$build/tools/demo/yuf_demo_audio"
module="$build/module/YUF_Duckband.so"
split=250

mkdir -p "$out"
"$audio" generate "$out" --tempo 120 --seconds 8

session=(--module "$module" --tempo 120 --block 512)
# Audio triggers; the steep crossover at $split Hz; the low band (the bass) ducked fully, the high
# band (the pad) by half and shorter.
effect=(--plugin "YUF Duckband" --in "$out/loop.wav" --set TRIGGERMODE=0 --set FILTERTYPE=2
        --set SPLIT_FREQ=$split --set STRENGTH_HI=0.5 --set RELEASTIME_HI=150)

echo "Rendering the loop ducked by the kick on the effect's side chain"
"$host" "${session[@]}" --track loop "${effect[@]}" --sidechain "$out/kick.wav" --aux-input \
  --out "$out/ducked_by_sidechain.wav" --save-state "$out/sidechain_state.bin"

echo "Rendering it again from the saved state, through the in-house and the VST 2 entry points"
for road in inhouse vst2; do
  "$host" "${session[@]}" --road $road --track loop --plugin "YUF Duckband" --in "$out/loop.wav" \
    --sidechain "$out/kick.wav" --load-state "$out/sidechain_state.bin" --out "$out/restored_$road.wav"
done

echo "Rendering the loop ducked by the kick through a Transmitter on the kick's track"
"$host" "${session[@]}" --compensate \
  --track kick --plugin "YUF Transmitter" --in "$out/kick.wav" --out "$out/kick_through_transmitter.wav" \
  --track loop --after kick "${effect[@]}" --out "$out/ducked_by_transmitter.wav"

echo
"$audio" measure "$out/loop.wav" "$out/ducked_by_sidechain.wav" $split "Side-chain trigger"
"$audio" measure "$out/loop.wav" "$out/ducked_by_transmitter.wav" $split "Transmitter trigger"
"$audio" measure "$out/loop.wav" "$out/restored_vst2.wav" $split "Side-chain trigger, VST 2"
if cmp -s "$out/restored_inhouse.wav" "$out/restored_vst2.wav"; then
  echo "The VST 2 render equals the in-house render sample for sample."
else
  echo "The VST 2 render differs from the in-house render." >&2
  exit 1
fi
echo
echo "The WAV files are in $out/ (kick.wav and loop.wav are the generated inputs)."
