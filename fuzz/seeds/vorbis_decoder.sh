borrow ogg
truncate --no-create -s "<16384" ogg-* # more inputs per second
encode 0.3 -c:a libvorbis -q:a 5 stereo.ogg
encode 0.5 -ac 1 -ar 8000 -c:a libvorbis -q:a 0 mono.ogg
encode 0.3 -c:a vorbis -strict -2 equal-blocks.ogg
