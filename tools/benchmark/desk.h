#pragma once
#include "platform/db/connection.h"

#include <QProcess>
#include <QStringList>
#include <functional>
#include <memory>

namespace qv::receipts {
class TFRMRECEBIMENTOS;
}
namespace qv::frame {
class TFRMSAPRINCIPAL;
}

namespace qv::tools {

// The login state a desk works under: workstation 1, branch 01, the master user.
void setDeskGlobals();

// The desk as the program leaves it after its start and a login: the login
// state, every window registered, the open register's operator, the main
// window shown with its services. The receipts window is opened by the
// actions' desk alone.
struct Desk {
    std::unique_ptr<frame::TFRMSAPRINCIPAL> main;
    std::unique_ptr<receipts::TFRMRECEBIMENTOS> receiptsWindow;
    Desk();
    ~Desk();
};
bool startDesk(db::Connection& c, Desk& desk);
// What the program does while its splash shows that a desk's figures feel:
// the windows' glyphs and font read ahead, memory for the first lists.
void splashWork();
// The program's start on c as a process of the benchmark's own makes it:
// the schema step (upgrade, what is missing), then the desk.
bool startProgram(db::Connection& c, Desk& desk);

// One more run of something the desk does, each statement listed with the
// time from it to the next (the statement and our code after it) and, on
// PostgreSQL, how many exchanges with the server it took. A run that throws
// is told, and false returned; the listing is left as it was.
bool traceStatements(db::Connection& c, const std::function<void()>& run);

// A process of the benchmark's own (a probe): it ends with the benchmark,
// however the benchmark ends, so that none is left working on a copy. In a
// process group of its own, it and every process it starts are told a
// signal at once.
void startChild(
    QProcess& p, const QStringList& args, QProcess::ProcessChannelMode mode = QProcess::SeparateChannels, bool ownGroup = false);

} // namespace qv::tools
