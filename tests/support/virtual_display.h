// A virtual X server for the end-to-end tests. The server picks a free
// display itself (-displayfd), so tests that run at the same time never
// share one.
#pragma once

#include <QProcess>

#include <string>

// Starts Xvfb in server; ":N" once it accepts clients, or "" when it could
// not be started.
inline std::string StartVirtualDisplay(QProcess& server)
{
    server.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
    if (!server.waitForStarted(5000))
        return {};
    QByteArray number;
    while (!number.contains('\n') && server.state() == QProcess::Running && server.waitForReadyRead(10000))
        number += server.readAllStandardOutput();
    const QByteArray digits = number.trimmed();
    if (digits.isEmpty() || server.state() != QProcess::Running)
        return {};
    return ":" + digits.toStdString();
}
