#pragma once
// Synthetic classical-music titles: a few hundred composers, thousands of
// compositions and albums, multi-valued album artists and instruments, coded
// genres and periods, accents and quotes. Deterministic for a given seed.
#include "AudioData.h"

#include <QStringList>

#include <random>

class TSyntheticLibrary {
public:
    explicit TSyntheticLibrary(unsigned fSeed = 20250101);
    // The record of title number fIndex (0-based), with its file path.
    TAudioDataRead Title(int fIndex);
    // Words that occur in the titles' text, for searches.
    QStringList SearchWords() const;

    int ComposerCount() const { return int(oComposers.size()); }

private:
    QString pick(const QStringList& fList);

    std::mt19937 oRandom;
    QStringList oComposers, oArtists, oEnsembles, oForms, oKeys, oInstruments, oGenres, oPeriods, oLabels;
};
