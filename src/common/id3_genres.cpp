/*
 * Turns a genre number into text for the tag block's genre slot. The number is the index into one
 * constant table, so the order of the names carries the meaning: 17 gives "Rock". The size check
 * at compile time catches a dropped or added name, or a lost comma that joins two, but not two
 * names that changed places.
 */
#include <iterator>

#include "common/id3.h"

namespace vemo::id3 {
namespace {

// The list of ID3v1 and, from 80 on, its extensions. The misspellings are the list's own.
// clang-format off
constexpr const char* genre_names[] = {
    "Blues", "Classic Rock", "Country", "Dance", "Disco", "Funk", "Grunge", "Hip-Hop", "Jazz", "Metal",
    "New Age", "Oldies", "Other", "Pop", "R&B", "Rap", "Reggae", "Rock", "Techno", "Industrial",
    "Alternative", "Ska", "Death Metal", "Pranks", "Soundtrack", "Euro-Techno", "Ambient", "Trip-Hop",
    "Vocal", "Jazz+Funk", "Fusion", "Trance", "Classical", "Instrumental", "Acid", "House", "Game",
    "Sound Clip", "Gospel", "Noise", "AlternRock", "Bass", "Soul", "Punk", "Space", "Meditative",
    "Instrumental Pop", "Instrumental Rock", "Ethnic", "Gothic", "Darkwave", "Techno-Industrial",
    "Electronic", "Pop-Folk", "Eurodance", "Dream", "Southern Rock", "Comedy", "Cult", "Gangsta", "Top 40",
    "Christian Rap", "Pop/Funk", "Jungle", "Native American", "Cabaret", "New Wave", "Psychadelic", "Rave",
    "Showtunes", "Trailer", "Lo-Fi", "Tribal", "Acid Punk", "Acid Jazz", "Polka", "Retro", "Musical",
    "Rock & Roll", "Hard Rock", "Folk", "Folk-Rock", "National Folk", "Swing", "Fast Fusion", "Bebob",
    "Latin", "Revival", "Celtic", "Bluegrass", "Avantgarde", "Gothic Rock", "Progressive Rock",
    "Psychedelic Rock", "Symphonic Rock", "Slow Rock", "Big Band", "Chorus", "Easy Listening", "Acoustic",
    "Humour", "Speech", "Chanson", "Opera", "Chamber Music", "Sonata", "Symphony", "Booty Bass", "Primus",
    "Porn Groove", "Satire", "Slow Jam", "Club", "Tango", "Samba", "Folklore", "Ballad", "Power Ballad",
    "Rhythmic Soul", "Freestyle", "Duet", "Punk Rock", "Drum Solo", "A capella", "Euro-House", "Dance Hall",
    "Goa", "Drum & Bass", "Club-House", "Hardcore", "Terror", "Indie", "BritPop", "Afro-Punk", "Polsk Punk",
    "Beat", "Christian Gangsta Rap", "Heavy Metal", "Black Metal", "Crossover", "Contemporary Christian",
    "Christian Rock", "Merengue", "Salsa", "Thrash Metal", "Anime", "JPop", "Synthpop",
};
// clang-format on
static_assert(std::size(genre_names) == 148);

}  // namespace

// Both the "(17)" references of ID3v2 genre frames and the last byte of an ID3v1 tag end up here.
void set_genre(TagBlock& tags, uint32_t number) {
  // The unsigned type lets one comparison guard the index: 147 is "Synthpop", while 148 and above
  // leave the slot empty, so a later genre can still fill it.
  if (tags.genre.text || number >= std::size(genre_names)) return;
  // All names are plain ASCII, which Latin-1 represents unchanged.
  TagBlock::set_text(tags.genre, ZCMN_TEXT_LATIN1, bytes_of(genre_names[number]));
}

}  // namespace vemo::id3
