/*
 * Lists the Qt styles plus one dark entry and applies one of them by name. ApplySkin() creates the
 * style first and returns false before touching the program if that fails. On success it sets the
 * style and then a matching palette, so colours of the previous skin do not linger.
 */
#include "Skins.h"

#include "shell/ProgramStyle.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

namespace quorvel::ui {

QString DarkSkinName() { return QStringLiteral("Dark"); }

QStringList AvailableSkins() {
    QStringList names = QStyleFactory::keys();
    // The dark entry is no Qt style key; ApplySkin() has to recognise it before looking at the
    // factory's keys.
    names.append(DarkSkinName());
    return names;
}

namespace {
QPalette darkPalette() {
    QPalette p;
    const QColor base(0x2b, 0x2b, 0x2b), window(0x35, 0x35, 0x35), text(0xe6, 0xe6, 0xe6);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::ToolTipBase, window);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::red);
    p.setColor(QPalette::Link, QColor(0x5a, 0xa0, 0xe6));
    p.setColor(QPalette::Highlight, QColor(0x3d, 0x6e, 0xa8));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::PlaceholderText, QColor(0x9a, 0x9a, 0x9a));
    // Must follow the calls above: setColor() without a group sets the role for all groups, and
    // would overwrite these disabled greys.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(0x80, 0x80, 0x80));
    return p;
}
} // namespace

bool ApplySkin(const QString& fName) {
    if (fName.compare(DarkSkinName(), Qt::CaseInsensitive) == 0) {
        QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"));
        if (!fusion)
            return false;
        SetProgramStyle(fusion);
        QApplication::setPalette(darkPalette());
        return true;
    }
    if (!QStyleFactory::keys().contains(fName, Qt::CaseInsensitive))
        return false;
    QStyle* style = QStyleFactory::create(fName);
    if (!style)
        return false;
    // Taken from the new style before it is handed over, so the pointer is not needed afterwards.
    const QPalette palette = style->standardPalette();
    SetProgramStyle(style);
    QApplication::setPalette(palette);
    return true;
}

} // namespace quorvel::ui
