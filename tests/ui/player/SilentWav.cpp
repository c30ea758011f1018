/*
 * Makes an audio file of the requested length through the shared fixture maker, with all other
 * arguments fixed.
 */
#include "Fixtures.h"

bool MakeSilentWav(const QString& fFile, double fSeconds);

bool MakeSilentWav(const QString& fFile, double fSeconds) {
    return fixtures::MakeAudio(fFile, fSeconds, 44100, 2, 16, {}, {}, true);
}
