#pragma once
// Texts of the playback messages in the active language (English or French).
#include <QString>

QString PlaybackText(const char* fEnglish);
