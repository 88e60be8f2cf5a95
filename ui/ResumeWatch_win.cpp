// Windows tells of a wake with WM_POWERBROADCAST (PBT_APMRESUMEAUTOMATIC), sent to
// every top-level window; a message-only window (HWND_MESSAGE) gets no broadcast, so
// the watch keeps a hidden top-level window of its own.
#include <windows.h>

#include <QMetaObject>

#include "ui/ResumeWatch.h"

namespace vel {

namespace {

const wchar_t kClassName[] = L"VeltrumResumeWatch";

class WindowsResumeWatch final : public ResumeWatch {
public:
    explicit WindowsResumeWatch(std::function<void()> resumed) : resumed_(std::move(resumed)) {}
    ~WindowsResumeWatch() override {
        if (window_) DestroyWindow(window_);
    }

    void Listen() override {
        if (tried_) return;
        tried_ = true;
        const HINSTANCE module = GetModuleHandleW(nullptr);
        WNDCLASSEXW type{};
        type.cbSize = sizeof type;
        type.lpfnWndProc = &WindowsResumeWatch::Procedure;
        type.hInstance = module;
        type.lpszClassName = kClassName;
        // Registered once per process; a second watch finds it there.
        if (!RegisterClassExW(&type) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return;
        // Never shown: a popup without WS_VISIBLE has no taskbar button and takes no input.
        window_ = CreateWindowExW(WS_EX_TOOLWINDOW, kClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                                  nullptr, module, nullptr);
        if (window_) SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_POWERBROADCAST) {
            auto* self =
                reinterpret_cast<WindowsResumeWatch*>(GetWindowLongPtrW(window, GWLP_USERDATA));
            // Every wake sends the first; a wake by the user sends the second after it
            // too, which only looks once more.
            if (self && (wParam == PBT_APMRESUMEAUTOMATIC || wParam == PBT_APMRESUMESUSPEND))
                self->Resumed();
            return TRUE;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    // The message may come inside another's SendMessage: the caller hears of it from
    // the event loop, as from the other systems' watches.
    void Resumed() {
        // Queued on this object: dropped if the watch is gone by then.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (resumed_) resumed_();
            },
            Qt::QueuedConnection);
    }

    std::function<void()> resumed_;
    HWND window_ = nullptr;
    bool tried_ = false;
};

}  // namespace

std::unique_ptr<ResumeWatch> MakeResumeWatch(std::function<void()> resumed) {
    return std::make_unique<WindowsResumeWatch>(std::move(resumed));
}

}  // namespace vel
