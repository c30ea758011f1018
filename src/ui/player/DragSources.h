#pragma once
// Drags between the program's regions: the dragged data carries the name of
// the region it comes from under this format. The playing queue accepts
// drags of the selection browser's fixed panel ("etcomposition", "etalbum"),
// the cover gallery ("GalleryCardFrame"), the titles grid
// ("TitlesGridPanelPlayerFrame1") and its own rows ("playerframe1").
#include <QByteArray>
#include <QMimeData>
#include <QString>

namespace quorvel::ui {
inline constexpr const char* kMimeDragSource = "application/x-quorvel-source";
inline constexpr const char* kQueueSourceName = "playerframe1";
inline constexpr const char* kGallerySourceName = "GalleryCardFrame";
inline constexpr const char* kTitlesSourceName = "TitlesGridPanelPlayerFrame1";

// Names the region dragged data comes from.
inline void MarkDragSource(QMimeData& fMime, const QString& fRegion) {
    fMime.setData(QString::fromLatin1(kMimeDragSource), fRegion.toUtf8());
}
} // namespace quorvel::ui
