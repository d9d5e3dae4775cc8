// Finding the windows of the user's other running programs: each program
// with top-level windows answers questions on a local socket in a directory
// only the user may enter; every connection's peer must be the same user.
// Requests are one line each; window handles travel as numbers.
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QString>
#include <map>
#include <optional>

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win/wndrecord.h"

namespace pdwin {
namespace {

// Longest request or reply, without its newline. Readers take up to one byte more, so that a full
// line still fits together with its newline.
constexpr qsizetype maxLine = 1024;
// Both waits block the caller, and PdFindWindow asks the programs one after another, so the delays
// of several slow programs add up.
constexpr int connectTimeoutMs = 500;
constexpr int replyTimeoutMs = 2000;

struct Proxy {
    QString socketPath;
    std::uintptr_t remoteId = 0;
};

std::map<std::uintptr_t, Proxy>& proxies()
{
    static std::map<std::uintptr_t, Proxy> all;
    return all;
}

// The per-user service directory, made private to the user; empty if it
// cannot be made safe.
QString serviceDirectory()
{
    // A directory given by the environment variable has to pass the same checks as the default
    // one.
    QString base = qEnvironmentVariable("PD_WINDOW_SERVICE_DIR");
    if (base.isEmpty()) {
        base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (base.isEmpty())
            return {};
        base += "/paperdesk-windows";
    }
    const QByteArray path = QFile::encodeName(base);
    ::mkdir(path.constData(), 0700);
    // The result of mkdir is ignored because the directory usually exists already; this check
    // decides. lstat does not follow a symbolic link, so a link fails S_ISDIR, and any permission
    // bit for group or others is refused.
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & 077) != 0)
        return {};
    return base;
}

// Asks the kernel who is at the other end of the connection. A failed query, as with an invalid
// descriptor, counts as a different user.
bool peerIsSameUser(qintptr fd)
{
    struct ucred cred {};
    socklen_t len = sizeof(cred);
    if (::getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof(cred))
        return false;
    return cred.uid == ::getuid();
}

// Hex keeps spaces and newlines in a name from breaking the space-separated line: "AB" travels as
// 4142. A null name becomes "-", which is no hex text and so stays distinct from an empty name.
QByteArray encodeName(LPCSTR s) { return s ? QByteArray(s).toHex() : QByteArray("-"); }

std::optional<std::string> decodeName(const QByteArray& field)
{
    if (field == "-")
        return std::nullopt;
    return QByteArray::fromHex(field).toStdString();
}

bool sameText(const std::string& a, const std::string& b)
{
    // Reading the bytes as Latin-1 makes accented letters compare without regard to case too.
    return QString::fromLatin1(a.c_str()).compare(QString::fromLatin1(b.c_str()), Qt::CaseInsensitive) == 0;
}

// Returns the first match in the order of TopLevelOrder. A criterion that is not given matches
// every window, and windows being destroyed are passed over.
HWND findLocal(const std::optional<std::string>& cls, const std::optional<std::string>& title)
{
    for (HWND top : TopLevelOrder()) {
        WindowRecord* r = Record(top);
        if (!r || r->destroying)
            continue;
        if (cls && !sameText(r->cls->name, *cls))
            continue;
        if (title && !sameText(r->text, *title))
            continue;
        return top;
    }
    return nullptr;
}

// Messages another program may post: none that carries a pointer.
bool postAllowed(UINT msg, WPARAM wParam)
{
    switch (msg) {
    case WM_NULL:
    case WM_CLOSE:
    case WM_COMMAND:
        return true;
    case WM_SYSCOMMAND: {
        // Windows uses the low four bits of the command itself, so they are masked off: 0xF062 is
        // tested as 0xF060, SC_CLOSE.
        const WPARAM sc = wParam & 0xFFF0;
        return sc == SC_RESTORE || sc == SC_MINIMIZE || sc == SC_MAXIMIZE || sc == SC_CLOSE;
    }
    default:
        // Numbers from 0xC000 up are refused because RegisterWindowMessage hands them out per
        // process in order of registration; the same number can stand for another name elsewhere.
        return msg >= WM_USER && msg < 0xC000;
    }
}

// Turns a number from a request into a handle only if Record knows it as a window of this program
// that is neither a child nor being destroyed.
HWND localTopLevel(const QByteArray& field)
{
    bool ok = false;
    const qulonglong id = field.toULongLong(&ok);
    if (!ok)
        return nullptr;
    HWND h = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(id));
    WindowRecord* r = Record(h);
    return r && !r->isChild() && !r->destroying ? h : nullptr;
}

// Works out the reply to one request line, without the newline. FIND comes first because it
// carries names; all other verbs have a window handle as their second field, which is checked once
// for all of them. Whatever is unknown, malformed or refused gets "NO".
QByteArray answer(const QByteArray& line)
{
    const QList<QByteArray> f = line.split(' ');
    if (f.isEmpty())
        return "NO";
    const QByteArray& verb = f[0];
    if (verb == "FIND" && f.size() == 3) {
        HWND h = findLocal(decodeName(f[1]), decodeName(f[2]));
        return h ? "OK " + QByteArray::number(static_cast<qulonglong>(reinterpret_cast<std::uintptr_t>(h))) : "NO";
    }
    if (f.size() < 2)
        return "NO";
    HWND h = localTopLevel(f[1]);
    if (!h)
        return "NO";
    if (verb == "ALIVE")
        return "OK";
    if (verb == "ICONIC")
        return IsIconic(h) ? "OK 1" : "OK 0";
    if (verb == "SHOW" && f.size() == 3) {
        bool ok = false;
        const int cmd = f[2].toInt(&ok);
        if (!ok || cmd < SW_HIDE || cmd > SW_RESTORE)
            return "NO";
        return ShowWindow(h, cmd) ? "OK 1" : "OK 0";
    }
    if (verb == "ACTIVATE" || verb == "TOP") {
        // When the window has a popup open, such as a dialog, that popup is brought forward
        // instead of its owner. It is restored first if minimized, and the outer widget is raised
        // as well so that the host desktop follows.
        HWND target = GetLastActivePopup(h);
        if (IsIconic(target))
            ShowWindow(target, SW_RESTORE);
        SetActiveWindow(target);
        BringWindowToTop(target);
        if (WindowRecord* r = Record(target); r && r->outer()) {
            r->outer()->raise();
            r->outer()->activateWindow();
        }
        return "OK";
    }
    if (verb == "POST" && f.size() == 4) {
        bool ok1 = false, ok2 = false;
        const UINT msg = f[2].toUInt(&ok1);
        const qulonglong wParam = f[3].toULongLong(&ok2);
        if (!ok1 || !ok2 || !postAllowed(msg, static_cast<WPARAM>(wParam)))
            return "NO";
        // lParam is not part of the request and is always posted as 0.
        return PostMessage(h, msg, static_cast<WPARAM>(wParam), 0) ? "OK" : "NO";
    }
    return "NO";
}

void serve(QLocalSocket* socket)
{
    // A request may arrive in pieces, so the bytes are collected here across readyRead signals;
    // the handler's copy of the pointer keeps the buffer alive.
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, buffer] {
        buffer->append(socket->read(maxLine + 1 - buffer->size()));
        const qsizetype nl = buffer->indexOf('\n');
        if (nl < 0) {
            // 1025 bytes without a newline cannot become a valid line, so the connection is
            // dropped.
            if (buffer->size() > maxLine)
                socket->abort();
            return;
        }
        socket->write(answer(buffer->left(nl)) + "\n");
        socket->flush();
        // A connection carries one request and one reply; the disconnected signal then deletes the
        // socket.
        socket->disconnectFromServer();
    });
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
}

// Sends one request over a fresh connection and waits for the reply line. No result means no
// connection, a peer of another user, a timeout or a reply without a newline; "NO" is a result.
// The peer is checked before anything is written to it.
std::optional<QByteArray> ask(const QString& path, const QByteArray& request)
{
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(connectTimeoutMs))
        return std::nullopt;
    if (!peerIsSameUser(socket.socketDescriptor()))
        return std::nullopt;
    socket.write(request + "\n");
    if (!socket.waitForBytesWritten(replyTimeoutMs))
        return std::nullopt;
    QByteArray reply;
    while (!reply.contains('\n') && reply.size() <= maxLine) {
        // The timeout applies to each wait, not to the reply as a whole.
        if (!socket.bytesAvailable() && !socket.waitForReadyRead(replyTimeoutMs))
            break;
        reply.append(socket.read(maxLine + 1 - reply.size()));
    }
    const qsizetype nl = reply.indexOf('\n');
    if (nl < 0)
        return std::nullopt;
    return reply.left(nl);
}

// The process id as socket name lets PdFindWindow leave out its own program and recognise sockets
// whose process has ended.
QString ownSocketName() { return QString::number(::getpid()); }

const Proxy* proxyOf(HWND hwnd)
{
    auto it = proxies().find(reinterpret_cast<std::uintptr_t>(hwnd));
    return it == proxies().end() ? nullptr : &it->second;
}

std::optional<QByteArray> request(HWND hwnd, const QByteArray& verb, const QByteArray& rest)
{
    const Proxy* p = proxyOf(hwnd);
    if (!p)
        return std::nullopt;
    QByteArray line = verb + " " + QByteArray::number(static_cast<qulonglong>(p->remoteId));
    if (!rest.isEmpty())
        line += " " + rest;
    return ask(p->socketPath, line);
}

// Fits verbs whose success is a bare "OK". SHOW and ICONIC answer "OK 1" or "OK 0", so their
// callers use request directly.
bool forward(HWND hwnd, const QByteArray& verb, const QByteArray& rest = {})
{
    const auto reply = request(hwnd, verb, rest);
    return reply && *reply == "OK";
}

HWND proxyFor(const QString& path, std::uintptr_t remoteId)
{
    // The same remote window gets the same handle each time, so callers can compare handles from
    // repeated searches.
    for (auto& [key, p] : proxies())
        if (p.socketPath == path && p.remoteId == remoteId)
            return reinterpret_cast<HWND>(key);
    static std::uintptr_t next = 0x50000001;
    // The first handle given is 0x50000003, and all of them stay odd.
    next += 2;
    proxies().emplace(next, Proxy{path, remoteId});
    return reinterpret_cast<HWND>(next);
}

} // namespace

// May be called repeatedly: it does nothing while a server runs or before the application object
// exists, and a failed start leaves server null so that a later call tries again.
void StartWindowService()
{
    static QLocalServer* server = nullptr;
    if (server || !QCoreApplication::instance())
        return;
    const QString dir = serviceDirectory();
    if (dir.isEmpty())
        return;
    const QString path = dir + "/" + ownSocketName();
    // A socket left by an ended process with the same id would make listen fail.
    QLocalServer::removeServer(path);
    server = new QLocalServer(QCoreApplication::instance());
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path)) {
        delete server;
        server = nullptr;
        return;
    }
    QObject::connect(server, &QLocalServer::newConnection, server, [] {
        // One signal may stand for several waiting connections, so all of them are taken.
        while (QLocalSocket* s = server->nextPendingConnection()) {
            if (!peerIsSameUser(s->socketDescriptor())) {
                s->abort();
                s->deleteLater();
                continue;
            }
            serve(s);
        }
    });
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [path] {
        QLocalServer::removeServer(path);
    });
}

} // namespace pdwin

using namespace pdwin;

HWND PdFindWindow(LPCSTR className, LPCSTR windowName, bool includeOtherPrograms)
{
    const std::optional<std::string> cls = className && !IS_INTRESOURCE(className)
                                               ? std::optional<std::string>(className) : std::nullopt;
    const std::optional<std::string> title = windowName ? std::optional<std::string>(windowName) : std::nullopt;
    // A class given by number is looked up in this program's own classes and is never sent to
    // others, even when includeOtherPrograms is set.
    if (className && IS_INTRESOURCE(className)) {
        WindowClass* c = FindClass(className);
        if (!c)
            return nullptr;
        return findLocal(c->name, title);
    }
    if (HWND local = findLocal(cls, title))
        return local;
    if (!includeOtherPrograms)
        return nullptr;
    const QString dir = serviceDirectory();
    if (dir.isEmpty())
        return nullptr;
    const QByteArray request = "FIND " + encodeName(className) + " " + encodeName(windowName);
    // Sockets are listed only with QDir::System. The order is that of the names as text, so "1000"
    // is asked before "999", and the first program with a match wins.
    const QStringList entries = QDir(dir).entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : entries) {
        bool numeric = false;
        const long pid = name.toLong(&numeric);
        if (!numeric || name == ownSocketName())
            continue;
        const QString path = dir + "/" + name;
        const auto reply = ask(path, request);
        // Silence alone does not remove a socket, since the program may just be busy; only ESRCH,
        // no such process, does.
        if (!reply) {
            // A program that ended without cleaning up leaves its socket.
            if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
                QFile::remove(path);
            continue;
        }
        if (reply->startsWith("OK ")) {
            bool ok = false;
            const qulonglong id = reply->mid(3).toULongLong(&ok);
            if (ok)
                return proxyFor(path, static_cast<std::uintptr_t>(id));
        }
    }
    return nullptr;
}

BOOL PdIsRemoteWindow(HWND hwnd)
{
    return proxyOf(hwnd) && forward(hwnd, "ALIVE") ? TRUE : FALSE;
}

BOOL PdForwardShowWindow(HWND hwnd, int cmdShow)
{
    // The answer tells whether the window was visible before, as ShowWindow does.
    const auto reply = request(hwnd, "SHOW", QByteArray::number(cmdShow));
    return reply && *reply == "OK 1" ? TRUE : FALSE;
}

BOOL PdForwardActivate(HWND hwnd) { return forward(hwnd, "ACTIVATE") ? TRUE : FALSE; }
BOOL PdForwardBringToTop(HWND hwnd) { return forward(hwnd, "TOP") ? TRUE : FALSE; }

BOOL PdForwardPostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // A pointer means nothing in another program.
    if (lParam != 0 || !postAllowed(msg, wParam))
        return FALSE;
    // The receiver applies postAllowed again in answer, so both sides must agree on the permitted
    // messages.
    return forward(hwnd, "POST", QByteArray::number(msg) + " " + QByteArray::number(static_cast<qulonglong>(wParam)))
               ? TRUE : FALSE;
}

BOOL PdForwardIsIconic(HWND hwnd)
{
    // FALSE also covers a program that no longer answers.
    const auto reply = request(hwnd, "ICONIC", {});
    return reply && *reply == "OK 1" ? TRUE : FALSE;
}
