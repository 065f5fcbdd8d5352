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
