#pragma once
// Shared types of the database access layer.
#include <QSet>
#include <QString>
#include <QVariant>

#include <functional>

class QObject;

enum class TDBTablesObject { catdbTable, catdbView, catdbSystemTable };
using TDBObjectSet = QSet<TDBTablesObject>;

// Database event callback: the alerter that received it, the event name and
// how many times it was posted since the last delivery.
using TMyAlertEvent = std::function<void(QObject* Sender, const QString& EventName, int EventCount)>;

// Storage type of a result-set column.
enum class TDBFieldType { Null, Integer, Float, Text, Blob, DateTime, Date, Time, Boolean };

// A string as an SQL literal: single quotes, inner quotes doubled.
QString SQLQuote(const QString& fText);
// An identifier in double quotes, inner double quotes doubled.
QString SQLQuoteIdentifier(const QString& fName);

// Marks a parameter value that must be bound as a binary large object.
struct TDBBlob {
    QByteArray Data;
};

Q_DECLARE_METATYPE(TDBBlob)
