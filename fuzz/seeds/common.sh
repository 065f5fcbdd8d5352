# What the seed recipes share. Each recipe is run in an empty folder and fills it.

# borrow FAMILY...: the start of each file of those families of test vectors, when they are at hand.
borrow() {
  local family file
  for family; do
    [[ -d $VEMO_TEST_VECTORS/$family ]] || continue
    while read -r file; do
      head -c 65536 "$file" >"$family-$(basename "$file")"
    done < <(find "$VEMO_TEST_VECTORS/$family" -type f -not -name 'README*' -not -name '*.pcm')
  done
}

# encode SECONDS FFMPEG_OUTPUT_OPTION... FILE: a stretch of a real song.
encode() {
  ffmpeg -nostdin -v error -ss 60 -t "$1" -i /usr/share/scummvm/drascula/audio/track2.ogg "${@:2}"
}
