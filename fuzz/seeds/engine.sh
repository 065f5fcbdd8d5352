borrow aac asf flac id3 mp4 mpegaudio ogg wma wmapro
encode 70 -ac 1 -ar 100 long.wav
for format in mp3 mp2 aac m4a flac ogg wma; do encode 1 -ar 22050 short.$format; done
