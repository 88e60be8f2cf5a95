// Tells whether a piece of an X desktop is ready, for the scripts that start a
// virtual one (scripts/desktop.sh). Polled; each call looks once and ends.
//
//   vel-desktop-ready wm     a window manager runs: the root's _NET_SUPPORTING_WM_CHECK
//                            names a window whose own property names itself; prints
//                            its _NET_WM_NAME
//   vel-desktop-ready tray   a tray host runs: _NET_SYSTEM_TRAY_S<screen> has an owner,
//                            which is what a tray icon looks for; prints the owner
//
// Exit status: 0 ready, 1 not (yet), 2 no display or bad arguments.

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// A window can vanish between two requests (a manager that is still starting or
// already ending); that only means "not ready", never the end of the probe.
int IgnoreErrors(Display*, XErrorEvent*) {
    return 0;
}

// The single WINDOW value of a property, or None.
Window WindowProperty(Display* display, Window window, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Window result = None;
    if (XGetWindowProperty(display, window, property, 0, 1, False, XA_WINDOW, &type, &format,
                           &count, &after, &data) == Success &&
        type == XA_WINDOW && format == 32 && count == 1) {
        result = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));
    }
    if (data) XFree(data);
    return result;
}

std::string Utf8Property(Display* display, Window window, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string result;
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    if (XGetWindowProperty(display, window, property, 0, 256, False, utf8, &type, &format, &count,
                           &after, &data) == Success &&
        type == utf8 && format == 8) {
        result.assign(reinterpret_cast<const char*>(data), count);
    }
    if (data) XFree(data);
    return result;
}

int WindowManagerReady(Display* display) {
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    const Window child = WindowProperty(display, DefaultRootWindow(display), check);
    // A stale property left by a manager that ended points to a window that is
    // gone or no longer names itself.
    if (child == None || WindowProperty(display, child, check) != child) return 1;
    std::printf("%s\n",
                Utf8Property(display, child, XInternAtom(display, "_NET_WM_NAME", False)).c_str());
    return 0;
}

int TrayReady(Display* display) {
    const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(display));
    const Window owner = XGetSelectionOwner(display, XInternAtom(display, name.c_str(), False));
    if (owner == None) return 1;
    std::printf("0x%lx\n", static_cast<unsigned long>(owner));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const bool wm = argc == 2 && std::strcmp(argv[1], "wm") == 0;
    const bool tray = argc == 2 && std::strcmp(argv[1], "tray") == 0;
    if (!wm && !tray) {
        std::fprintf(stderr, "usage: vel-desktop-ready wm|tray\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "vel-desktop-ready: cannot open the display\n");
        return 2;
    }
    XSetErrorHandler(IgnoreErrors);
    const int result = wm ? WindowManagerReady(display) : TrayReady(display);
    XCloseDisplay(display);
    return result;
}
