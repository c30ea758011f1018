#pragma once
// The style every window of the program is painted with.
class QStyle;

namespace quorvel::ui {

// Makes fBase (taken over; nullptr: the style the application uses now) the
// program's style, with scroll bars painted as pictures that are kept for
// the next paints of an unchanged bar, and tall ones painted in bands of a
// few dozen lines. Qt's raster painter hands a gradient fill taller than
// about a hundred lines, or a line longer than about a hundred pixels, to its
// thread pool and waits for it; the many scroll bars of the panels and the
// grid, repainted as their rows change while the library worker keeps every
// core busy, made the window thread wait on threads that could not get a
// core. Pixel for pixel the same picture.
void SetProgramStyle(QStyle* fBase = nullptr);

} // namespace quorvel::ui
