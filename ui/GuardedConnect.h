#pragma once
// The one way a window wires a signal to a handler: the handler runs through
// Guarded(), so no exception crosses Qt's signal machinery, and a failure shows the
// error box over the window and ends that event there.

#include <QObject>
#include <QWidget>
#include <functional>
#include <type_traits>

#include "ui/ErrorBox.h"

namespace vel {

namespace detail {

// Calls handler with the signal's arguments when it takes them, else with none.
template <class Receiver, class Handler, class... Args>
void InvokeHandler(Receiver* receiver, const Handler& handler, Args&... args) {
    if constexpr (std::is_member_function_pointer_v<Handler>) {
        if constexpr (std::is_invocable_v<const Handler&, Receiver*, Args&...>) {
            std::invoke(handler, receiver, args...);
        } else {
            std::invoke(handler, receiver);
        }
    } else if constexpr (std::is_invocable_v<const Handler&, Args&...>) {
        std::invoke(handler, args...);
    } else {
        std::invoke(handler);
    }
}

}  // namespace detail

// handler is a member function of receiver or any callable; it takes the signal's
// arguments or none. The connection lives as long as receiver; the error box opens
// over boxParent.
template <class Sender, class Signal, class Receiver, class Handler>
QMetaObject::Connection ConnectGuarded(Sender* sender, Signal signal, Receiver* receiver,
                                       Handler handler, QWidget* boxParent) {
    return QObject::connect(sender, signal, receiver, [receiver, handler, boxParent](auto... args) {
        Guarded([&] { detail::InvokeHandler(receiver, handler, args...); }, boxParent);
    });
}

// The same over a window that is its own error box's parent.
template <class Sender, class Signal, class Window, class Handler>
QMetaObject::Connection ConnectGuarded(Sender* sender, Signal signal, Window* window,
                                       Handler handler) {
    static_assert(std::is_base_of_v<QWidget, Window>, "give the error box's parent");
    return ConnectGuarded(sender, signal, window, handler, window);
}

}  // namespace vel
