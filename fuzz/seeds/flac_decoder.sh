small=(-metadata_header_padding 0 -frame_size 192)
encode 0.02 "${small[@]}" stereo.flac
encode 0.02 "${small[@]}" -ac 1 -lpc_type fixed mono-fixed.flac
encode 0.01 "${small[@]}" -ac 6 six.flac
encode 0.01 "${small[@]}" -sample_fmt s32 -ar 96000 -compression_level 12 24-bit.flac
borrow flac
