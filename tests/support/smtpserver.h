#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "support/loopbackserver.h"

#include <atomic>
#include <mutex>

namespace qv::test {

struct SmtpServerReceived {
    QString from;
    QStringList recipients;
    QByteArray data; // as sent, dot-stuffing undone
    QString user; // who logged in, "" for nobody
    QString password;
};

struct SmtpClient {
    int fd = -1;
    QByteArray in;
    bool inData = false;
    enum class Login { No, Plain, User, Password } login = Login::No;
    SmtpServerReceived current;
    QString user, password;
};

// An SMTP server on a loopback port, for tests that send e-mail. It keeps
// every message it accepts and can be told to refuse at a stage, as a server
// refuses a sender it does not relay for. Its thread ends with it.
class SmtpServer : public net::LoopbackServer<SmtpClient> {
public:
    enum class Refuse { Nothing, Greeting, Sender };
    using Received = SmtpServerReceived;

    SmtpServer();
    ~SmtpServer() override;

    // "127.0.0.1 * <port>", as the settings name a server.
    QString setting() const;
    void setRefuse(Refuse refuse) { refuse_ = refuse; }
    // Offers AUTH PLAIN and LOGIN in its EHLO answer.
    void setAuthentication(bool offered) { auth_ = offered; }

    QList<Received> received() const;
    int connections() const { return connections_; }

private:
    using Client = SmtpClient;
    bool accepted(Client& c) override;
    bool received(Client& c) override; // false: the client is done
    std::atomic<Refuse> refuse_ { Refuse::Nothing };
    std::atomic<bool> auth_ { false };
    std::atomic<int> connections_ { 0 };
    mutable std::mutex mutex_;
    QList<Received> received_;
};

} // namespace qv::test
