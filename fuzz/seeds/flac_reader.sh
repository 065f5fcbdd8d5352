encode 0.1 -metadata_header_padding 16 -frame_size 64 -metadata title=Title -metadata track=3/12 tagged.flac
encode 0.1 -metadata_header_padding 0 -frame_size 192 -ac 1 -f flac - >piped.flac
ffmpeg -nostdin -v error -i tagged.flac -f lavfi -i color=s=2x2:d=0.04 -map 0 -map 1 -c:a copy -c:v png \
  -disposition:v attached_pic picture.flac
borrow flac
