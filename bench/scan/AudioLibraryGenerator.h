#pragma once
// Generates a synthetic classical library of real, small audio files: mostly
// FLAC and MP3, some M4A, WAV and AIFF; realistic tags with accents and
// multi-valued album artists (from the library-fill generator); embedded
// covers on some albums and folder.jpg files in others.
#include <QString>

namespace quorvel::bench {

struct TGeneratedLibrary {
    QString Folder;
    int Files = 0;
    int WithEmbeddedCover = 0;
    int FolderPictures = 0;
};

// Makes fCount files under fFolder (kept when it already holds them).
// False with a message on stderr when a tool or a write fails.
bool GenerateAudioLibrary(const QString& fFolder, int fCount, TGeneratedLibrary& fResult);

} // namespace quorvel::bench
