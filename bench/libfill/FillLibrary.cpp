/*
 * Brings a library up to a wanted number of synthetic titles, or, when the count is already
 * reached, only refreshes its statistics and full-text table.
 */
#include "FillLibrary.h"

#include "DBObjectRoot.h"
#include "DBTitles.h"
#include "FTSLite.h"
#include "LibManagerPlayer.h"
#include "SyntheticLibrary.h"

namespace quorvel::bench {

bool FillSyntheticLibrary(TLibManagerPlayer& fManager, int fTitles) {
    TDBTitles* titles = fManager.Titles();
    if (titles->CountRecords() >= fTitles) {
        fManager.DBObj()->UpdateIndexStatistics(); // as the lookup rebuild ends
        // The full-text index lives in the data folder, new for each run.
        fManager.FTS()->InsertReplaceFTSTable(TDBTitles::SqlDumpToFTS(), true, false);
        return false;
    }
    // A new generator with the default seed, asked for titles in order from 0, gives the same
    // records on each run. A count below fTitles starts again at title 0.
    TSyntheticLibrary synthetic;
    titles->ActivateStringIndexes(false);
    titles->ImportDataStart(false);
    for (int i = 0; i < fTitles; ++i) {
        const TAudioDataRead r = synthetic.Title(i);
        titles->CB_InsertaRecord(r.FilePath, r);
    }
    titles->ImportDataFinish();
    titles->ActivateStringIndexes(true);
    fManager.ReCrossIndexLibrary();
    fManager.FTS()->InsertReplaceFTSTable(TDBTitles::SqlDumpToFTS(), true, false);
    return true;
}

} // namespace quorvel::bench
