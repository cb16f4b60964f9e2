#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>

#include <memory>

class QQmlEngine;
class QQuickWindow;
class QWindow;

// The helper's side of the channel to the app: JSON lines on standard input ask it to show a
// checkout sheet ({"show": {"id", "url", "isPurchase", "parentWindow"}}) or close it
// ({"close": {}}); it answers {"finished": {"id", "success"}} on standard output once per sheet.
// The end of standard input ends the helper.
class CheckoutSheetHelper : public QObject
{
    Q_OBJECT
public:
    explicit CheckoutSheetHelper(QQmlEngine &engine, QObject *parent = nullptr);
    ~CheckoutSheetHelper() override;

private slots:
    void sheetFinished(bool success);

private:
    void readCommands();
    void handle(const QJsonObject &command);
    void show(const QJsonObject &request);
    void closeSheet();
    // Above the app's window: transient for it where the window system lets another process
    // name it (X11), centred on the screen otherwise.
    void placeOver(QQuickWindow &sheet, quint64 parentWindow);
    static void send(const QJsonObject &event);

    QQmlEngine &m_engine;
    QSocketNotifier m_input;
    QByteArray m_buffer;
    QPointer<QQuickWindow> m_sheet;
    QString m_sheetId;
    std::unique_ptr<QWindow> m_parent;
};
