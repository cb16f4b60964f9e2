#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>

// What a killed writer left in a target's folder, read back the way the next launch reads it.
struct Inspection {
    enum class State { absent, complete, torn };
    State state = State::absent;
    // Names the complete version found: equal names are the same content.
    QString version;
    // Why the content is torn, or what a fresh load refused.
    QString problem;
    // Temporary files and folders a killed write left beside the real ones.
    int leftovers = 0;
    // A complete state made of parts of different versions (an original's two images).
    bool mixed = false;
};

// One file (or set of files) the application writes, written over and over by the crash
// writer, and inspected by the test after each kill.
class CrashTarget
{
public:
    virtual ~CrashTarget() = default;

    // In the writer: loads what `folder` holds, as a launch does, calls `ready`, then writes new
    // versions until it is killed. Returns only when the setup fails (an exit status).
    virtual int writeUntilKilled(const QString &folder, const std::function<void()> &ready) = 0;
    // In the test: the folder's content, checked completely and loaded by the application's
    // own code as the next start would.
    virtual Inspection inspect(const QString &folder) = 0;
    // How long after the writer is ready a kill may come: a few of its write cycles.
    virtual std::chrono::milliseconds killWindow() const { return std::chrono::milliseconds(40); }

    static QStringList names();
    static std::unique_ptr<CrashTarget> named(const QString &name);
};
