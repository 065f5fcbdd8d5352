encode 0.3 -b:a 64k -write_id3v2 1 -write_apetag 1 -metadata title=Title tagged.aac
encode 12 -ac 1 -ar 8000 -b:a 4k long.aac

# A variable-rate ADIF header for one channel pair at 44,100 Hz, and raw data blocks.
encode 0.3 -b:a 64k -map 0 -c:a aac -f data blocks
{ printf 'ADIF\x10\x1f\x40\x00\x0a\x08\x00\x00\x40\x00' && cat blocks; } >pair.adif
rm blocks

borrow aac
rm -f ./*.mp4
truncate -s '<6000' ./*
