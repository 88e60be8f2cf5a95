#include "control/CommandServer.h"

#include <QTimer>
#include <algorithm>

#include "platform/CommandChannel.h"

#ifdef _WIN32
#include <QWinEventNotifier>
#else
#include <QSocketNotifier>
#endif

namespace vel {

namespace {

// A flood is taken in bounded rounds so the window stays responsive between them.
constexpr int kMostAcceptsPerRound = 32;

QObject* WatchHandle(std::intptr_t handle, QObject* parent, std::function<void()> ready) {
#ifdef _WIN32
    auto* notifier = new QWinEventNotifier(reinterpret_cast<Qt::HANDLE>(handle), parent);
    QObject::connect(notifier, &QWinEventNotifier::activated, parent, std::move(ready));
#else
    auto* notifier =
        new QSocketNotifier(static_cast<qintptr>(handle), QSocketNotifier::Read, parent);
    QObject::connect(notifier, &QSocketNotifier::activated, parent, std::move(ready));
#endif
    return notifier;
}

}  // namespace

struct CommandServer::Client {
    std::unique_ptr<CommandConnection> Connection;
    QObject* Notifier = nullptr;
    QTimer* Deadline = nullptr;
    LineReader Reader{kMaxRequestBytes};
};

CommandServer::CommandServer(Handler handler, QObject* parent, const std::string& dir,
                             int timeLimitMs)
    : QObject(parent),
      handler_(std::move(handler)),
      timeLimitMs_(timeLimitMs),
      listener_(std::make_unique<CommandListener>(dir)) {
    if (!listener_->Listening()) return;
    WatchHandle(listener_->NativeHandle(), this, [this] { Accept(); });
}

CommandServer::~CommandServer() {
    // The notifiers go before the connections whose handles they watch.
    for (auto& client : clients_) {
        delete client->Notifier;
        delete client->Deadline;
    }
}

bool CommandServer::Listening() const {
    return listener_->Listening();
}

void CommandServer::Accept() {
    for (int i = 0; i < kMostAcceptsPerRound; ++i) {
        std::unique_ptr<CommandConnection> connection = listener_->Accept();
        if (!connection) return;
        if (static_cast<int>(clients_.size()) >= kMostClients) MakeRoom();
        auto client = std::make_unique<Client>();
        Client* raw = client.get();
        client->Connection = std::move(connection);
        client->Notifier =
            WatchHandle(client->Connection->NativeHandle(), this, [this, raw] { Readable(raw); });
        // Lives only while the client does: an idle program has no timer of this.
        client->Deadline = new QTimer(this);
        client->Deadline->setSingleShot(true);
        connect(client->Deadline, &QTimer::timeout, this, [this, raw] {
            const CommandReply late{ReplyKind::Failed, "no request within the time limit"};
            Finish(raw, &late);
        });
        client->Deadline->start(timeLimitMs_);
        clients_.push_back(std::move(client));
    }
}

void CommandServer::DropHungUp() {
    std::vector<Client*> gone;
    for (const auto& client : clients_) {
        if (client->Connection->HungUp()) gone.push_back(client.get());
    }
    for (Client* client : gone) Finish(client, nullptr);
}

void CommandServer::MakeRoom() {
    // The longest waiting goes: served if its request is there, dropped if it has
    // gone, else told so. Clients that hold a place without a word, or that went
    // before they were looked at, then cannot keep a good request out.
    Client* oldest = clients_.front().get();
    if (Readable(oldest)) return;
    // It is still there and has not said all: those that hung up give up their places
    // before a live one is pushed out.
    DropHungUp();
    if (static_cast<int>(clients_.size()) < kMostClients) return;
    const CommandReply busy{ReplyKind::Failed, "too many clients"};
    Finish(oldest, &busy);
}

bool CommandServer::Readable(Client* client) {
    std::string bytes;
    for (;;) {
        const std::size_t room = kMaxRequestBytes + 1;
        const CommandConnection::ReadState state = client->Connection->Read(bytes, room);
        if (state == CommandConnection::ReadState::Closed) {
            Finish(client, nullptr);
            return true;
        }
        if (state == CommandConnection::ReadState::Waiting) break;
        if (bytes.size() > room) break;
    }
    switch (client->Reader.Feed(bytes)) {
        case LineReader::State::NeedMore:
            return false;
        case LineReader::State::TooLong: {
            const CommandReply refused{ReplyKind::Failed, "request too long"};
            Finish(client, &refused);
            return true;
        }
        case LineReader::State::Line:
            break;
    }
    const std::optional<CommandRequest> request = ParseRequest(client->Reader.Line());
    if (!request) {
        const CommandReply bad{ReplyKind::Failed, "not a request"};
        Finish(client, &bad);
        return true;
    }
    // The client is answered before the handler's effects (a quit) go further.
    const CommandReply reply = handler_(*request);
    Finish(client, &reply);
    return true;
}

void CommandServer::Finish(Client* client, const CommandReply* reply) {
    const auto found = std::find_if(clients_.begin(), clients_.end(),
                                    [client](const auto& each) { return each.get() == client; });
    if (found == clients_.end()) return;
    std::unique_ptr<Client> gone = std::move(*found);
    clients_.erase(found);
    if (reply) gone->Connection->Send(EncodeReply(*reply));
    // Deleted later: this may run inside their own signal.
    gone->Notifier->deleteLater();
    gone->Deadline->deleteLater();
    if (auto* notifier = gone->Notifier) {
#ifdef _WIN32
        static_cast<QWinEventNotifier*>(notifier)->setEnabled(false);
#else
        static_cast<QSocketNotifier*>(notifier)->setEnabled(false);
#endif
    }
    gone->Deadline->stop();
}

}  // namespace vel
