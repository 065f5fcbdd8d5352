encode 0.3 -c:a wmav2 -b:a 64k high-rate.wav
encode 0.3 -c:a wmav2 -b:a 32k mid-rate.wav
encode 0.3 -c:a wmav1 -b:a 32k -ar 22050 -ac 1 v1.wav
for file in "$VEMO_TEST_VECTORS"/wma/*.{wma,wmv,asf} "$VEMO_TEST_VECTORS"/wmapro/*.wma; do
  [[ -f $file ]] || continue
  ffmpeg -nostdin -v quiet -i "$file" -map 0:a:0 -c copy -bitexact -map_metadata -1 -fs 6000 "$(basename "$file").wav" || true
done

# No encoder writes the extension layers. These are the streams of the layers' tests, with short packets; they are
# remade, after the tests' writers change, by
#   rm fuzz/seeds/wma_layers/* && VEMO_WMA_SEEDS=fuzz/seeds/wma_layers build/release/bin/wma_tests \
#     --gtest_filter='BasePlus*:Peaks*:WmaChannelExt*:WmaTileRing*:FrequencyExtension*:-*Survives*:*EndsEarly*'
cp "$(dirname "${BASH_SOURCE[0]}")"/wma_layers/* .
for file in *plus1*.wav; do
  [[ -f $file ]] && { head -c 6 "$file" && printf '\1' && tail -c +8 "$file"; } >"stand-in-$file" || true
done
