#include "DesktopBackend.h"

#include <QStringList>
#include <QUrl>

QString DesktopBackend::workspaceDescription() const
{
    switch (workspacePictures()) {
    case WorkspacePictures::oneForEveryWorkspace:
        return name() + QStringLiteral(" keeps one picture for every workspace");
    case WorkspacePictures::onePerWorkspace:
        return name() + QStringLiteral(" keeps its own picture for each workspace in its settings");
    case WorkspacePictures::onePerActivity:
        return name() + QStringLiteral(" keeps its own picture for each activity in its settings");
    }
    // Reached only for a value outside the enum's three cases.
    return name();
}

QString fileUri(const QString &path)
{
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

std::optional<QString> localFileFromUri(const QString &uriOrPath)
{
    // A plain absolute path is returned as it is, without being parsed as a URL.
    if (uriOrPath.startsWith(QLatin1Char('/')))
        return uriOrPath;
    const QUrl url(uriOrPath, QUrl::StrictMode);
    if (!url.isValid() || !url.isLocalFile())
        return std::nullopt;
    return url.toLocalFile();
}

std::optional<QString> changeAllOrNothing(qsizetype count, const ChangeStep &change, const ChangeStep &putBack)
{
    for (qsizetype i = 0; i < count; ++i) {
        const std::optional<QString> failure = change(i);
        if (!failure)
            continue;
        QStringList problems{*failure};
        // Only steps before i are put back, newest first; the failed step itself is not. Example:
        // count 3, step 2 fails with "A", putBack(1) fails with "B", putBack(0) works: the result
        // is "A; B".
        for (qsizetype j = i - 1; j >= 0; --j) {
            if (auto stuck = putBack(j))
                problems.append(*stuck);
        }
        return problems.join(QStringLiteral("; "));
    }
    return std::nullopt;
}
