#pragma once

#include "CheckoutRequest.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <QWindow>

#include <chrono>
#include <functional>
#include <optional>

class CheckoutService;

// Shows CheckoutService.pending in the checkout sheet, which runs in a helper process of its
// own (zarnova-checkout) so that the app never loads the web engine. The helper starts with the
// first request and ends `linger` after its sheet closed; a request in between reuses it.
// The sheet's end clears the pending request, and a confirmed purchase calls `confirmed` once;
// a helper that dies while its sheet shows is a failed load, never a success.
class CheckoutSheetHost : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isShowing READ isShowing NOTIFY isShowingChanged)
public:
    struct Helper
    {
        QString program;
        QStringList arguments;
    };

    static constexpr std::chrono::milliseconds defaultLinger{10000};
    // The helper installed beside the running app.
    static Helper installedHelper();

    CheckoutSheetHost(CheckoutService &checkout, std::function<void()> confirmed, Helper helper,
                      std::chrono::milliseconds linger = defaultLinger, QObject *parent = nullptr);
    ~CheckoutSheetHost() override;

    // The window the sheet stays above and is modal to.
    void setParentWindow(QWindow *window) { m_parentWindow = window; }

    bool isShowing() const { return m_showing.has_value(); }
    bool isHelperRunning() const { return m_process.state() != QProcess::NotRunning; }

signals:
    void isShowingChanged();

private:
    void present();
    void startHelper();
    void endHelper();
    void send(const QJsonObject &command);
    void readEvents();
    void helperEnded();
    void setShowing(std::optional<QUuid> request);

    CheckoutService &m_checkout;
    std::function<void()> m_confirmed;
    Helper m_helper;
    QPointer<QWindow> m_parentWindow;
    QProcess m_process;
    QByteArray m_buffer;
    QTimer m_linger;
    // The request whose sheet shows.
    std::optional<QUuid> m_showing;
};
