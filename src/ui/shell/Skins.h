#pragma once
// Skins: the widget styles the machine offers, plus a dark one.
#include <QStringList>

namespace quorvel::ui {
// The skin names, in menu order.
QStringList AvailableSkins();
// Applies a skin to the whole program; an unknown name (a skin of another
// installation) keeps the current look. True when applied.
bool ApplySkin(const QString& fName);
// The name of the dark skin.
QString DarkSkinName();
} // namespace quorvel::ui
