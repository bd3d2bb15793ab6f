// The cashier's actions on the invoice screen through a link that adds delay,
// counting the round trips each one makes to the PostgreSQL server.
#include "bench/history.h"
#include "common/helpers.h"
#include "common/ui/grid.h"
#include "db/connection.h"
#include "db/dialect.h"
#include "db/stockprocs.h"
#include "db/query.h"
#include "sales/invoice.h"
#include "sales/invoicedraft.h"
#include <QDate>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <memory>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace qm::bench {

namespace {

// A TCP relay on 127.0.0.1 in front of the server. Everything passing is held
// for half the delay in each direction, so one round trip costs the whole
// delay. A round trip is counted each time the client sends after the server
// has answered (or for the first time).
class DelayProxy {
public:
    // Half the delay in microseconds: 2 ms gives 1000 µs held each way.
    DelayProxy(const QString &host, int port, double delayMs) : m_host(host), m_port(port), m_halfUs(qint64(delayMs * 500))
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int yes = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port; getsockname reads it back into a for port().
        a.sin_port = 0;
        socklen_t len = sizeof a;
        if (::bind(m_listen, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(m_listen, 8) != 0
            || ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&a), &len) != 0)
            throw SqlError(QStringLiteral("the benchmark's relay cannot listen on 127.0.0.1"));
        m_ownPort = ntohs(a.sin_port);
        // Started only after the socket listens, so a connection to port() can be accepted as soon
        // as the constructor returns.
        m_accept = std::thread([this] { acceptLoop(); });
    }
    ~DelayProxy()
    {
        // Shutting down the listening socket makes a blocked accept4 fail, so acceptLoop returns.
        // Relay threads see m_stop within their 100 ms poll. m_links is joined only after the
        // accept thread, which is the only thread that adds to it.
        m_stop = true;
        ::shutdown(m_listen, SHUT_RDWR);
        ::close(m_listen);
        m_accept.join();
        for (std::thread &t : m_links)
            t.join();
    }
    int port() const { return m_ownPort; }
    qint64 roundTrips() const { return m_trips.load(); }

private:
    int connectUpstream() const
    {
        addrinfo hints{}, *found = nullptr;
        hints.ai_socktype = SOCK_STREAM;
        const QByteArray host = (m_host.isEmpty() ? QStringLiteral("127.0.0.1") : m_host).toUtf8();
        const QByteArray port = QByteArray::number(m_port > 0 ? m_port : 5432);
        if (::getaddrinfo(host.constData(), port.constData(), &hints, &found) != 0)
            return -1;
        int fd = -1;
        for (addrinfo *p = found; p; p = p->ai_next) {
            fd = ::socket(p->ai_family, p->ai_socktype | SOCK_CLOEXEC, p->ai_protocol);
            if (fd >= 0 && ::connect(fd, p->ai_addr, p->ai_addrlen) == 0)
                break;
            if (fd >= 0)
                ::close(fd);
            fd = -1;
        }
        ::freeaddrinfo(found);
        return fd;
    }

    void acceptLoop()
    {
        while (!m_stop) {
            const int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                return;
            // Each client gets its own server connection and relay thread. If the server cannot be
            // reached, that client is dropped and the loop waits for the next one.
            const int server = connectUpstream();
            if (server < 0) {
                ::close(client);
                continue;
            }
            const int yes = 1;
            // Nagle's algorithm is turned off on both sides so that small protocol messages go out
            // at once and add no delay beyond the configured one.
            for (int fd : {client, server})
                ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
            m_links.emplace_back([this, client, server] { relay(client, server); });
        }
    }

    static bool writeAll(int fd, const char *data, ssize_t n)
    {
        while (n > 0) {
            // send may write only part of the data, so the loop runs until all of it is out.
            // MSG_NOSIGNAL turns a closed peer into a failed return rather than SIGPIPE.
            const ssize_t w = ::send(fd, data, size_t(n), MSG_NOSIGNAL);
            if (w <= 0)
                return false;
            data += w;
            n -= w;
        }
        return true;
    }

    void relay(int client, int server)
    {
        bool answered = true;  // the client's first message starts a round trip
        char buffer[65536];
        pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        while (!m_stop) {
            // The timeout lets an idle link notice m_stop.
            if (::poll(fds, 2, 100) <= 0)
                continue;
            bool open = true;
            for (int i = 0; i < 2 && open; ++i) {
                // Hang-ups and errors are also read, so recv returns 0 or less and the link
                // closes.
                if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                const ssize_t n = ::recv(fds[i].fd, buffer, sizeof buffer, 0);
                if (n <= 0) {
                    open = false;
                    break;
                }
                // Client data after an answer starts one trip, however many chunks follow before
                // the server replies. Send, send, answer, send counts 2.
                if (i == 0 && answered) {
                    ++m_trips;
                    answered = false;
                }
                if (i == 1)
                    answered = true;
                // The sleep blocks this link's only thread, so traffic both ways waits in turn. A
                // message that arrives in several chunks is held once per chunk.
                std::this_thread::sleep_for(std::chrono::microseconds(m_halfUs));
                open = writeAll(fds[1 - i].fd, buffer, n);
            }
            if (!open)
                break;
        }
        ::close(client);
        ::close(server);
    }

    QString m_host;
    int m_port;
    qint64 m_halfUs;
    int m_listen = -1;
    int m_ownPort = 0;
    std::atomic<bool> m_stop{false};
    // Incremented by the relay threads and read by the benchmark thread.
    std::atomic<qint64> m_trips{0};
    std::thread m_accept;
    std::vector<std::thread> m_links;
};

constexpr int kOrderLines = 10;

// What the invoice screen does for each cashier action, in its order, one
// function per action: it drives the invoice's draft and refreshes its lists.
// The draft's own call is counted apart as well.
struct Screen {
    Screen(const QSqlDatabase &db, const DelayProxy *proxy) : db(db), proxy(proxy), draft(db, 1, true) {}
    QSqlDatabase db;
    const DelayProxy *proxy = nullptr;
    sales::InvoiceDraft draft;
    qint64 logicTrips = 0;

    template <class Call>
    auto logic(Call call)
    {
        // Counts across all of the relay's links, so calls are attributed to the draft only while
        // the till is the relay's sole user.
        const qint64 before = proxy->roundTrips();
        auto result = call();
        logicTrips += proxy->roundTrips() - before;
        return result;
    }
    void refreshLists()  // the swap lists and the open invoices after a save or receive
    {
        sales::OpenAndSwapLists(db, false, QDate::currentDate());
    }
    // A fresh screen: a take-away order for waiter 1, shift 1.
    void clear(bool forLoading)
    {
        logic([&] {
            draft.setShift(1, QStringLiteral("1    Morning"));
            draft.clear(forLoading);
            return 0;
        });
        // A load clears the screen and refreshes just the swap lists; a fresh order also refreshes
        // the open invoices.
        if (!forLoading)
            refreshLists();
        else
            sales::SwapLists(db);
    }
    // A menu code typed and Enter, the quantity and Enter: the line is saved.
    void enterLine(int, const QString &code)
    {
        // Two draft calls per line: the item lookup, then saving quantity 1. A refusal throws so
        // that a partial order is never timed.
        const auto item = logic([&] { return draft.enterItem(code); });
        if (!item.found)
            throw SqlError(QStringLiteral("benchmark item %1 not found").arg(code));
        const auto r = logic([&] { return draft.saveLine(code, QStringLiteral("1")); });
        if (r.refusal.refused() || !r.saved)
            throw SqlError(QStringLiteral("benchmark line refused: %1").arg(r.refusal.message));
    }
    qint64 save(const QString &ticket)
    {
        // The order type, waiter and ticket are typed before save as one counted call. The ticket
        // comes from the caller's serial, so each order has a new one.
        logic([&] {
            draft.setOrderType(QStringLiteral("2"));
            draft.typeWaiter(QStringLiteral("1"));
            return draft.addTicket(ticket);
        });
        const sales::SaveResult r = logic([&] { return draft.save(); });
        if (r.refusal.refused())
            throw SqlError(QStringLiteral("benchmark save refused: %1").arg(r.refusal.message));
        refreshLists();
        return r.invNo;
    }
    void receive(qint64)
    {
        const auto r = logic([&] { return draft.receive(); });
        if (r.refusal.refused())
            throw SqlError(QStringLiteral("benchmark receive refused: %1").arg(r.refusal.message));
        refreshLists();
    }
    // F8 and an open invoice chosen: loaded back for change.
    void load(qint64 invNo)
    {
        // Cleared for loading, as F8 does, before the chosen invoice is read back into the draft.
        clear(true);
        if (!logic([&] { return draft.load(invNo); }))
            throw SqlError(QStringLiteral("benchmark load found no invoice %1").arg(invNo));
    }
};

// Per action, one entry per kept run; "line entered" gets ten per run.
struct Cost {
    QList<qint64> trips;
    QList<qint64> logic;
    QList<double> ms;
};

QString span(const QList<qint64> &v)
{
    // Shows "4" when all runs agree, or else the range such as "3-5". v must not be empty.
    const auto [lo, hi] = std::minmax_element(v.cbegin(), v.cend());
    return *lo == *hi ? QString::number(*lo) : QStringLiteral("%1-%2").arg(*lo).arg(*hi);
}

double medianOf(QList<double> v)
{
    std::sort(v.begin(), v.end());
    // The upper middle for even sizes: {1, 2, 3, 4} gives 3.
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

} // namespace

void runRoundTripBenchmark(const QSqlDatabase &db, QTextStream &out, const DataSource &source, const RoundTripOptions &o)
{
    // Only a server connection can be relayed, so SQLite prints a hint instead.
    if (source.isSqlite()) {
        out << "round trips: give a PostgreSQL --data-source (postgresql://...)" << Qt::endl;
        return;
    }
    out << QStringLiteral("round trips: %1 ms added per round trip (half each way), %2 runs, %3 invoices a day")
               .arg(o.delayMs).arg(o.runs).arg(o.perDay)
        << Qt::endl;
    const Cafe cafe = buildCafe(db);
    DelayProxy proxy(source.host, source.port, o.delayMs);
    // The till connects through the relay. db stays direct, so setup and history loading are not
    // counted as trips.
    DataSource viaProxy = source;
    viaProxy.host = QStringLiteral("127.0.0.1");
    viaProxy.port = proxy.port();
    const QString tillName = QStringLiteral("bench_till");

    auto measureAt = [&](const QString &label) {
        QMap<QString, Cost> costs;
        const QStringList order{QStringLiteral("bare SELECT 1"), QStringLiteral("line entered"), QStringLiteral("Save"),
                                QStringLiteral("F8 load"), QStringLiteral("Rcvd")};
        {
            Screen screen(openDatabase(viaProxy, LoginMode::Server, {}, tillName), &proxy);
            auto timed = [&](const QString &action, bool keep, const std::function<void()> &work) {
                const qint64 before = proxy.roundTrips();
                // Reset for each action, so logic holds only that action's draft trips, while
                // trips holds all of them, the list refreshes included.
                screen.logicTrips = 0;
                QElapsedTimer t;
                t.start();
                work();
                const double ms = t.nsecsElapsed() / 1e6;
                if (keep) {
                    costs[action].trips << proxy.roundTrips() - before;
                    costs[action].logic << screen.logicTrips;
                    costs[action].ms << ms;
                }
            };
            // Static, so ticket numbers keep rising through the second pass as well.
            static int serial = 0;
            // The first run fills what a till keeps between actions; it is not counted.
            for (int run = 0; run <= o.runs; ++run) {
                // Run 0 warms up, so o.runs must be at least 1 for the lists below to hold
                // entries.
                const bool keep = run > 0;
                screen.clear(false);
                timed(order[0], keep, [&] { scalar(screen.db, QStringLiteral("SELECT 1")); });
                for (int l = 1; l <= kOrderLines; ++l)
                    timed(order[1], keep, [&] { screen.enterLine(l, cafe.menu[l - 1]); });
                qint64 invNo = 0;
                timed(order[2], keep, [&] { invNo = screen.save(QStringLiteral("RT%1").arg(++serial)); });
                timed(order[3], keep, [&] { screen.load(invNo); });
                timed(order[4], keep, [&] { screen.receive(invNo); });
            }
            screen.clear(false);
        }
        closeDatabase(tillName);
        out << label << Qt::endl;
        out << QStringLiteral("  %1 %2 %3 %4").arg(QStringLiteral("action"), -16).arg(QStringLiteral("round trips"), 12)
                   .arg(QStringLiteral("logic call"), 11).arg(QStringLiteral("median ms"), 10)
            << Qt::endl;
        qint64 screenOrder = 0, logicOrder = 0;
        for (const QString &action : order) {
            const Cost &c = costs[action];
            out << QStringLiteral("  %1 %2 %3 %4").arg(action, -16).arg(span(c.trips), 12)
                       .arg(action == order[0] ? QString() : span(c.logic), 11).arg(medianOf(c.ms), 10, 'f', 2)
                << Qt::endl;
            const int times = action == order[1] ? kOrderLines : 1;
            // Worst case per order: ten times the highest line count plus the highest Save and
            // Rcvd. With 3, 8 and 6 trips, the total is 30 + 8 + 6 = 44. F8 and SELECT 1 are left
            // out.
            if (action == order[1] || action == order[2] || action == order[4]) {
                screenOrder += times * *std::max_element(c.trips.cbegin(), c.trips.cend());
                logicOrder += times * *std::max_element(c.logic.cbegin(), c.logic.cend());
            }
        }
        out << QStringLiteral("  10 lines + Save + Rcvd: %1 round trips as the screen runs them, %2 in the logic calls")
                   .arg(screenOrder).arg(logicOrder)
            << Qt::endl;
    };
    measureAt(QStringLiteral("no sales yet:"));
    {
        // Starts after the first pass's invoices, so the history's numbers do not collide with
        // them.
        const qint64 next = scalar(db, QStringLiteral("SELECT COALESCE(MAX(InvNo), 0) FROM InvM")).toLongLong() + 1;
        addSales(db, cafe, QDate::currentDate(), 365, next, o.perDay, 2025);
        // InvNo values were written explicitly, so the identity is reseeded before the till saves
        // again.
        Dialect::of(db).reseedIdentity(db, QStringLiteral("InvM"), QStringLiteral("InvNo"));
        RecountAllStock(db);
        // Fresh statistics let the second pass plan against a year of rows.
        Dialect::of(db).refreshStatistics(db);
    }
    measureAt(QStringLiteral("after a year of sales:"));
}

} // namespace qm::bench
