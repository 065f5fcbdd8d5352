# What the seed recipes share. Each recipe is run in an empty folder and fills it.

# The fuzzers take inputs of up to 64 KiB.
seed_size=65536

# bytes FILE OFFSET [COUNT]: COUNT bytes of the file from OFFSET, or all that follow.
bytes() {
  dd if="$1" bs=64K iflag=skip_bytes,count_bytes skip="$2" ${3+count="$3"} status=none
}

# be32 FILE OFFSET: the big-endian word at OFFSET.
be32() {
  od -An -tu1 -j "$2" -N 4 "$1" | awk '{ print (($1 * 256 + $2) * 256 + $3) * 256 + $4 }'
}

# unhex HEX: the bytes that HEX spells.
unhex() {
  printf "$(sed 's/../\\x&/g' <<<"$1")"
}

# word DIGITS VALUE: VALUE as a big-endian word of DIGITS hexadecimal digits.
word() {
  unhex "$(printf "%0$1x" "$2")"
}

# shrink_boxes FILE: the top-level boxes of an MP4 file with its media data cut to 4 KiB a box, their sizes
# mended, and from the first box that cannot be walked the rest as it is. A movie or fragments that lie far
# into the file then fit in a seed.
shrink_boxes() {
  local file=$1 offset=0 size header=8 total type
  total=$(stat -c %s "$file")
  while ((offset + 16 <= total)); do
    size=$(be32 "$file" "$offset") type=$(bytes "$file" $((offset + 4)) 4)
    if ((size == 1)); then
      size=$(($(be32 "$file" $((offset + 8))) << 32 | $(be32 "$file" $((offset + 12)))))
      header=16
    fi
    ((size >= header && offset + size <= total)) || break
    if [[ $type == mdat || $type == free ]] && ((size > 4096)); then
      if ((header == 16)); then word 8 1 && bytes "$file" $((offset + 4)) 4 && word 16 4096; else
        word 8 4096 && bytes "$file" $((offset + 4)) 4; fi
      bytes "$file" $((offset + header)) $((4096 - header))
    else
      bytes "$file" "$offset" "$size"
    fi
    offset=$((offset + size)) header=8
  done
  bytes "$file" "$offset"
}

# borrow FAMILY...: the start of each file of those families of test vectors, when they are at hand. An MP4
# file that is longer than a seed also comes with its boxes shrunk.
borrow() {
  local family file name
  for family; do
    [[ -d $VEMO_TEST_VECTORS/$family ]] || continue
    while read -r file; do
      name=$family-$(basename "$file")
      head -c $seed_size "$file" >"$name"
      if (($(stat -c %s "$file") > seed_size)) && [[ $(od -An -c -j 4 -N 4 "$file" | tr -d ' ') == ftyp ]]; then
        shrink_boxes "$file" >"boxes-$name"
        truncate -s "<$seed_size" "boxes-$name"
      fi
    done < <(find "$VEMO_TEST_VECTORS/$family" -type f -not -name 'README*' -not -name '*.pcm')
  done
}

# slice FAMILY SIZE: pieces of SIZE bytes of each file of a family of test vectors, from its start to its end,
# for decoders that take a stream from anywhere: a tool that a file uses only late is then in a seed.
slice() {
  local file offset size
  [[ -d $VEMO_TEST_VECTORS/$1 ]] || return 0
  while read -r file; do
    size=$(stat -c %s "$file")
    for ((offset = 0; offset < size; offset += $2)); do
      bytes "$file" "$offset" "$2" >"$1-$offset-$(basename "$file")"
    done
  done < <(find "$VEMO_TEST_VECTORS/$1" -type f -not -name 'README*' -not -name '*.pcm')
}

# encode SECONDS FFMPEG_OUTPUT_OPTION... FILE: a stretch of a real song.
encode() {
  ffmpeg -nostdin -v error -ss 60 -t "$1" -i /usr/share/scummvm/drascula/audio/track2.ogg "${@:2}"
}
