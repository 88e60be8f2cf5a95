#include <QGuiApplication>
// After Qt: its macros (None, Bool, Status) would clash with Qt's names.
#include <X11/Xlib.h>

#include "platform/SendBuffer.h"
#include "ui/DisplaySocket.h"

namespace vel {

void WidenDisplaySocket() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->display()) return;
    // A whole window of pixels passes without a wait too: more than a tick needs.
    WidenSendBuffer(ConnectionNumber(x11->display()), 1 << 20);
}

}  // namespace vel
