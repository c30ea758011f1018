/*
 * Two constant tables pair column names of TITLES with tags of the track record, one for text
 * columns and one for integer columns. They are plain arrays to be walked in order, and no tag or
 * column occurs twice across them, so a match on either side is unambiguous.
 */
#pragma once
// TITLES text columns filled from a tag of the track record, in column order.
#include "TagTypes.h"

namespace quorvel::titles {

// Column points to a string literal, so it stays valid for the whole run.
struct TTagColumn {
    const char* Column;
    TEnumTags Tag;
};

// Column and tag names do not always agree: PERIOD goes with etEpoque, FYEAR with etYear and
// COMMENT with etComments. Take one from the other through the table. Keep the order when adding a
// row, as the rows follow that of the columns.
inline constexpr TTagColumn kTagColumns[] = {{"ARTIST", etArtist},
                                             {"ALBUM", etAlbum},
                                             {"INSTRUMENTS", etInstruments},
                                             {"PERIOD", etEpoque},
                                             {"COMPOSER", etComposer},
                                             {"FYEAR", etYear},
                                             {"GENRE", etGenre},
                                             {"ALBUMARTIST", etAlbumArtists},
                                             {"COMMENT", etComments},
                                             {"COMPOSITION", etComposition},
                                             {"TITLE", etTitle},
                                             {"ISRC", etISRC},
                                             {"RATING", etRating},
                                             {"GROUPING", etGrouping},
                                             {"PICTUREFILENAME", etPictureFileName},
                                             {"PUBLISHER", etPublisher},
                                             {"TECH", ettech},
                                             {"CUST1", etcust1},
                                             {"CUST2", etcust2},
                                             {"CUST3", etcust3},
                                             {"CUST4", etcust4},
                                             {"CUST5", etcust5},
                                             {"CUST6", etcust6}};

// Integer columns read back as the text of their tag.
inline constexpr TTagColumn kNumberColumns[] = {{"TRACKNUMBER", etTrackNumber},
                                                {"TRACKCOUNT", etTrackCount},
                                                {"CDNUMBER", etCDNumber},
                                                {"CDCOUNT", etCDCount}};

} // namespace quorvel::titles
