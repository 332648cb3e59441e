#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <mutex>
#include <thread>

namespace qv::test {

// An SMTP server on a loopback port, for tests that send e-mail. It keeps
// every message it accepts and can be told to refuse at a stage, as a server
// refuses a sender it does not relay for. Its thread ends with it.
class SmtpServer {
public:
    enum class Refuse { Nothing, Greeting, Sender };
    struct Received {
        QString from;
        QStringList recipients;
        QByteArray data; // as sent, dot-stuffing undone
        QString user;    // who logged in, "" for nobody
        QString password;
    };

    SmtpServer();
    ~SmtpServer();
    SmtpServer(const SmtpServer&) = delete;
    SmtpServer& operator=(const SmtpServer&) = delete;

    quint16 port() const { return port_; }
    // "127.0.0.1 * <port>", as the settings name a server.
    QString setting() const;
    void setRefuse(Refuse refuse) { refuse_ = refuse; }
    // Offers AUTH PLAIN and LOGIN in its EHLO answer.
    void setAuthentication(bool offered) { auth_ = offered; }

    QList<Received> received() const;
    int connections() const { return connections_; }

private:
    struct Client;
    void run();
    bool serve(Client& c); // false: the client is done

    int listener_ = -1;
    quint16 port_ = 0;
    std::atomic<Refuse> refuse_{Refuse::Nothing};
    std::atomic<bool> auth_{false};
    std::atomic<int> connections_{0};
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    QList<Received> received_;
    std::thread thread_;
};

} // namespace qv::test
