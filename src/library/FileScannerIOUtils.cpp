/*
 * Turns masks into name tests, walks the root folders and passes the surviving paths to the list,
 * the process callback or both. Searchfiles prepares the tests, then for one root after another
 * lets walkRoot gather the accepted paths, and only after that walk drops excluded paths and runs
 * the actions. Set roots, masks, actions and callbacks before the search. A search resets the
 * counter, log and NotTaken, while the collected list grows until ClearList.
 */
#include "FileScannerIOUtils.h"

#include "FolderWalk.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

using quorvel::library::TWalkResult;

TFileScannerIOUtils::TFileScannerIOUtils(bool fSorted) : oSorted(fSorted) {
    oExcludesFolders << QStringLiteral(".AppleDouble");
    oFilesExtentions << QStringLiteral("*.*");
}

void TFileScannerIOUtils::SetActions(std::initializer_list<TEnumScanAction> fActions) {
    oActions = 0;
    for (TEnumScanAction a : fActions)
        oActions |= 1u << a;
}

void TFileScannerIOUtils::SetRootFolders(const QString& fText) {
    oRootFolders = fText.split(oDelimiter, Qt::SkipEmptyParts);
}

void TFileScannerIOUtils::SetFilesExtentions(const QString& fText) {
    const QStringList masks = fText.split(oDelimiter, Qt::SkipEmptyParts);
    oFilesExtentions = masks.isEmpty() ? QStringList{QStringLiteral("*.*")} : NormaliseMasks(masks);
}

void TFileScannerIOUtils::AddExclusion(const QString& fText) {
    // An empty text must stay out: it is contained in every path, so Searchfiles would drop them
    // all.
    if (fText.isEmpty() || oExcludesFolders.contains(fText))
        return;
    oExcludesFolders.append(fText);
    oExcludesFolders.sort();
}

QStringList TFileScannerIOUtils::NormaliseMasks(const QStringList& fMasks) {
    QStringList out;
    for (const QString& m0 : fMasks) {
        const QString m = m0.trimmed();
        if (m.isEmpty())
            continue;
        // Results start with a star, so normalising twice changes nothing; Searchfiles relies on
        // that for masks SetFilesExtentions already treated.
        out << (m.startsWith(QLatin1Char('*')) ? m : QStringLiteral("*.") + m);
    }
    return out;
}

bool TFileScannerIOUtils::acceptName(const QString& fName) const {
    if (oAll)
        return true;
    for (const QString& s : oSuffixes)
        if (fName.endsWith(s, Qt::CaseInsensitive))
            return true;
    for (const QRegularExpression& re : oPatterns)
        if (re.match(fName).hasMatch())
            return true;
    return false;
}

void TFileScannerIOUtils::addToList(const QString& fPath) {
    if (!oSorted) {
        oList.append(fPath);
        return;
    }
    auto less = [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; };
    // The binary search needs oList in this order already, which holds since paths enter the list
    // here alone. Of two paths differing only in case, the first one added stays.
    auto it = std::lower_bound(oList.begin(), oList.end(), fPath, less);
    if (it != oList.end() && it->compare(fPath, Qt::CaseInsensitive) == 0)
        return;
    oList.insert(it, fPath);
}

bool TFileScannerIOUtils::walkRoot(const QString& fRoot, bool fRecursive, QStringList& fAccepted,
                                   bool& fStopped) {
    const TWalkResult r =
        quorvel::library::WalkFolder(fRoot, fRecursive, [&](const QString& fFolder, const QString& fName) {
            if (PToStop && PToStop->Requested())
                return false;
            if (!acceptName(fName))
                return true;
            // Shows the first accepted file and then multiples of oInterval: with 500, the files
            // 1, 500 and 1000. Testing oInterval <= 1 first keeps a zero out of the modulo.
            if (CB_Display && (oCounter == 1 || oInterval <= 1 || oCounter % oInterval == 0))
                CB_Display(QStringLiteral("(%1) %2").arg(oCounter).arg(fName));
            ++oCounter;
            fAccepted.append(fFolder + fName);
            return true;
        },
        [&](const QString& fFolder, const QString& fShownName, bool fIsFolder) {
            // Folders are noted whatever the masks, since their contents go unseen; files only
            // when their escaped name matches.
            if (fIsFolder || acceptName(fShownName))
                oNotTaken.append({fFolder + fShownName, quorvel::library::NotUtf8Reason(fIsFolder)});
        },
        WalkStats);
    fStopped = r == TWalkResult::Stopped;
    // A stopped walk also returns true, so the caller has to check fStopped before using
    // fAccepted.
    return r != TWalkResult::Unreadable;
}

bool TFileScannerIOUtils::Searchfiles(bool fRecursive) {
    oCounter = 1;
    oFilesExtentions = NormaliseMasks(oFilesExtentions);
    if (oFilesExtentions.isEmpty())
        oFilesExtentions << QStringLiteral("*.*");
    oLogStream.clear();
    oNotTaken.clear();
    // "*.*" in first place also accepts names without a dot; further down the list it becomes a
    // pattern that needs one.
    oAll = oFilesExtentions.first() == QLatin1String("*.*");
    oSuffixes.clear();
    oPatterns.clear();
    for (const QString& m : oFilesExtentions) {
        const QString rest = m.mid(2);
        if (m.startsWith(QLatin1String("*.")) && !rest.contains(QLatin1Char('*')) &&
            !rest.contains(QLatin1Char('?')) && !rest.contains(QLatin1Char('[')))
            oSuffixes << m.mid(1); // ".flac"
        else
            oPatterns << QRegularExpression(QRegularExpression::wildcardToRegularExpression(
                                                m, QRegularExpression::UnanchoredWildcardConversion),
                                            QRegularExpression::CaseInsensitiveOption);
    }
    // The conversion above leaves the pattern unanchored; the group makes both anchors hold for
    // the whole of it, so "*cover?.jpg" takes "cover1.jpg" but not "cover12.jpg".
    for (QRegularExpression& re : oPatterns)
        re.setPattern(QStringLiteral("\\A(?:") + re.pattern() + QStringLiteral(")\\z"));

    for (const QString& root : std::as_const(oRootFolders)) {
        QStringList files;
        bool stopped = false;
        if (!walkRoot(root, fRecursive, files, stopped)) {
            // An unreadable root is logged and the search goes on, so a true result does not mean
            // that every root was walked.
            oLogStream += root + QStringLiteral("\r\n");
            continue;
        }
        // Stopping during the walk discards this root's gathered files; what earlier roots
        // delivered stays.
        if (stopped)
            return false;
        for (const QString& path : std::as_const(files)) {
            if (PToStop && PToStop->Requested())
                return false;
            bool excluded = false;
            // The search is case-sensitive and covers the full path, so the root folder and the
            // file name count too.
            for (const QString& ex : std::as_const(oExcludesFolders))
                if (path.contains(ex)) {
                    excluded = true;
                    break;
                }
            if (excluded)
                continue;
            if (HasAction(escaddlist))
                addToList(path);
            if (HasAction(escprocess) && CB_Process)
                CB_Process(path);
        }
    }
    // oCounter starts at 1, hence the minus one; files dropped by an exclusion are still counted.
    if (CB_Display)
        CB_Display(QStringLiteral("(%1) Ok").arg(oCounter - 1));
    return true;
}

int TFileScannerIOUtils::ListFilesInSingleDirectory(const QString& fFolder, const QString& fMasks,
                                                    QStringList& fList) {
    fList.clear();
    TFileScannerIOUtils s(true);
    s.oRootFolders = QStringList{fFolder};
    s.SetFilesExtentions(fMasks);
    s.oInterval = 10;
    s.SetActions({escaddlist});
    s.SearchfilesNONRecursively();
    fList = s.oList;
    return int(fList.size());
}

void TFileScannerIOUtils::GetSubDirectories(const QString& fFolder, QStringList& fList) {
    fList.clear();
    const QDir dir(fFolder);
    for (const QFileInfo& fi :
         dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name))
        fList << fi.absoluteFilePath();
}
