borrow ogg
encode 20 -ac 1 -ar 8000 -c:a libvorbis -q:a 0 -metadata title=Song -metadata track=3/9 song.ogg
encode 0.5 -ac 1 -ar 8000 -c:a flac -f ogg song.oga
pattern=(ffmpeg -nostdin -v error -f lavfi -i testsrc=d=8:s=32x32:r=5)
"${pattern[@]}" -c:v libtheora -g 12 pattern.ogv
"${pattern[@]}" -c:v mpeg4 -vtag XVID -g 12 pattern.avi
encode 2 -b:a 32k song.mp3
ogmmerge -o mixed.ogm pattern.avi song.mp3 >/dev/null 2>&1
rm pattern.avi song.mp3
