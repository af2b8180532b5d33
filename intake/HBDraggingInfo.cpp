// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBDraggingInfo.h"

#include "HBDirectSave.h"
#include "HBMimePasteboard.h"
#include "HBMimeTypes.h"
#include "HBPromiseFolder.h"
#include "HBPromisedFileName.h"
#include "IntakeLogging.h"

#include <QDropEvent>
#include <QFileInfo>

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
    // Opened before the source learns where the folder is: from then on it (or any program
    // of the user's) can put links into it, and what Kelvora writes there itself goes
    // through this handle, never through a link.
    const HBPromiseFolder opened(folder);
    if (!opened.isOpen()) {
        qCWarning(lcIntake).noquote() << "DEBUG: cannot open the folder for promised files" << folder;
        return {};
    }
    if (!directSave->setFileDestination(HBPromisedFileName::destinationUri(path)))
        return {};

    // Asking for the target is what makes the source write the file.
    const QByteArray answer = m_pasteboard->dataForType(directSaveType);
    const char status = answer.isEmpty() ? '\0' : answer.front();
    if (status == 'S')
        return {name};
    if (status == 'F') {
        const QByteArray content = m_pasteboard->dataForType(QString(HBMimeTypes::OctetStream));
        QString error = QStringLiteral("its content was not sent");
        if (!content.isEmpty() && opened.writeFile(name, content, &error))
            return {name};
        qCWarning(lcIntake).noquote() << "DEBUG: the promised file" << name << "could not be saved:" << error;
        return {};
    }
    if (QFileInfo(path).isFile())
        return {name};
    qCWarning(lcIntake).noquote() << "DEBUG: the drag source could not save the promised file" << name
                                  << "(answer" << answer << ")";
    return {};
}
