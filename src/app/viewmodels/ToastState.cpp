/*
 * Shows a text and clears it after duration unless a newer flash came in.
 */
#include "ToastState.h"

#include <QPointer>

ToastState::ToastState(Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
{
}

void ToastState::flash(const QString &text)
{
    ++m_generation;
    if (m_text != text) {
        m_text = text;
        emit textChanged();
    }
    hideLater(m_generation);
}

QCoro::Task<> ToastState::hideLater(quint64 generation)
{
    QPointer<ToastState> self(this);
    co_await m_clock.sleep(duration);
    // Flashing "Saved" at 0 s and 1 s: the first timer wakes at 2.6 s, sees generation 2 and
    // leaves the text, which clears at 3.6 s.
    if (!self || self->m_generation != generation || self->m_text.isEmpty())
        co_return;
    self->m_text.clear();
    emit self->textChanged();
}
