#pragma once
// Listens, without ever blocking the window, for a second start's request to show
// the main window.

#include <QObject>
#include <memory>
#include <string>

namespace vel {

class ShowRequestChannel;

class ShowRequestWatch final : public QObject {
    Q_OBJECT
public:
    // dir as ShowRequestChannel takes it; without a channel it simply never asks.
    explicit ShowRequestWatch(QObject* parent, const std::string& dir = "");
    ~ShowRequestWatch() override;

    bool Listening() const;

signals:
    void showRequested();

private:
    void Readable();

    std::unique_ptr<ShowRequestChannel> channel_;
};

}  // namespace vel
