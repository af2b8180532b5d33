// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HBKeyCombo.h"

#include <QKeyCombination>
#include <QKeySequenceEdit>

/// A field that records one key combination for the global hot key. It shows and reports
/// the combination as the settings store it: the key's X keysym and HBKeyCombo's modifier
/// flags, so a recorded key means the same key on every keyboard layout.
class HBShortcutRecorder : public QKeySequenceEdit
{
    Q_OBJECT

public:
    explicit HBShortcutRecorder(QWidget *parent = nullptr);

    /// The combination shown; (0, 0) for none.
    HBKeyCombo keyCombo() const { return m_keyCombo; }
    /// Shows a combination without reporting it.
    void setKeyCombo(const HBKeyCombo &combo);

    /// The stored form of a Qt key combination; (0, 0) for a key without a keysym here.
    static HBKeyCombo keyComboFromQt(QKeyCombination combination);
    /// The Qt key combination of a stored one; an empty combination when the keysym has
    /// no Qt key.
    static QKeyCombination qtFromKeyCombo(const HBKeyCombo &combo);

    /// Records a combination as if the user had typed it, and reports it.
    void recordCombination(QKeyCombination combination);

Q_SIGNALS:
    /// The user recorded a new combination, or cleared it ((0, 0)).
    void keyComboChanged(HBShortcutRecorder *recorder, const HBKeyCombo &combo);

protected:
    bool event(QEvent *event) override;

private:
    void finishRecording();

    HBKeyCombo m_keyCombo;
};
