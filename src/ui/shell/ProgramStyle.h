#pragma once
// The style every window of the program is painted with.
class QStyle;

namespace quorvel::ui {

// Makes fBase (taken over; nullptr: the style the application uses now) the
// program's style, with tall scroll bars painted in bands of a few dozen
// lines. Qt's raster painter hands a gradient fill taller than about a
// hundred lines to its thread pool and waits for it; the many scroll bars of
// the panels and the grid, repainted as their rows change while the library
// worker keeps every core busy, made the window thread wait on threads that
// could not get a core. In bands each fill is done at once on the window
// thread, pixel for pixel the same picture.
void SetProgramStyle(QStyle* fBase = nullptr);

} // namespace quorvel::ui
