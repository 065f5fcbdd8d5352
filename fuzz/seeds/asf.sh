encode 1 -c:a wmav2 -b:a 32k -metadata title=Title -metadata album=Album -metadata track=3 plain.wma
encode 1 -c:a wmav2 -b:a 32k -packet_size 200 small-packets.wma
encode 1 -map 0 -map 0 -c:a wmav2 -b:a 32k -packet_size 400 -metadata:s:0 language=ger two-streams.wma
encode 3 -f lavfi -i testsrc=s=16x16:r=5:d=3 -ac 1 -ar 8000 -c:a wmav2 -b:a 24k -c:v wmv2 -g 5 -packet_size 400 index.wmv
borrow asf
