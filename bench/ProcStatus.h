// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <sys/types.h>

/// A field in kB of /proc/<pid>/status (this process's by default), in MiB; 0 when it
/// can't be read.
inline double statusMiB(const QByteArray &field, pid_t pid = 0)
{
    QFile status(pid ? QStringLiteral("/proc/%1/status").arg(pid) : QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith(field) && line.size() > field.size() && line.at(field.size()) == ':')
            return line.mid(field.size() + 1).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

/// Resident memory in MiB of a process (this one by default).
inline double residentMiB(pid_t pid = 0)
{
    return statusMiB("VmRSS", pid);
}

/// The most a process has had resident since it last started a program, in MiB. Unlike
/// the ru_maxrss that wait4() reports, it does not carry the parent's size across fork().
inline double peakResidentMiB(pid_t pid = 0)
{
    return statusMiB("VmHWM", pid);
}
