// SPDX-License-Identifier: GPL-3.0-or-later
#include "X11HotKeyService.h"

#include "X11Logging.h"
#include "XcbSupport.h"

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <algorithm>
#include <map>
#include <vector>

namespace {

constexpr xcb_keysym_t numLockKeysym = 0xff7f;
constexpr xcb_keysym_t altLeftKeysym = 0xffe9;
constexpr xcb_keysym_t altRightKeysym = 0xffea;
constexpr xcb_keysym_t superLeftKeysym = 0xffeb;
constexpr xcb_keysym_t superRightKeysym = 0xffec;
constexpr uint8_t badAccess = 10;

struct Grab
{
    quint32 keysym = 0;
    HBHotKeyService::Modifiers modifiers;
    uint16_t state = 0;
    std::vector<xcb_keycode_t> keycodes;
    bool down = false;
};

} // namespace

struct X11HotKeyServicePrivate
{
    XcbConnection xcb;
    xcb_connection_t *const connection = xcb.get();
    const xcb_window_t root = xcb.root();
    xcb_key_symbols_t *keySymbols = nullptr;
    // Which of Mod1…Mod5 the keyboard's modifier mapping gives Num Lock, Alt and Super.
    uint16_t numLock = 0;
    uint16_t alt = XCB_MOD_MASK_1;
    uint16_t super = XCB_MOD_MASK_4;
    std::map<quint64, Grab> grabs;

    ~X11HotKeyServicePrivate()
    {
        if (keySymbols)
            xcb_key_symbols_free(keySymbols);
    }

    bool connected() const { return xcb.isOpen(); }

    void loadModifierMapping();
    uint16_t stateOf(HBHotKeyService::Modifiers modifiers) const;
    std::vector<xcb_keycode_t> keycodesOf(quint32 keysym) const;
    /// The states the server must match for one combination: with and without Caps Lock
    /// and Num Lock.
    std::vector<uint16_t> lockVariants(uint16_t state) const;
    HBHotKeyService::GrabResult take(Grab &grab);
    void release(const Grab &grab);
    /// The modifiers that tell combinations apart (the locks are not among them).
    uint16_t significantState(uint16_t state) const
    {
        constexpr uint16_t modifiers = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1
            | XCB_MOD_MASK_2 | XCB_MOD_MASK_3 | XCB_MOD_MASK_4 | XCB_MOD_MASK_5;
        return state & modifiers & ~numLock;
    }
};

void X11HotKeyServicePrivate::loadModifierMapping()
{
    numLock = 0;
    uint16_t foundAlt = 0;
    uint16_t foundSuper = 0;
    const XcbReply<xcb_get_modifier_mapping_reply_t> reply(
        xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr));
    if (reply && keySymbols) {
        const xcb_keycode_t *keycodes = xcb_get_modifier_mapping_keycodes(reply.get());
        const int perModifier = reply->keycodes_per_modifier;
        // Rows 0…2 are Shift, Lock and Control; rows 3…7 are Mod1…Mod5.
        for (int modifier = 3; modifier < 8; ++modifier) {
            for (int k = 0; k < perModifier; ++k) {
                const xcb_keycode_t keycode = keycodes[modifier * perModifier + k];
                if (keycode == 0)
                    continue;
                for (int column = 0; column < 4; ++column) {
                    const xcb_keysym_t keysym = xcb_key_symbols_get_keysym(keySymbols, keycode, column);
                    const auto mask = uint16_t(1u << modifier);
                    if (keysym == numLockKeysym)
                        numLock |= mask;
                    else if (keysym == altLeftKeysym || keysym == altRightKeysym)
                        foundAlt |= mask;
                    else if (keysym == superLeftKeysym || keysym == superRightKeysym)
                        foundSuper |= mask;
                }
            }
        }
    }
    // The usual places when the mapping names neither.
    alt = foundAlt ? foundAlt : uint16_t(XCB_MOD_MASK_1);
    super = foundSuper ? foundSuper : uint16_t(XCB_MOD_MASK_4);
}

uint16_t X11HotKeyServicePrivate::stateOf(HBHotKeyService::Modifiers modifiers) const
{
    uint16_t state = 0;
    if (modifiers & HBHotKeyService::Shift)
        state |= XCB_MOD_MASK_SHIFT;
    if (modifiers & HBHotKeyService::Control)
        state |= XCB_MOD_MASK_CONTROL;
    if (modifiers & HBHotKeyService::Alt)
        state |= alt;
    if (modifiers & HBHotKeyService::Super)
        state |= super;
    return state;
}

std::vector<xcb_keycode_t> X11HotKeyServicePrivate::keycodesOf(quint32 keysym) const
{
    std::vector<xcb_keycode_t> keycodes;
    if (!keySymbols)
        return keycodes;
    const std::unique_ptr<xcb_keycode_t, XcbFreeDeleter> list(
        xcb_key_symbols_get_keycode(keySymbols, keysym));
    for (const xcb_keycode_t *code = list.get(); code && *code != XCB_NO_SYMBOL; ++code) {
        if (std::find(keycodes.begin(), keycodes.end(), *code) == keycodes.end())
            keycodes.push_back(*code);
    }
    return keycodes;
}

std::vector<uint16_t> X11HotKeyServicePrivate::lockVariants(uint16_t state) const
{
    std::vector<uint16_t> variants{state, uint16_t(state | XCB_MOD_MASK_LOCK)};
    if (numLock) {
        variants.push_back(state | numLock);
        variants.push_back(state | numLock | XCB_MOD_MASK_LOCK);
    }
    return variants;
}

HBHotKeyService::GrabResult X11HotKeyServicePrivate::take(Grab &grab)
{
    grab.state = stateOf(grab.modifiers);
    grab.keycodes = keycodesOf(grab.keysym);
    if (grab.keycodes.empty())
        return HBHotKeyService::GrabResult::Unavailable;
    // All requests first, then their answers: one round trip, not one per variant.
    std::vector<xcb_void_cookie_t> cookies;
    for (const xcb_keycode_t keycode : grab.keycodes) {
        for (const uint16_t state : lockVariants(grab.state))
            cookies.push_back(xcb_grab_key_checked(
                connection, 1, root, state, keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    }
    bool inUse = false;
    bool failed = false;
    for (const xcb_void_cookie_t cookie : cookies) {
        const XcbReply<xcb_generic_error_t> error(xcb_request_check(connection, cookie));
        if (error && error->error_code == badAccess)
            inUse = true;
        else if (error)
            failed = true;
    }
    if (!inUse && !failed)
        return HBHotKeyService::GrabResult::Grabbed;
    // Half a combination would fire in some lock states only: give back what was taken.
    // Ungrabbing never touches another client's grabs.
    release(grab);
    return inUse ? HBHotKeyService::GrabResult::InUse : HBHotKeyService::GrabResult::Unavailable;
}

void X11HotKeyServicePrivate::release(const Grab &grab)
{
    for (const xcb_keycode_t keycode : grab.keycodes) {
        for (const uint16_t state : lockVariants(grab.state))
            xcb_ungrab_key(connection, keycode, root, state);
    }
    // A round trip, so that the server has let go before this returns: another client (or
    // this program's own hot key on its other connection) may grab the combination next,
    // and the server does not order requests of different clients as they were sent.
    XcbReply<xcb_get_input_focus_reply_t>(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

X11HotKeyService::X11HotKeyService(QObject *parent)
    : HBHotKeyService(parent)
    , m_x(std::make_unique<X11HotKeyServicePrivate>())
    , m_events(std::make_unique<XcbEventNotifier>(this, [this] { readEvents(); }))
{
    if (!m_x->connected())
        return;
    m_x->keySymbols = xcb_key_symbols_alloc(m_x->connection);
    m_x->loadModifierMapping();
    m_events->listen(m_x->xcb);
}

X11HotKeyService::~X11HotKeyService()
{
    if (!m_x->connected())
        return;
    for (const auto &entry : m_x->grabs)
        m_x->release(entry.second);
}

bool X11HotKeyService::isConnected() const
{
    return m_x->connected();
}

HBHotKeyService::GrabResult X11HotKeyService::grab(quint64 id, quint32 keysym, Modifiers modifiers)
{
    if (!m_events->checkConnection(m_x->xcb))
        return GrabResult::Unavailable;
    Grab grab;
    grab.keysym = keysym;
    grab.modifiers = modifiers;
    const GrabResult result = m_x->take(grab);
    if (result == GrabResult::Grabbed)
        m_x->grabs[id] = std::move(grab);
    // Events that came with the replies were queued by xcb and are not announced again.
    m_events->readSoon();
    return result;
}

void X11HotKeyService::ungrab(quint64 id)
{
    const auto found = m_x->grabs.find(id);
    if (found == m_x->grabs.end())
        return;
    if (m_x->connected())
        m_x->release(found->second);
    m_x->grabs.erase(found);
    // Events that came with the round trip's reply were queued by xcb.
    m_events->readSoon();
}

void X11HotKeyService::mappingChanged()
{
    m_x->loadModifierMapping();
    for (auto &[id, grab] : m_x->grabs) {
        m_x->release(grab);
        grab.down = false;
        const GrabResult result = m_x->take(grab);
        if (result != GrabResult::Grabbed)
            qCWarning(lcX11, "The hot key (keysym 0x%x) could not be taken again after a keyboard change.",
                grab.keysym);
    }
}

void X11HotKeyService::readEvents()
{
    if (!m_events->checkConnection(
            m_x->xcb, "The connection to the X server was lost: the global hot key no longer works."))
        return;
    // Read all at once: auto-repeat shows as a release followed by a press of the same key
    // at the same time, and only a look at the next event tells it from a real release.
    std::vector<XcbReply<xcb_generic_event_t>> events;
    while (XcbReply<xcb_generic_event_t> event{xcb_poll_for_event(m_x->connection)})
        events.push_back(std::move(event));

    const auto grabOf = [this](xcb_keycode_t keycode) -> std::pair<quint64, Grab *> {
        for (auto &[id, grab] : m_x->grabs) {
            if (std::find(grab.keycodes.begin(), grab.keycodes.end(), keycode) != grab.keycodes.end())
                return {id, &grab};
        }
        return {0, nullptr};
    };
    // Signals are sent after the loop: a handler may grab or ungrab, which changes the grabs.
    std::vector<std::pair<quint64, bool>> reports;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const uint8_t type = events[i]->response_type & 0x7f;
        if (type == XCB_MAPPING_NOTIFY) {
            auto *mapping = reinterpret_cast<xcb_mapping_notify_event_t *>(events[i].get());
            if (mapping->request == XCB_MAPPING_POINTER)
                continue;
            if (mapping->request == XCB_MAPPING_KEYBOARD && m_x->keySymbols)
                xcb_refresh_keyboard_mapping(m_x->keySymbols, mapping);
            mappingChanged();
            continue;
        }
        if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
            continue;
        // While a grab is active every key goes to this connection; modifiers pressed or
        // released meanwhile match no grab and are dropped here.
        const auto *key = reinterpret_cast<const xcb_key_press_event_t *>(events[i].get());
        const auto [id, grab] = grabOf(key->detail);
        if (!grab)
            continue;
        if (type == XCB_KEY_PRESS) {
            if (grab->down || m_x->significantState(key->state) != grab->state)
                continue;
            grab->down = true;
            reports.emplace_back(id, true);
            continue;
        }
        if (!grab->down)
            continue;
        if (i + 1 < events.size() && (events[i + 1]->response_type & 0x7f) == XCB_KEY_PRESS) {
            const auto *next = reinterpret_cast<const xcb_key_press_event_t *>(events[i + 1].get());
            if (next->detail == key->detail && next->time == key->time) {
                ++i; // auto-repeat: the key is still held
                continue;
            }
        }
        grab->down = false;
        reports.emplace_back(id, false);
    }
    for (const auto &[id, isPress] : reports) {
        if (isPress)
            Q_EMIT pressed(id);
        else
            Q_EMIT released(id);
    }
}
