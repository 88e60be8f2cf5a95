#pragma once
// Room on the display connection for a repaint's pixels.

namespace vel {

// On X11, where a window's pixels go to the server over the connection (see
// PrepareDisplayConnection), widens the connection socket's send buffer so that
// a counting tick's repaint (about 55 KB) does not wait for the server to read
// before its last request: on Linux's default buffer it did, once more each
// second. Call after the application object exists; does nothing elsewhere or
// when the socket cannot be changed.
void WidenDisplaySocket();

}  // namespace vel
