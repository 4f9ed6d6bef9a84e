#pragma once
// The two ends of the tests' forwarders in front of the test server's socket: a listening
// socket on 127.0.0.1 (its port chosen by the kernel) and a connection to the server's Unix
// socket.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace qvx::test {

// Listens on 127.0.0.1; the port goes to `porta`.
inline int escutaLocal(int& porta)
{
    const int escuta = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    if (escuta < 0 || ::bind(escuta, reinterpret_cast<sockaddr*>(&a), n) != 0 || ::listen(escuta, 16) != 0 ||
        ::getsockname(escuta, reinterpret_cast<sockaddr*>(&a), &n) != 0) {
        if (escuta >= 0)
            ::close(escuta);
        throw std::runtime_error("proxy: não foi possível escutar em 127.0.0.1");
    }
    porta = ntohs(a.sin_port);
    return escuta;
}

// A connection to the Unix socket at `caminho`; -1 when it refuses.
inline int conectaSocketUnix(const std::string& caminho)
{
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un u{};
    u.sun_family = AF_UNIX;
    caminho.copy(u.sun_path, sizeof u.sun_path - 1);
    if (s >= 0 && ::connect(s, reinterpret_cast<sockaddr*>(&u), sizeof u) == 0)
        return s;
    if (s >= 0)
        ::close(s);
    return -1;
}

}  // namespace qvx::test
