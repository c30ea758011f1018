#pragma once
// A duration in words in the active language: "2 hours 5 minutes 1 second";
// "Empty" for nothing.
#include <QString>

namespace quorvel::ui {
QString DurationInWords(qint64 fSeconds);
}
