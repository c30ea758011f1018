#pragma once
// Dates as day counts: days since 1899-12-30 with the time of day as the
// fraction, in local wall-clock time (the form of DATEMODIFIED in TITLES).
#include <QDateTime>

namespace quorvel {

inline double ToDayCount(const QDateTime& fDateTime) {
    if (!fDateTime.isValid())
        return 0.0;
    const QDateTime local = fDateTime.toLocalTime();
    const qint64 days = local.date().toJulianDay() - QDate(1899, 12, 30).toJulianDay();
    return double(days) + double(local.time().msecsSinceStartOfDay()) / 86400000.0;
}

inline QDateTime FromDayCount(double fDays) {
    if (fDays == 0.0)
        return QDateTime();
    qint64 whole = qint64(fDays);
    if (double(whole) > fDays)
        --whole; // floor for dates before 1899-12-30
    const qint64 msecs = qRound64((fDays - double(whole)) * 86400000.0);
    const QDate date = QDate::fromJulianDay(QDate(1899, 12, 30).toJulianDay() + whole);
    return QDateTime(date, QTime(0, 0)).addMSecs(msecs);
}

} // namespace quorvel
