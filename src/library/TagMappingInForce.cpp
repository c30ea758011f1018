/*
 * Assembles a whole mapping in a local object, from the defaults up, and installs it with a single
 * call at the end.
 */
#include "TagMappingInForce.h"

#include "IniFile.h"
#include "TagMapping.h"

namespace quorvel::library {

void PutTagMappingInForce(const QString& fIniFile, const QString& fLibraryFile) {
    TTagMapping mapping = TTagMapping::Defaults();
    TIniFile ini(fIniFile);
    if (ini.Load())
        for (TFrameTable* t : {&mapping.Flac, &mapping.Mp3, &mapping.Wav, &mapping.Aif, &mapping.Wma})
            quorvel::ReadFrameTable(ini, *t);
    // Outside the if: it takes the path, not ini, so a failed Load does not skip it.
    quorvel::ReadCustomLabels(fIniFile, fLibraryFile.isEmpty() ? QStringLiteral("NONE") : fLibraryFile,
                              mapping.Custom);
    quorvel::SetCurrentTagMapping(mapping);
}

} // namespace quorvel::library
