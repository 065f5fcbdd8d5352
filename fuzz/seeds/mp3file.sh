borrow id3
encode 6 -ar 8000 -b:a 8k -metadata title=Title -metadata track=3/12 -metadata genre='(17)' indexed.mp3
encode 1 -q:a 9 -id3v2_version 3 -write_id3v1 1 -metadata artist=Ärtist vbr.mp3
encode 0.5 -b:a 64k layer2.mp2
