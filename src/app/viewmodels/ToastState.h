#pragma once

#include "Clock.h"

#include <QObject>
#include <QString>

// A short confirmation that hides itself: each text shows for `duration` from its own flash, and
// a newer flash is never hidden by an older one's timer, even when it repeats the same text.
class ToastState : public QObject
{
    Q_OBJECT
    // Empty while nothing shows.
    Q_PROPERTY(QString text READ text NOTIFY textChanged)

public:
    static constexpr std::chrono::milliseconds duration{2600};

    explicit ToastState(Clock &clock = SystemClock::shared(), QObject *parent = nullptr);

    QString text() const { return m_text; }

    Q_INVOKABLE void flash(const QString &text);

signals:
    void textChanged();

private:
    QCoro::Task<> hideLater(quint64 generation);

    Clock &m_clock;
    QString m_text;
    // Counts flashes; a timer hides only the flash it was started for.
    quint64 m_generation = 0;
};
