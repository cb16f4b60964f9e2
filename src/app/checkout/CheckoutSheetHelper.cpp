#include "CheckoutSheetHelper.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>
#include <QUrl>

#include <cerrno>
#include <cstdio>
#include <unistd.h>

CheckoutSheetHelper::CheckoutSheetHelper(QQmlEngine &engine, QObject *parent)
    : QObject(parent), m_engine(engine), m_input(STDIN_FILENO, QSocketNotifier::Read)
{
    connect(&m_input, &QSocketNotifier::activated, this, &CheckoutSheetHelper::readCommands);
}

CheckoutSheetHelper::~CheckoutSheetHelper()
{
    delete m_sheet;
}

void CheckoutSheetHelper::readCommands()
{
    char chunk[4096];
    const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (got < 0 && (errno == EINTR || errno == EAGAIN))
        return;
    if (got <= 0) {
        // The app closed the channel or is gone: nothing can be reported any more.
        m_input.setEnabled(false);
        QCoreApplication::quit();
        return;
    }
    m_buffer.append(chunk, got);
    qsizetype end;
    while ((end = m_buffer.indexOf('\n')) >= 0) {
        const QByteArray line = m_buffer.left(end);
        m_buffer.remove(0, end + 1);
        const QJsonDocument document = QJsonDocument::fromJson(line);
        if (document.isObject())
            handle(document.object());
    }
}

void CheckoutSheetHelper::handle(const QJsonObject &command)
{
    if (command.contains(QStringLiteral("show")))
        show(command.value(QStringLiteral("show")).toObject());
    else if (command.contains(QStringLiteral("close")))
        closeSheet();
}

void CheckoutSheetHelper::show(const QJsonObject &request)
{
    // A newer request replaces the sheet.
    closeSheet();
    const QString id = request.value(QStringLiteral("id")).toString();
    const QVariantMap sheetRequest{
        {QStringLiteral("url"), QUrl(request.value(QStringLiteral("url")).toString())},
        {QStringLiteral("isPurchase"), request.value(QStringLiteral("isPurchase")).toBool()},
    };
    QQmlComponent component(&m_engine, QUrl(QStringLiteral("qrc:/Zarnova/Checkout/CheckoutSheet.qml")));
    auto *sheet = qobject_cast<QQuickWindow *>(
        component.createWithInitialProperties({{QStringLiteral("request"), sheetRequest}}));
    if (!sheet) {
        // Ending is how the app hears of it: a helper gone while its sheet shows is a failed load.
        qCritical("checkout sheet: %s", qUtf8Printable(component.errorString()));
        QCoreApplication::exit(1);
        return;
    }
    m_sheet = sheet;
    m_sheetId = id;
    connect(sheet, SIGNAL(finish(bool)), this, SLOT(sheetFinished(bool)));
    placeOver(*sheet, request.value(QStringLiteral("parentWindow")).toString().toULongLong());
    sheet->show();
    sheet->requestActivate();
}

void CheckoutSheetHelper::sheetFinished(bool success)
{
    // The sheet reports once; a replaced sheet is already gone and says nothing.
    if (sender() != m_sheet)
        return;
    send({{QStringLiteral("finished"), QJsonObject{{QStringLiteral("id"), m_sheetId}, {QStringLiteral("success"), success}}}});
    // From inside the sheet's own signal: it goes once that returns.
    m_sheet->disconnect(this);
    m_sheet->hide();
    m_sheet->deleteLater();
    m_sheet.clear();
}

void CheckoutSheetHelper::closeSheet()
{
    // Gone at once and unheard: a sheet shown next must not become its transient child and be
    // closed with it.
    if (m_sheet) {
        m_sheet->disconnect(this);
        delete m_sheet;
    }
}

void CheckoutSheetHelper::placeOver(QQuickWindow &sheet, quint64 parentWindow)
{
    if (parentWindow != 0 && QGuiApplication::platformName() == QStringLiteral("xcb")) {
        m_parent.reset(QWindow::fromWinId(WId(parentWindow)));
        if (m_parent) {
            sheet.setTransientParent(m_parent.get());
            return;
        }
    }
    if (const QScreen *screen = sheet.screen()) {
        const QRect area = screen->availableGeometry();
        sheet.setPosition(area.center() - QPoint(sheet.width() / 2, sheet.height() / 2));
    }
}

void CheckoutSheetHelper::send(const QJsonObject &event)
{
    const QByteArray line = QJsonDocument(event).toJson(QJsonDocument::Compact) + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
}
