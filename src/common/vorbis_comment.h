// Vorbis comments (Vorbis I, section 5), the tags of FLAC and Ogg files.
#pragma once

#include "common/bytes.h"
#include "common/tag_block.h"

namespace vemo {

// The two readers keep different keys. Both take TITLE, ARTIST, ALBUM, GENRE and TRACKNUMBER.
enum class CommentDialect {
  // Also the album artist, author, composer, lyricist, disc and compilation flag. The first text of a key
  // wins, even an empty one. The first DATE is kept as a text and gives the year.
  flac,
  // Also TOTALTRACKS. The first text that is not empty wins. The last DATE gives the year, and is not kept.
  ogg,
};

enum class CommentResult {
  complete,
  cut_short,  // a comment runs past the end; those before it were taken
  no_list,    // the vendor string or the number of comments runs past the end
};

// `body` starts at the length of the vendor string. A text for which there is no memory is left out.
CommentResult parse_vorbis_comment(Bytes body, CommentDialect dialect, TagBlock& tags);

}  // namespace vemo
