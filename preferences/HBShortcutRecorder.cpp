// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBShortcutRecorder.h"

#include <QChar>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QTimer>

namespace {

// Keys outside the Latin-1 range and their X keysyms (X11 keysymdef.h).
struct SpecialKey
{
    // Qt key code listed in this table.
    Qt::Key key;
    // The X keysym reported for that key and translated back to it; each pair must be unique in
    // both directions, since the two lookups below scan it from opposite sides.
    quint32 keysym;
};

constexpr SpecialKey specialKeys[] = {
    {Qt::Key_Escape, 0xff1b},
    {Qt::Key_Tab, 0xff09},
    {Qt::Key_Backtab, 0xfe20},
    {Qt::Key_Backspace, 0xff08},
    {Qt::Key_Return, 0xff0d},
    {Qt::Key_Enter, 0xff8d},
    {Qt::Key_Insert, 0xff63},
    {Qt::Key_Delete, 0xffff},
    {Qt::Key_Pause, 0xff13},
    {Qt::Key_Print, 0xff61},
    {Qt::Key_SysReq, 0xff15},
    {Qt::Key_Clear, 0xff0b},
    {Qt::Key_Home, 0xff50},
    {Qt::Key_End, 0xff57},
    {Qt::Key_Left, 0xff51},
    {Qt::Key_Up, 0xff52},
    {Qt::Key_Right, 0xff53},
    {Qt::Key_Down, 0xff54},
    {Qt::Key_PageUp, 0xff55},
    {Qt::Key_PageDown, 0xff56},
    {Qt::Key_Menu, 0xff67},
    {Qt::Key_Help, 0xff6a},
    {Qt::Key_ScrollLock, 0xff14},
};

// The function keys are mapped arithmetically: Qt's key codes and these keysyms both run
// consecutively from F1, so Key_F3 gives keysymF1 + 2, and keysymF1 + 2 gives back Key_F3.
constexpr quint32 keysymF1 = 0xffbe;
constexpr int functionKeys = 35;

struct ModifierPair
{
    Qt::KeyboardModifier qt;
    quint64 flag;
};

// Both conversions use this one table, so a combination survives the trip to HBKeyCombo and back;
// Alt is stored as OptionFlag and Meta as CommandFlag.
constexpr ModifierPair modifierPairs[] = {
    {Qt::ShiftModifier, HBKeyCombo::ShiftFlag},
    {Qt::ControlModifier, HBKeyCombo::ControlFlag},
    {Qt::AltModifier, HBKeyCombo::OptionFlag},
    {Qt::MetaModifier, HBKeyCombo::CommandFlag},
};

// Returns 0 for a key with no keysym here; keyComboFromQt treats 0 as "no combination".
quint32 keysymForKey(int key)
{
    // Printable ASCII keysyms equal the character code, lower-cased: Qt::Key_A (0x41) gives 0x61,
    // so a recorded letter does not depend on Shift.
    if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde)
        return quint32(QChar(key).toLower().unicode());
    if (key >= Qt::Key_nobreakspace && key <= Qt::Key_ydiaeresis) {
        const char16_t lower = QChar(key).toLower().unicode();
        // A Latin-1 letter whose lower case lies outside Latin-1 keeps its own code, so it still
        // gets a one-byte keysym.
        return lower <= 0xff ? quint32(lower) : quint32(key);
    }
    if (key >= Qt::Key_F1 && key < Qt::Key_F1 + functionKeys)
        return keysymF1 + quint32(key - Qt::Key_F1);
    for (const SpecialKey &special : specialKeys) {
        if (special.key == key)
            return special.keysym;
    }
    return 0;
}

// Reverse of keysymForKey: letters come back in upper case, because Qt's letter key codes are the
// upper-case characters (0x61 gives Qt::Key_A); returns 0 when there is no Qt key.
int keyForKeysym(quint32 keysym)
{
    if (keysym >= 0x20 && keysym <= 0x7e)
        return QChar(char16_t(keysym)).toUpper().unicode();
    if (keysym >= 0xa0 && keysym <= 0xff) {
        const char16_t upper = QChar(char16_t(keysym)).toUpper().unicode();
        return upper <= 0xff ? int(upper) : int(keysym);
    }
    if (keysym >= keysymF1 && keysym < keysymF1 + functionKeys)
        return Qt::Key_F1 + int(keysym - keysymF1);
    for (const SpecialKey &special : specialKeys) {
        if (special.keysym == keysym)
            return special.key;
    }
    return 0;
}

} // namespace

HBShortcutRecorder::HBShortcutRecorder(QWidget *parent)
    : QKeySequenceEdit(parent)
{
    setClearButtonEnabled(true);
    connect(this, &QKeySequenceEdit::editingFinished, this, &HBShortcutRecorder::finishRecording);
    connect(this, &QKeySequenceEdit::keySequenceChanged, this, [this](const QKeySequence &sequence) {
        if (!sequence.isEmpty())
            return;
        // The field also empties itself for a moment when a new recording starts; only a
        // field still empty once the key press is handled was cleared (its clear button):
        // no hot key.
        QTimer::singleShot(0, this, [this] {
            // Both tests are needed: a new recording has refilled the field by now, and a
            // combination that was already empty is not reported again.
            if (keySequence().isEmpty() && !m_keyCombo.isEmpty()) {
                m_keyCombo = {};
                Q_EMIT keyComboChanged(this, m_keyCombo);
            }
        });
    });
}

HBKeyCombo HBShortcutRecorder::keyComboFromQt(QKeyCombination combination)
{
    // An unknown key yields an empty combination, dropping its modifiers as well.
    const quint32 keysym = keysymForKey(int(combination.key()));
    if (keysym == 0)
        return {};
    HBKeyCombo combo;
    combo.keyCode = qint64(keysym);
    for (const ModifierPair &pair : modifierPairs) {
        if (combination.keyboardModifiers().testFlag(pair.qt))
            combo.modifierFlags |= pair.flag;
    }
    return combo;
}

QKeyCombination HBShortcutRecorder::qtFromKeyCombo(const HBKeyCombo &combo)
{
    // Rejects values that would be truncated by the 32-bit cast, so no out-of-range code can turn
    // into another keysym.
    if (combo.keyCode <= 0 || combo.keyCode > 0xffffffff)
        return QKeyCombination();
    const int key = keyForKeysym(quint32(combo.keyCode));
    if (key == 0)
        return QKeyCombination();
    Qt::KeyboardModifiers modifiers;
    for (const ModifierPair &pair : modifierPairs) {
        if (combo.modifierFlags & pair.flag)
            modifiers |= pair.qt;
    }
    return QKeyCombination(modifiers, Qt::Key(key));
}

void HBShortcutRecorder::setKeyCombo(const HBKeyCombo &combo)
{
    m_keyCombo = combo;
    const QKeyCombination shown = qtFromKeyCombo(combo);
    // Blocking the field's own signals keeps the clear handler and editingFinished from firing, so
    // showing a combination never reports it; an unmappable combination is kept in m_keyCombo even
    // though the field shows empty.
    const QSignalBlocker blocker(this);
    if (shown.key() == Qt::Key(0))
        clear();
    else
        setKeySequence(QKeySequence(shown));
}

void HBShortcutRecorder::recordCombination(QKeyCombination combination)
{
    {
        // Only setting the sequence is blocked; finishRecording below still reports a new
        // combination.
        const QSignalBlocker blocker(this);
        setKeySequence(QKeySequence(combination));
    }
    finishRecording();
}

bool HBShortcutRecorder::event(QEvent *event)
{
    // Tab and Shift+Tab move the focus on, as in every other field, rather than being
    // recorded: no hot key is made of them alone, and keyboard users must get past.
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<const QKeyEvent *>(event);
        // Shift is left out of the chord test, so Shift+Tab (Backtab) moves the focus back, while
        // Ctrl, Alt or Meta with Tab is recorded.
        const bool chord = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && !chord) {
            focusNextPrevChild(key->key() == Qt::Key_Tab);
            return true;
        }
    }
    return QKeySequenceEdit::event(event);
}

void HBShortcutRecorder::finishRecording()
{
    const QKeySequence sequence = keySequence();
    if (sequence.isEmpty())
        return;
    // A hot key is one combination; further keys typed while recording are dropped.
    const HBKeyCombo combo = keyComboFromQt(sequence[0]);
    // An unknown key or an unchanged combination is not reported; the previous combination is
    // shown again, which also removes any extra keys from the field.
    if (combo.keyCode == 0 || combo == m_keyCombo) {
        setKeyCombo(m_keyCombo);
        return;
    }
    setKeyCombo(combo);
    Q_EMIT keyComboChanged(this, combo);
}
