#pragma once
// TSearchBox: the library filter box. It asks for a filter 200 ms after the
// last key (Enter at once); Escape clears it and asks for the library data
// again. A text already asked for is not asked again.
#include <QLineEdit>

class QTimer;

class TSearchBox : public QLineEdit {
    Q_OBJECT
public:
    explicit TSearchBox(QWidget* fParent = nullptr);
    // The pause after the last key before filtering.
    void SetDelay(int fMs);
    // Filters now with the text shown (the "search" command).
    void FilterNow();
    // Forgets the text last asked for (after a reload from elsewhere).
    void ResetFiltered() { oAsked.clear(); }

signals:
    void FilterRequested(const QString& fText);
    void ReloadRequested();

protected:
    void keyPressEvent(QKeyEvent* fEvent) override;
    void changeEvent(QEvent* fEvent) override;

private:
    void retranslate();
    void ask(bool fForce);

    QTimer* oTimer = nullptr;
    QString oAsked;
};
