encode 0.3 -b:a 128k stereo.aac
encode 0.3 -b:a 32k intensity.aac
encode 0.5 -ac 1 -ar 8000 -b:a 16k mono.aac
encode 0.2 -ac 6 -b:a 192k surround.aac
encode 0.2 -ac 3 -aac_pce 1 -b:a 96k program.aac

# Short stretches of the test vectors, from their start and from further in, where the rarer tools begin.
for file in "$VEMO_TEST_VECTORS"/aac/*.aac; do
  for start in 0 5 9 17; do
    ffmpeg -nostdin -v quiet -i "$file" -ss $start -frames:a 8 -c copy "$start-$(basename "$file")" || true
  done
done
find . -empty -delete

# Those with SBR also in each mode, which a last byte chooses: SBR and PS to stereo, SBR only, neither.
for file in *sbr-*.aac *ps-*.aac; do
  [[ -f $file ]] || continue
  for choice in 7 2 0; do
    { cat "$file" && printf '%b' "\\0$choice"; } >"mode-$choice-$file"
  done
done
