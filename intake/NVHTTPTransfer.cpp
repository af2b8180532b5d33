// SPDX-License-Identifier: GPL-3.0-or-later
#include "NVHTTPTransfer.h"

#include "HBModuleLoader.h"
#include "IntakeLogging.h"

#include <QUrl>

namespace {

// The outcome of loading the network module: the entry point, or, when that is null, the message
// every caller is given instead.
struct Module
{
    NVHTTPTransferStart start = nullptr;
    QString error;
};

Module loadModule()
{
    QString reasons;
    // resolve loads kelvora_network.so and looks up the entry point; when either step fails it
    // returns null and describes why in reasons.
    if (auto start = reinterpret_cast<NVHTTPTransferStart>(HBModuleLoader::resolve(
            QStringLiteral("kelvora_network.so"), NVHTTPTransferStartSymbol, &reasons)))
        return {start, {}};
    Module failed{nullptr, QStringLiteral("The network module could not be loaded: ") + reasons};
    qCWarning(lcIntake, "%s", qPrintable(failed.error));
    return failed;
}

} // namespace

std::unique_ptr<NVHTTPTransfer> NVHTTPTransfer::start(const QUrl &url, Callbacks callbacks, QString *error)
{
    // Loaded once, by the first download on whichever thread it runs.
    static const Module module = loadModule();
    // The load result is a function-local static, so a failed load is not retried: each later
    // start returns the same error.
    if (!module.start) {
        if (error)
            *error = module.error;
        return nullptr;
    }
    // The entry point hands back a new, already running transfer, whose ownership passes here to
    // the caller.
    return std::unique_ptr<NVHTTPTransfer>(module.start(url, std::move(callbacks)));
}
