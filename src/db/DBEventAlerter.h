#pragma once
// TDBEventAlerter: listens for database events on a Firebird connection. The
// handler runs on the thread that owns the alerter (deliveries from the
// client library's thread are queued to it); the registration is re-armed
// after each delivery.
#include "DBTypes.h"

#include <QObject>
#include <QStringList>

#include <memory>

class TDBFirebirdIBDAC;

class TDBEventAlerter : public QObject {
    Q_OBJECT
public:
    ~TDBEventAlerter() override;

    QStringList Events() const { return oEvents; }
    void SetEvents(const QStringList& fEvents);
    void AddEvent(const QString& fEvent);
    void ClearEvents();
    // With automatic registration the listener starts again whenever its
    // connection is reopened.
    bool AutoRegister() const { return oAutoRegister; }
    void SetAutoRegister(bool fOn) { oAutoRegister = fOn; }
    void SetOnEvent(const TMyAlertEvent& fHandler) { oHandler = fHandler; }

    // Registers the events on the connection; false when not connected or
    // when the registration fails.
    bool Start();
    void Stop();
    bool Active() const;

signals:
    // Emitted on the alerter's thread for every event name that was posted.
    void EventAlert(const QString& fEventName, int fCount);

private:
    friend class TDBFirebirdIBDAC;
    explicit TDBEventAlerter(TDBFirebirdIBDAC* fDB, QObject* fParent);
    Q_INVOKABLE void deliver(quint64 fGeneration, const QByteArray& fCounts);
    void detachFromConnection();
    bool rearm(); // queues the registration from the current counts

    struct TImpl;
    std::unique_ptr<TImpl> d;
    TDBFirebirdIBDAC* oDB = nullptr;
    QStringList oEvents;
    bool oAutoRegister = true;
    TMyAlertEvent oHandler;
};
