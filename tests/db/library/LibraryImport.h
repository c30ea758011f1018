#pragma once
// Imports track records into the titles of a test library.
#include "DBTitles.h"
#include "TemplateFixture.h"

namespace dblibtest {

inline void ImportTracks(TDBTitles& fTitles, const QList<TAudioDataRead>& fTracks) {
    fTitles.ImportDataStart(false);
    for (const TAudioDataRead& t : fTracks)
        EXPECT_TRUE(fTitles.CB_InsertaRecord(t.FilePath, t)) << t.FilePath.toStdString();
    fTitles.ImportDataFinish();
}

} // namespace dblibtest
