// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

/// The benchmark's private home, so that it never touches the user's store or files: made
/// on first use, removed at exit. KELVORA_BENCH_DIR puts it on a chosen disk (the default
/// temporary folder may be memory).
inline QString benchHome()
{
    static const QTemporaryDir dir(
        (qEnvironmentVariableIsSet("KELVORA_BENCH_DIR") ? qEnvironmentVariable("KELVORA_BENCH_DIR")
                                                        : QDir::tempPath())
        + QStringLiteral("/kelvora-bench-XXXXXX"));
    if (!dir.isValid()) {
        std::fprintf(stderr, "bench: could not make a temporary folder\n");
        std::exit(2);
    }
    return dir.path();
}

/// Points the XDG data, config and cache folders into `home`, so that the program (or a
/// child started after this) keeps everything there.
inline void useXdgFoldersIn(const QString &home)
{
    for (const char *name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        qputenv(name, (home + u'/' + QLatin1String(name)).toLocal8Bit());
}
