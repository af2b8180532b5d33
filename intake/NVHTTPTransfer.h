// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class QUrl;

/// One running GET for NVHTTPRequest, made by the network module. The module, and the
/// network libraries it links, are loaded when the first link is fetched: the shelf starts
/// without them. Plain C++ rather than a QObject, so that the module needs nothing from
/// the program but this header.
class NVHTTPTransfer
{
public:
    struct Callbacks
    {
        /// The response's status (0 when it has none, as for a file URL) and announced
        /// length (-1 when not announced); may come more than once.
        std::function<void(qint64 status, qint64 contentLength)> metaData;
        /// More of the body can be read().
        std::function<void()> readyRead;
        /// The transfer ended; `broke` when it ended with an error, described by `message`
        /// (an HTTP status such as 404 counts as one too: the caller judges the status).
        std::function<void(bool broke, const QString &message)> finished;
    };

    virtual ~NVHTTPTransfer() = default;
    virtual qint64 bytesAvailable() const = 0;
    virtual QByteArray read(qint64 maximum) = 0;
    /// No callback runs after this; a running transfer closes its connection.
    virtual void stop() = 0;

    /// Starts a GET of `url` that bypasses every cache, on the calling thread (which needs an
    /// event loop). Null with `error` set when the network module can't be loaded.
    static std::unique_ptr<NVHTTPTransfer> start(const QUrl &url, Callbacks callbacks, QString *error);

protected:
    NVHTTPTransfer() = default;
};

/// The network module's one entry point, looked up by name: a new transfer, already
/// started; the caller owns it.
using NVHTTPTransferStart = NVHTTPTransfer *(*)(const QUrl &url, NVHTTPTransfer::Callbacks callbacks);
inline constexpr char NVHTTPTransferStartSymbol[] = "kelvora_http_transfer_start";
