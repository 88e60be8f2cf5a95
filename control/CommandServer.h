#pragma once
// Serves the command channel inside the event loop: each client of this user sends
// one request line and gets one reply line, then is dropped. A client that sends
// nothing whole within the time limit, or bytes that are not a request, is answered
// with an error (when it still listens) and dropped. Nothing runs while no client
// is there: no timer, no polling.

#include <QObject>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/CommandProtocol.h"

namespace vel {

class CommandListener;
class CommandConnection;

class CommandServer final : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<CommandReply(const CommandRequest&)>;

    // dir as CommandListener takes it; without a channel it simply never answers.
    // timeLimitMs: how long a client may take to send its request.
    CommandServer(Handler handler, QObject* parent = nullptr, const std::string& dir = "",
                  int timeLimitMs = 2000);
    ~CommandServer() override;

    bool Listening() const;
    // Clients connected and not yet answered.
    int Waiting() const { return static_cast<int>(clients_.size()); }

    // At most this many clients wait at once; one more takes the place of those
    // that already hung up, else of the one that has waited longest.
    static constexpr int kMostClients = 16;

private:
    struct Client;
    void Accept();
    void DropHungUp();
    void MakeRoom();
    // Reads what the client sent and answers a whole request; true when the client
    // is done with (answered or dropped).
    bool Readable(Client* client);
    void Finish(Client* client, const CommandReply* reply);

    Handler handler_;
    int timeLimitMs_;
    std::unique_ptr<CommandListener> listener_;
    std::vector<std::unique_ptr<Client>> clients_;
};

}  // namespace vel
