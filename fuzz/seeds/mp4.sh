borrow mp4

encode 1 -c:a aac -b:a 16k -metadata title=Title -metadata track=3/12 aac.m4a
encode 1 -c:a libmp3lame -b:a 32k mp3.mp4
encode 1 -c:a eac3 -b:a 48k eac3.mp4
encode 1 -c:a aac -b:a 16k quicktime.mov

with_video() {
  encode 1 -f lavfi -i testsrc=s=32x32:r=10:d=1 -c:a aac -b:a 12k -pix_fmt yuv420p -g 3 "$@"
}
with_video -c:v libx264 avc.mp4
with_video -c:v libx265 -x265-params log-level=none -tag:v hvc1 hevc.mp4
with_video -c:v mpeg4 -g 1 intra.mp4
with_video -c:v libx264 -movflags dash+global_sidx+frag_keyframe+skip_trailer -brand dash sidx.mp4
with_video -c:v libx264 -movflags dash+frag_keyframe+skip_trailer -brand dash many-sidx.mp4
with_video -c:v libx264 tfra.ismv
with_video -c:v libx264 -movflags frag_keyframe+empty_moov -brand dash -encryption_scheme cenc-aes-ctr \
  -encryption_key 00112233445566778899aabbccddeeff -encryption_kid 00112233445566778899aabbccddeeff cenc.mp4

# The maker's tags, which no muxer writes, added to the user data that ends the movie, the last box of the file.
encode 1 -c:a aac -b:a 16k -map_metadata -1 -bitexact plain.m4a
next_box() { echo $(($1 + $(be32 plain.m4a "$1"))); }
movie=0
until [[ $(bytes plain.m4a $((movie + 4)) 4) == moov ]]; do movie=$(next_box $movie); done
user_data=$((movie + 8))
until [[ $(bytes plain.m4a $((user_data + 4)) 4) == udta ]]; do user_data=$(next_box $user_data); done
tags=000000347a6d7461000000000000000c7a777472000000010000000c7a617574000000020000001
tags+=07a6369640000000000000003000000107a6d726450414c454d4f5353
grown() { word 8 $(($(be32 plain.m4a "$1") + ${#tags} / 2)); }
{
  bytes plain.m4a 0 $movie && grown $movie
  bytes plain.m4a $((movie + 4)) $((user_data - movie - 4)) && grown $user_data
  bytes plain.m4a $((user_data + 4)) && unhex "$tags"
} >maker-tags.m4a
rm plain.m4a
