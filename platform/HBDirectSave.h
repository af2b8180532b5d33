// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QObject>

#include <optional>

/// The file-promise side of a drop that another program's drag brings here, by the X
/// Direct Save protocol (XDS): the drag's source names the file it offers to write in the
/// XdndDirectSave0 property of its drag window, the drop target replaces that name with
/// the address where it wants the file, and then asks for the XdndDirectSave0 target of
/// the drop, which makes the source write it. This interface does the property half; the
/// request for the target goes through the drop's MIME data.
///
/// The X11 implementation learns the source window of the drag being dropped from the
/// Xdnd client messages this program receives. A null one serves where Qt does not run on
/// X11 (no drag from another program ever promises a file there), and HBFakeDirectSave
/// stands in for tests. Main thread only; valid during a drop.
class HBDirectSave : public QObject
{
    Q_OBJECT
public:
    explicit HBDirectSave(QObject *parent = nullptr);
    ~HBDirectSave() override;

    /// The file name the source of the drag being dropped suggests, as the source wrote
    /// it (any bytes: the caller makes a safe name of it); nullopt when the drag's source
    /// is unknown or suggests no name.
    virtual std::optional<QByteArray> suggestedFileName() const = 0;
    /// Tells the drag's source where to write the file: `uri` is a file:// URI. False when
    /// the source is unknown or the property could not be written.
    virtual bool setFileDestination(const QByteArray &uri) = 0;

    /// The direct-save service the program uses; a null one until one is installed.
    static HBDirectSave *sharedDirectSave();
    /// Installs the program's service (not taken over; when it is destroyed,
    /// sharedDirectSave() falls back to the null one).
    static void setSharedDirectSave(HBDirectSave *directSave);
};
