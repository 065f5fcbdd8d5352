# Nearly any bytes are BSAC frames, so pieces of a compressed song will do.
encode 2 -c:a libmp3lame -b:a 128k song.mp3
split -b 700 song.mp3 piece-
rm song.mp3
