slice mpegaudio 8192
for rate in 8000 22050 44100; do
  encode 0.3 -ar $rate -write_xing 0 -id3v2_version 0 layer3-$rate.mp3
done
encode 0.2 -b:a 128k layer2.mp2
# The target decodes only the first frames.
truncate -s '<8192' ./*
