/*
 * Declares one class per audio container behind the TAudioFile interface, so that callers can
 * read, write and list tags without knowing the format. MP3, WAV and AIFF share their tag and
 * cover handling in TId3v2File and differ only in how they open, find the tag, read properties and
 * save. FLAC, MP4, ASF and APE derive from TAudioFile directly and bring their own tag code.
 * openFile hands out a TagLib object under its base type, and the other operations take such an
 * object by reference. The little state declared here is text remembered from the last read.
 */
#pragma once
// The format classes. Most code uses TAudioFile through quorvel::CreateAudioFile.
#include "AudioFile.h"

#include <QStringList>

namespace TagLib::ID3v2 {
// A forward declaration is enough, because this header only names pointers to the tag.
class Tag;
}

// ID3v2 tags (MP3, WAV, AIFF), mapped through the format's frame table.
class TId3v2File : public TAudioFile {
protected:
    // Protected, since only a derived container class can supply the format and type code.
    TId3v2File(TEnumAudioFormats fFormat, int fTypeCode);
    // The one container-dependent step of the shared tag code. It is pure virtual, so TId3v2File
    // cannot be created by itself, and a new ID3v2 container has to implement it before it can use
    // the read, write and cover methods below.
    virtual TagLib::ID3v2::Tag* id3v2Tag(TagLib::File& fFile, bool fCreate) const = 0;
    const TFrameTable& table() const;

    bool readTags(TagLib::File& fFile, TAudioDataRead& fValue) override;
    bool writeTags(TagLib::File& fFile, const TAudioDataWrite& fValue) override;
    bool hasFrontCover(TagLib::File& fFile) override;
    TGraphicType readFrontCover(TagLib::File& fFile, QByteArray& fBytes) override;
    bool removeFrontCovers(TagLib::File& fFile) override;
    bool removeAllPictures(TagLib::File& fFile) override;
    bool addFrontCover(TagLib::File& fFile, const QByteArray& fBytes, const QString& fMime,
                       const QString& fDescription, int fWidth, int fHeight) override;
    QString mimeOfPictureFile(const QString& fPath, TGraphicType fKind) const override;
    bool deleteField(TagLib::File& fFile, const QString& fName) override;
    void listTags(TagLib::File& fFile, QStringList& fLabels, QStringList& fValues) override;
    void showSaveError() const override;

    // Language and description of the first COMM frame of the last read.
    QString oLanguageID = QStringLiteral("eng");
    QString oCommentDesc = QStringLiteral("mine");
};

class Tmp3File : public TId3v2File {
public:
    // Tmp3File adds just the four overrides below; tag reading, writing, covers and field listing
    // come unchanged from TId3v2File.
    Tmp3File();

protected:
    // The caller owns the returned file. Its static type is the TagLib base class, so format code
    // has to cast it back, which holds only for a file that the same class opened.
    std::unique_ptr<TagLib::File> openFile(const QString& fPath, bool fReadOnly,
                                           bool fWithProperties) const override;
    TagLib::ID3v2::Tag* id3v2Tag(TagLib::File& fFile, bool fCreate) const override;
    void readAudioProperties(TagLib::File& fFile, TAudioDataRead& fValue) override;
    // Declared by the three ID3v2 containers only. The other format classes here do not override
    // it and so save through TAudioFile.
    bool saveTagLibFile(TagLib::File& fFile) override;
};

class TWavFile : public TId3v2File {
public:
    // TWavFile fills in the same four steps as Tmp3File, so a change to the tag mapping in
    // TId3v2File reaches MP3, WAV and AIFF alike.
    TWavFile();

protected:
    std::unique_ptr<TagLib::File> openFile(const QString& fPath, bool fReadOnly,
                                           bool fWithProperties) const override;
    TagLib::ID3v2::Tag* id3v2Tag(TagLib::File& fFile, bool fCreate) const override;
    void readAudioProperties(TagLib::File& fFile, TAudioDataRead& fValue) override;
    bool saveTagLibFile(TagLib::File& fFile) override;
};

class TAIFFFile : public TId3v2File {
public:
    TAIFFFile();

protected:
    // fReadOnly and fWithProperties are passed on each open, so one object can open a file for a
    // quick tag read and later for writing.
    std::unique_ptr<TagLib::File> openFile(const QString& fPath, bool fReadOnly,
                                           bool fWithProperties) const override;
    TagLib::ID3v2::Tag* id3v2Tag(TagLib::File& fFile, bool fCreate) const override;
    void readAudioProperties(TagLib::File& fFile, TAudioDataRead& fValue) override;
    bool saveTagLibFile(TagLib::File& fFile) override;
};

// Vorbis comments and PICTURE blocks of FLAC files.
class TFlacFile3d : public TAudioFile {
public:
    TFlacFile3d();

protected:
    std::unique_ptr<TagLib::File> openFile(const QString& fPath, bool fReadOnly,
                                           bool fWithProperties) const override;
    void readAudioProperties(TagLib::File& fFile, TAudioDataRead& fValue) override;
    bool readTags(TagLib::File& fFile, TAudioDataRead& fValue) override;
    bool writeTags(TagLib::File& fFile, const TAudioDataWrite& fValue) override;
    bool hasFrontCover(TagLib::File& fFile) override;
    TGraphicType readFrontCover(TagLib::File& fFile, QByteArray& fBytes) override;
    bool removeFrontCovers(TagLib::File& fFile) override;
    bool removeAllPictures(TagLib::File& fFile) override;
    bool addFrontCover(TagLib::File& fFile, const QByteArray& fBytes, const QString& fMime,
                       const QString& fDescription, int fWidth, int fHeight) override;
    bool deleteField(TagLib::File& fFile, const QString& fName) override;
    void listTags(TagLib::File& fFile, QStringList& fLabels, QStringList& fValues) override;
    void showSaveError() const override;
};

// MP4 metadata atoms of M4A and MP4 files (fixed atoms).
class TM4aFile : public TAudioFile {
public:
    TM4aFile();

protected:
    std::unique_ptr<TagLib::File> openFile(const QString& fPath, bool fReadOnly,
                                           bool fWithProperties) const override;
    // Of the classes here only TM4aFile replaces this check; the others keep the answer of
    // TAudioFile.
    bool hasReadableTags(TagLib::File& fFile) const override;
    void readAudioProperties(TagLib::File& fFile, TAudioDataRead& fValue) override;
    bool readTags(TagLib::File& fFile, TAudioDataRead& fValue) override;
    bool writeTags(TagLib::File& fFile, const TAudioDataWrite& fValue) override;
    bool hasFrontCover(TagLib::File& fFile) override;
    TGraphicType readFrontCover(TagLib::File& fFile, QByteArray& fBytes) override;
    bool removeFrontCovers(TagLib::File& fFile) override;
    bool removeAllPictures(TagLib::File& fFile) override;
    bool addFrontCover(TagLib::File& fFile, const QByteArray& fBytes, const QString& fMime,
                       const QString& fDescription, int fWidth, int fHeight) override;
    bool deleteField(TagLib::File& fFile, const QString& fName) override;
    void listTags(TagLib::File& fFile, QStringList& fLabels, QStringList& fValues) override;

    // Outlives the read that filled it, so it goes with the last file read through this object,
    // whichever file a later call is given.
    QString CustomTagsBuffer; // the "©dir" text of the last read
};

// ASF attributes of WMA files.
class TWmaFile : public TAudioFile {
public:
    TWmaFile();

protected:
    std::unique_ptr<TagLib::File> openFile(const QString& fPath, bool fReadOnly,
                                           bool fWithProperties) const override;
    // TWmaFile has no data members of its own; whatever an override needs comes from its arguments
    // or from TAudioFile.
    void readAudioProperties(TagLib::File& fFile, TAudioDataRead& fValue) override;
    bool readTags(TagLib::File& fFile, TAudioDataRead& fValue) override;
    bool writeTags(TagLib::File& fFile, const TAudioDataWrite& fValue) override;
    bool hasFrontCover(TagLib::File& fFile) override;
    TGraphicType readFrontCover(TagLib::File& fFile, QByteArray& fBytes) override;
    bool removeFrontCovers(TagLib::File& fFile) override;
    bool removeAllPictures(TagLib::File& fFile) override;
    bool addFrontCover(TagLib::File& fFile, const QByteArray& fBytes, const QString& fMime,
                       const QString& fDescription, int fWidth, int fHeight) override;
    bool deleteField(TagLib::File& fFile, const QString& fName) override;
    void listTags(TagLib::File& fFile, QStringList& fLabels, QStringList& fValues) override;
};

// APEv2 items of Monkey's Audio files (no embedded cover).
class TAPEFile : public TAudioFile {
public:
    TAPEFile();

protected:
    std::unique_ptr<TagLib::File> openFile(const QString& fPath, bool fReadOnly,
                                           bool fWithProperties) const override;
    void readAudioProperties(TagLib::File& fFile, TAudioDataRead& fValue) override;
    bool readTags(TagLib::File& fFile, TAudioDataRead& fValue) override;
    bool writeTags(TagLib::File& fFile, const TAudioDataWrite& fValue) override;
    bool hasFrontCover(TagLib::File&) override { return false; }
    // Leaves the byte array untouched, so a caller has to go by the returned kind and not by
    // whether the array is empty.
    TGraphicType readFrontCover(TagLib::File&, QByteArray&) override { return TGraphicType::None; }
    // Reports success because no cover is handled here: the wanted state already holds, and a
    // caller that clears covers first is not stopped.
    bool removeFrontCovers(TagLib::File&) override { return true; }
    bool removeAllPictures(TagLib::File&) override { return true; }
    // Fails, unlike the removals, because the picture it was given is not stored.
    bool addFrontCover(TagLib::File&, const QByteArray&, const QString&, const QString&, int, int) override {
        return false;
    }
    bool deleteField(TagLib::File& fFile, const QString& fName) override;
    void listTags(TagLib::File& fFile, QStringList& fLabels, QStringList& fValues) override;
    // Has to agree with the five cover stubs above. If this format ever gets covers, they and this
    // answer must change together.
    bool takesCovers() const override { return false; }
};
