#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 (a free port, never another address) for the network
// tests: fixed answers per path, well-behaved or not, one thread per connection, so tests
// never need the internet.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class LocalHttpServer {
public:
    struct Response {
        int status = 200;
        std::string body;
        std::string location;   // a redirect target when set
        int chunks = 1;         // the body is sent in this many pieces...
        int chunkPauseMs = 0;   // ...with this pause between them
        bool hang = false;      // read the request, then answer nothing until stopped
        bool gated = false;     // send headers and the first piece, then wait for openGate()
        bool endless = false;   // after the headers (no length), send bytes until the peer goes
        bool stall = false;     // send the headers, then nothing until the peer goes
        std::size_t announced = 0;  // Content-Length to claim instead of the body's own
    };
    static Response reply(int status, std::string body) {
        Response r;
        r.status = status;
        r.body = std::move(body);
        return r;
    }
    static Response slow(std::string body, int chunks, int pauseMs) {
        Response r = reply(200, std::move(body));
        r.chunks = chunks;
        r.chunkPauseMs = pauseMs;
        return r;
    }
    // Two or more pieces, held after the first until openGate().
    static Response gate(std::string body, int chunks) {
        Response r = slow(std::move(body), chunks, 0);
        r.gated = true;
        return r;
    }
    static Response hanging() {
        Response r;
        r.hang = true;
        return r;
    }
    static Response endlessBody() {
        Response r;
        r.endless = true;
        return r;
    }
    static Response stallAfterHeaders(std::size_t length) {
        Response r;
        r.stall = true;
        r.announced = length;
        return r;
    }
    // Claims length bytes, sends body, then closes.
    static Response shortBody(std::string body, std::size_t length) {
        Response r = reply(200, std::move(body));
        r.announced = length;
        return r;
    }
    static Response redirect(std::string location) {
        Response r = reply(302, "");
        r.location = std::move(location);
        return r;
    }

    LocalHttpServer() {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        int on = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        ::listen(m_listen, 128);
        m_acceptor = std::thread([this] { acceptLoop(); });
    }
    ~LocalHttpServer() {
        m_stop = true;
        openGate();
        m_acceptor.join();
        for (auto& t : m_connections) t.join();
        ::close(m_listen);
    }

    void route(const std::string& path, Response response) {
        std::lock_guard lock(m_mutex);
        m_routes[path] = std::move(response);
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
    // Requests seen for a path so far.
    int hits(const std::string& path) {
        std::lock_guard lock(m_mutex);
        return m_hits[path];
    }
    std::string lastBody(const std::string& path) {
        std::lock_guard lock(m_mutex);
        return m_bodies[path];
    }
    // Connections being served right now.
    int open() const { return m_open.load(); }
    // Body bytes the endless answers have sent in all.
    std::size_t endlessBytes() const { return m_endlessBytes.load(); }
    // Gated answers that have sent their first piece and now wait.
    int waiting() {
        std::lock_guard lock(m_mutex);
        return m_waiting;
    }
    // Gated answers from now on wait again.
    void closeGate() {
        std::lock_guard lock(m_mutex);
        m_gateOpen = false;
    }
    void openGate() {
        std::lock_guard lock(m_mutex);
        m_gateOpen = true;
        m_gateCv.notify_all();
    }

    // A port on which nothing listens: connecting to it is refused.
    static int closedPort() {
        int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
        ::close(s);
        return ntohs(addr.sin_port);
    }

private:
    void acceptLoop() {
        while (!m_stop) {
            pollfd p{m_listen, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            int fd = ::accept(m_listen, nullptr, nullptr);
            if (fd >= 0) m_connections.emplace_back([this, fd] { serve(fd); });
        }
    }

    // Reads until the headers and the announced body are in; false when the peer went away.
    bool readRequest(int fd, std::string& path, std::string& body) {
        std::string data;
        char buf[4096];
        std::size_t headerEnd = std::string::npos;
        std::size_t want = 0;
        while (!m_stop) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) return false;
            data.append(buf, std::size_t(n));
            if (headerEnd == std::string::npos && (headerEnd = data.find("\r\n\r\n")) != std::string::npos) {
                std::size_t cl = data.find("Content-Length: ");
                if (cl != std::string::npos && cl < headerEnd) want = std::stoul(data.substr(cl + 16));
            }
            if (headerEnd != std::string::npos && data.size() >= headerEnd + 4 + want) break;
        }
        if (headerEnd == std::string::npos) return false;
        std::size_t sp = data.find(' ');
        path = data.substr(sp + 1, data.find(' ', sp + 1) - sp - 1);
        body = data.substr(headerEnd + 4, want);
        return true;
    }

    // False when the peer went away or the server stops (a full socket never blocks a stop).
    bool sendAll(int fd, const std::string& s) {
        std::size_t off = 0;
        while (off < s.size()) {
            if (m_stop) return false;
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            ssize_t n = ::send(fd, s.data() + off, s.size() - off, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) continue;
            if (n <= 0) return false;
            off += std::size_t(n);
        }
        return true;
    }

    // Until the client closes its end (or the server stops).
    void waitForPeerClose(int fd) {
        char buf[256];
        while (!m_stop) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 20) > 0 && ::recv(fd, buf, sizeof buf, 0) <= 0) return;
        }
    }

    void serve(int fd) {
        ++m_open;
        answer(fd);
        ::close(fd);
        --m_open;
    }

    void answer(int fd) {
        std::string path, body;
        if (readRequest(fd, path, body)) {
            Response r;
            {
                std::lock_guard lock(m_mutex);
                ++m_hits[path];
                m_bodies[path] = body;
                // "/a?x" is served as "/a" (but counted apart), to make many URLs of one answer.
                auto found = m_routes.find(path);
                if (found == m_routes.end()) found = m_routes.find(path.substr(0, path.find('?')));
                r = found != m_routes.end() ? found->second : reply(404, "no route");
            }
            if (r.hang) {
                waitForPeerClose(fd);
            } else if (r.endless) {
                const std::string piece(16384, 'e');
                if (!sendAll(fd, "HTTP/1.1 200 X\r\nConnection: close\r\n\r\n")) return;
                while (!m_stop && sendAll(fd, piece)) m_endlessBytes += piece.size();
            } else {
                const std::size_t length = r.announced ? r.announced : r.body.size();
                std::string head = "HTTP/1.1 " + std::to_string(r.status) + " X\r\nContent-Length: " +
                                   std::to_string(length) + "\r\nConnection: close\r\n";
                if (!r.location.empty()) head += "Location: " + r.location + "\r\n";
                sendAll(fd, head + "\r\n");
                if (r.stall) {
                    waitForPeerClose(fd);
                    return;
                }
                const std::size_t piece = (r.body.size() + r.chunks - 1) / std::max(1, r.chunks);
                for (std::size_t off = 0; off < r.body.size() && !m_stop; off += piece) {
                    sendAll(fd, r.body.substr(off, piece));
                    if (off == 0 && r.gated) {
                        std::unique_lock lock(m_mutex);
                        ++m_waiting;
                        m_gateCv.wait(lock, [this] { return m_gateOpen; });
                        --m_waiting;
                    }
                    if (r.chunkPauseMs) std::this_thread::sleep_for(std::chrono::milliseconds(r.chunkPauseMs));
                }
            }
        }
    }

    int m_listen = -1;
    std::atomic<int> m_open{0};
    std::atomic<std::size_t> m_endlessBytes{0};
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_acceptor;
    std::vector<std::thread> m_connections;  // touched only by the acceptor until it is joined
    std::mutex m_mutex;
    std::condition_variable m_gateCv;
    bool m_gateOpen = false;
    int m_waiting = 0;
    std::map<std::string, Response> m_routes;
    std::map<std::string, int> m_hits;
    std::map<std::string, std::string> m_bodies;
};
