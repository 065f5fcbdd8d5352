encode 0.05 -bitexact -map_metadata -1 canonical.wav
encode 0.05 -ac 6 list.wav
encode 70 -ac 1 -ar 100 long.wav
