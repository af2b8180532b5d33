// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBDraggingInfo.h"

#include "HBDirectSave.h"
#include "HBMimePasteboard.h"
#include "HBMimeTypes.h"
#include "HBPromisedFileName.h"
#include "IntakeLogging.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QSaveFile>

HBDraggingInfo::HBDraggingInfo(const QDropEvent &event)
    : m_ownPasteboard(std::make_unique<HBMimePasteboard>(event.mimeData()))
    , m_pasteboard(m_ownPasteboard.get())
    , m_source(event.source())
{ }

HBDraggingInfo::HBDraggingInfo(Pasteboard *pasteboard, QObject *source)
    : m_pasteboard(pasteboard)
    , m_source(source)
{ }

HBDraggingInfo::~HBDraggingInfo() = default;

namespace {

/// Writes what the source sent in place of a file it could not write, owner-only like
/// every file Kelvora keeps, and atomically, so the name appears only once complete.
bool writePromisedFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)
        && file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        && file.write(bytes) == bytes.size() && file.commit())
        return true;
    file.cancelWriting();
    return false;
}

} // namespace

QStringList HBDraggingInfo::namesOfPromisedFilesDroppedAtDestination(const QString &folder) const
{
    const QString directSaveType(HBMimeTypes::DirectSave);
    if (!m_pasteboard || !m_pasteboard->types().contains(directSaveType))
        return {};
    HBDirectSave *directSave = HBDirectSave::sharedDirectSave();
    const std::optional<QByteArray> suggested = directSave->suggestedFileName();
    if (!suggested) {
        qCWarning(lcIntake).noquote() << "DEBUG: the drag promises a file but suggests no name";
        return {};
    }
    const QString name = HBPromisedFileName::safeFileName(*suggested);
    const QString path = folder + u'/' + name;
    if (!directSave->setFileDestination(HBPromisedFileName::destinationUri(path)))
        return {};

    // Asking for the target is what makes the source write the file.
    const QByteArray answer = m_pasteboard->dataForType(directSaveType);
    const char status = answer.isEmpty() ? '\0' : answer.front();
    if (status == 'S')
        return {name};
    if (status == 'F') {
        const QByteArray content = m_pasteboard->dataForType(QString(HBMimeTypes::OctetStream));
        if (!content.isEmpty() && writePromisedFile(path, content))
            return {name};
        qCWarning(lcIntake).noquote()
            << "DEBUG: the promised file" << name << "could not be saved, and its content was not sent";
        return {};
    }
    if (QFileInfo(path).isFile())
        return {name};
    qCWarning(lcIntake).noquote() << "DEBUG: the drag source could not save the promised file" << name
                                  << "(answer" << answer << ")";
    return {};
}
