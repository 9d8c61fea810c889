// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs the built pemvora-cli (PEMVORA_CLI, set by the test's target) with the
// arguments, headless and without system printers, in the folder given (else
// the test's own), and collects what it wrote. A run that has not ended when
// its time is up is killed and said to have timed out: a command that waits
// for what never comes fails its test instead of hanging it.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <string>

namespace pemvora::clitest {

struct CliRun {
    int exitCode = -1;
    bool crashed = false;
    std::string out, err;
    bool timedOut = false;
};

inline CliRun cli(const QStringList& args, const QString& folder = {}, int timeLimitMs = 120000)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("PEMVORA_PRINTERS", "none");
    p.setProcessEnvironment(env);
    if (!folder.isEmpty()) p.setWorkingDirectory(folder);
    p.start(QStringLiteral(PEMVORA_CLI), args);
    const bool timedOut = !p.waitForFinished(timeLimitMs);
    if (timedOut) {
        p.kill();
        p.waitForFinished();
    }
    return {p.exitCode(), !timedOut && p.exitStatus() == QProcess::CrashExit, p.readAllStandardOutput().toStdString(),
            p.readAllStandardError().toStdString(), timedOut};
}

} // namespace pemvora::clitest
