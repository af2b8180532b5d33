// SPDX-License-Identifier: GPL-3.0-or-later
// The network module: NVHTTPRequest's transfers over Qt Network, loaded on the first link
// download (see NVHTTPTransfer::start()).
#include "NVHTTPTransfer.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QUrl>

#include <utility>

namespace {

class NetworkTransfer final : public NVHTTPTransfer
{
public:
    NetworkTransfer(const QUrl &url, Callbacks callbacks)
        : m_callbacks(std::move(callbacks))
    {
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        m_reply = m_manager.get(request);
        // Bodies are read as they arrive, so Qt's own buffer never holds more than a chunk.
        m_reply->setReadBufferSize(qint64(1) << 20);
        QObject::connect(m_reply, &QNetworkReply::metaDataChanged, &m_receiver, [this] {
            const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
            if (m_callbacks.metaData)
                m_callbacks.metaData(
                    status.isValid() ? status.toLongLong() : 0, length.isValid() ? length.toLongLong() : -1);
        });
        QObject::connect(m_reply, &QNetworkReply::readyRead, &m_receiver, [this] {
            if (m_callbacks.readyRead)
                m_callbacks.readyRead();
        });
        QObject::connect(m_reply, &QNetworkReply::finished, &m_receiver, [this] {
            const bool broke = m_reply->error() != QNetworkReply::NoError;
            if (m_callbacks.finished)
                m_callbacks.finished(broke, broke ? m_reply->errorString() : QString());
        });
    }

    ~NetworkTransfer() override { stop(); }

    NetworkTransfer(const NetworkTransfer &) = delete;
    NetworkTransfer &operator=(const NetworkTransfer &) = delete;

    qint64 bytesAvailable() const override { return m_reply ? m_reply->bytesAvailable() : 0; }
    QByteArray read(qint64 maximum) override { return m_reply ? m_reply->read(maximum) : QByteArray(); }

    void stop() override
    {
        if (!m_reply)
            return;
        QNetworkReply *reply = std::exchange(m_reply, nullptr);
        reply->disconnect(&m_receiver);
        // abort() on a finished reply does nothing; on a running one it closes the connection.
        // The reply may be emitting the signal that led here: it goes later.
        reply->abort();
        reply->deleteLater();
    }

private:
    Callbacks m_callbacks;
    QNetworkAccessManager m_manager;
    QObject m_receiver;
    QNetworkReply *m_reply = nullptr;
};

} // namespace

extern "C" Q_DECL_EXPORT NVHTTPTransfer *kelvora_http_transfer_start(
    const QUrl &url, NVHTTPTransfer::Callbacks callbacks)
{
    return new NetworkTransfer(url, std::move(callbacks));
}
