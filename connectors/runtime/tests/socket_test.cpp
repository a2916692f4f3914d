/*
 * Runs the socket functions over loopback with real descriptors: timed reads and writes, lines,
 * connecting, listening and closing. ParTcp is given a function that plays the peer while the test
 * body acts as the client, so both sides must send and read in matching order. For the timed
 * reads, 0 means that the time ran out, -1 that the peer closed or the read failed, and a positive
 * number is a count of bytes. Tests that look into the log first create a "log" folder inside
 * their work folder.
 */
#include "conector_teste.h"
#include "vx_log.h"
#include "vx_socket.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <algorithm>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using conector_teste::ParTcp;
using conector_teste::portaLivre;
using conector_teste::PastaDeTrabalho;
using conector_teste::RelogioManual;

// Waits until the client side closes.
void esperaFechar(int c) {
    // What arrives is dropped. The loop ends on 0, an orderly close, and on -1, an error.
    char b[64];
    while (recv(c, b, sizeof b, 0) > 0) {
    }
}

}  // namespace

TEST(SoqueteTcp, SilentPeerGivesZeroAndClosedPeerMinusOne) {
    // Atomic because the peer's function reads it while the test body is still running and sets it
    // later.
    std::atomic<bool> fechar{false};
    ParTcp par([&](int c) {
        while (!fechar) usleep(1000);
        // Ends both directions, which turns the client's result from 0 into -1.
        shutdown(c, SHUT_RDWR);
    });
    const int s = openTCP("127.0.0.1", par.porta().c_str());
    ASSERT_GT(s, 0);
    char buf[16];
    EXPECT_EQ(read_timeout(s, buf, sizeof buf, 1), 0);
    EXPECT_EQ(read_timeout(s, buf, sizeof buf, 0), 0);
    {
        // Waits are counted on this clock, which lives for this block, so the reads after it are
        // timed normally again. The count is checked before read_bytes, whose own waits could add
        // to it.
        RelogioManual relogio(0);
        EXPECT_EQ(readln_timeout(s, buf, 10, 5), 0);
        EXPECT_EQ(relogio.sonos(), 501);  // 5 s of 10 ms waits, then it gives up
        EXPECT_EQ(read_bytes(s, buf, 4, 2), 0);
    }
    fechar = true;
    EXPECT_EQ(read_timeout(s, buf, sizeof buf, 5), -1);
    EXPECT_EQ(readln_timeout(s, buf, 10, 5), -1);
    EXPECT_EQ(read_bytes(s, buf, 4, 2), -1);
    EXPECT_EQ(vx_closesocket(s), 0);
}

TEST(SoqueteTcp, LinesBlocksAndOverlongLines) {
    // The peer sends everything first, then waits for 70000 bytes before it answers; the client
    // must send that block before it reads the last line.
    ParTcp par([](int c) {
        ParTcp::envia(c, "AB\r\nsegunda\nABCDEFGH");
        ParTcp::envia(c, std::string(100000, 'z'));
        std::string recebido;
        char b[4096];
        ssize_t n;
        while (recebido.size() < 70000 && (n = recv(c, b, sizeof b, 0)) > 0) recebido.append(b, n);
        // Answers ok on exactly 70000 bytes, so a lost or doubled part shows up on the client
        // side.
        ParTcp::envia(c, recebido.size() == 70000 ? "ok\n" : "falhou\n");
        // Keeps the connection open while the client still reads the answer and writes its last
        // bytes.
        esperaFechar(c);
    });
    const int s = openTCP("localhost", par.porta().c_str());
    ASSERT_GT(s, 0);
    char linha[32];
    ASSERT_EQ(readln_timeout(s, linha, 20, 5), 4);
    // The carriage return comes back as a space and still counts, giving 4. Comparing five bytes
    // takes in the closing zero as well.
    EXPECT_EQ(std::string(linha, 5), std::string("AB \n\0", 5));
    ASSERT_EQ(readLine(s, linha, 20), 8);
    EXPECT_STREQ(linha, "segunda\n");
    // Full before the line feed: reported as -1, not as a short line.
    EXPECT_EQ(readln_timeout(s, linha, 4, 5), -1);
    EXPECT_EQ(readln_timeout(s, linha, 3, 5), -1);
    EXPECT_EQ(readLine(s, linha, 1), -1);
    std::string bloco(100000, '\0');
    // The limits 4, 3 and 1 above have used up the eight letters ABCDEFGH, so this block starts at
    // the first z. Changing one of those limits would shift it.
    EXPECT_EQ(read_bytes(s, bloco.data(), 100000, 5), 100000);
    EXPECT_EQ(bloco, std::string(100000, 'z'));

    // A length of zero or less comes back unchanged and sends nothing, so the peer's count stays
    // right.
    EXPECT_EQ(send_bytes(s, "x", 0, 5), 0);
    EXPECT_EQ(send_bytes(s, "x", -3, 5), -3);
    const std::string grande(70000, 'y');
    EXPECT_EQ(send_bytes(s, grande.data(), 70000, 5), 70000);
    EXPECT_EQ(readln_timeout(s, linha, 20, 5), 3);
    EXPECT_STREQ(linha, "ok\n");
    EXPECT_EQ(write_timeout(s, "fim", 3, 1), 3);
    vx_closesocket(s);
}

TEST(SoqueteTcp, ConnectFailures) {
    // Lives until the end of the test, because both failing connects use its port.
    const conector_teste::PortaFechada portaFechada;
    const std::string fechada = portaFechada.porta();
    testing::internal::CaptureStderr();
    EXPECT_EQ(openTCP("127.0.0.1", fechada.c_str()), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Winsock error: " + std::to_string(ECONNREFUSED) + "\n");

    testing::internal::CaptureStderr();
    // Names under .invalid are reserved and never resolve, so the lookup fails on any network.
    EXPECT_EQ(openTCP("nao-existe.invalid", "80"), -1);
    const std::string erros = testing::internal::GetCapturedStderr();
    // Finding the text at position 0 means that the output starts with it; what follows is left
    // open.
    EXPECT_EQ(erros.rfind("Erro: gethostbyname(\"nao-existe.invalid\")\n", 0), 0u) << erros;

    // Starts at 0 so that a positive number afterwards proves the function stored a descriptor.
    // The caller has to close it even though the connect failed.
    int s = 0;
    EXPECT_NE(connectTCP(&s, "127.0.0.1", fechada.c_str()), 0);
    EXPECT_GT(s, 0);  // the socket stays stored when the connect fails
    vx_closesocket(s);
}

TEST(SoqueteTcp, ListeningSockets) {
    PastaDeTrabalho pasta;
    std::filesystem::create_directory(pasta.em("log"));
    const auto [servidor, porta] = conector_teste::abreEmPortaLivre(openServerTCP);
    ASSERT_GT(servidor, 0);
    sockaddr_in de{};
    socklen_t tam = sizeof de;
    // With nobody waiting and no time to wait, the result is 0, so a real connection must be
    // greater than 0.
    EXPECT_EQ(accept_timeout(servidor, 0, reinterpret_cast<sockaddr*>(&de), &tam), 0);
    const int cliente = openTCP("127.0.0.1", porta.c_str());
    ASSERT_GT(cliente, 0);
    const int aceito = accept_timeout(servidor, 5, reinterpret_cast<sockaddr*>(&de), &tam);
    ASSERT_GT(aceito, 0);
    // The address arrives in network byte order and is turned round before the comparison.
    EXPECT_EQ(ntohl(de.sin_addr.s_addr), INADDR_LOOPBACK);
    EXPECT_EQ(send_bytes(aceito, "oi\n", 3, 1), 3);
    char linha[8];
    EXPECT_EQ(readln_timeout(cliente, linha, 7, 5), 3);

    // The port is taken by a listening socket.
    EXPECT_EQ(openServerTCP(porta.c_str()), -3);
    // Takes the first file in the folder, which works because the folder is new and the failed
    // bind has written to it.
    const std::string log = conector_teste::leArquivo(pasta.em("log/") +
                                                      std::filesystem::directory_iterator(pasta.em("log"))->path().filename().string());
    EXPECT_NE(log.find("bind error: " + std::to_string(EADDRINUSE) + "\n"), std::string::npos) << log;

    // Another process may take a port between the look and the bind: another one is tried.
    const auto [udp, portaUdp] = conector_teste::abreEmPortaLivre([](const char* p) {
        // Captured and dropped on each try, so the message of a port that was already taken does
        // not reach the test output.
        testing::internal::CaptureStderr();
        const int s = openServerUDP(p);
        testing::internal::GetCapturedStderr();
        return s;
    });
    ASSERT_GT(udp, 0);
    testing::internal::CaptureStderr();
    // UDP reports a failed bind with -2 and on standard error, where TCP gives -3 and writes to
    // the log.
    EXPECT_EQ(openServerUDP(portaUdp.c_str()), -2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Erro ao tentar 'bind' UDP.\n");

    for (int s : {cliente, aceito, servidor, udp}) EXPECT_EQ(vx_closesocket(s), 0);
}

TEST(SoqueteTcp, CloseSocket) {
    PastaDeTrabalho pasta;
    std::filesystem::create_directory(pasta.em("log"));
    // The flags are read before and after; a closed handle 0 would give -1 the second time.
    const int antes = fcntl(0, F_GETFD);
    EXPECT_EQ(vx_closesocket(0), -1);
    EXPECT_EQ(fcntl(0, F_GETFD), antes) << "handle 0 is left as it was";
    EXPECT_EQ(vx_closesocket(100000), -1);
    const auto arquivo = *std::filesystem::directory_iterator(pasta.em("log"));
    EXPECT_NE(conector_teste::leArquivo(arquivo.path().string()).find("closesocket - The descriptor is not a socket.\n"),
              std::string::npos);
}

TEST(SoqueteTcp, SocketsNumberedBeyondWhatSelectWatchesAreReadWrittenAndAccepted) {
    // The file limit raised as a host with many connections raises it.
    const conector_teste::LimiteDeArquivos limite(2100);
    if (!limite.pode()) GTEST_SKIP() << "file limit below 2100 here";
    // Port 0 lets the system choose a free port; getsockname then tells which one it was.
    const int ouvinte = openServerTCP("0");
    ASSERT_GT(ouvinte, 0);
    sockaddr_in a{};
    socklen_t n = sizeof a;
    getsockname(ouvinte, reinterpret_cast<sockaddr*>(&a), &n);
    // Gives the lowest free number from 2000 up, for the same listening socket. select normally
    // stops at 1024 descriptors, so waiting on this one needs another way.
    const int alto = fcntl(ouvinte, F_DUPFD_CLOEXEC, 2000);
    ASSERT_GE(alto, 2000);
    const int cliente = openTCP("127.0.0.1", std::to_string(ntohs(a.sin_port)).c_str());
    ASSERT_GT(cliente, 0);
    // The caller may pass null when it doesn't want the peer's address.
    const int aceito = accept_timeout(alto, 5, nullptr, nullptr);
    ASSERT_GT(aceito, 0);
    const int lado = fcntl(aceito, F_DUPFD_CLOEXEC, 1500);
    ASSERT_GE(lado, 1500);
    EXPECT_EQ(write_timeout(lado, "ping\n", 5, 5), 5);
    char linha[16] = "";
    EXPECT_EQ(readln_timeout(cliente, linha, 15, 5), 5);
    EXPECT_STREQ(linha, "ping\n");
    EXPECT_EQ(send_bytes(cliente, "pong", 4, 5), 4);
    char lido[8] = "";
    EXPECT_EQ(read_bytes(lado, lido, 4, 5), 4);
    EXPECT_EQ(std::string(lido, 4), "pong");
    // Nothing more comes: the wait ends empty, then the peer's close is seen.
    EXPECT_EQ(read_timeout(lado, lido, 4, 0), 0);
    // The client has a single descriptor, so this really ends the connection. On the other side,
    // lado and aceito share one socket, and both are closed below.
    close(cliente);
    EXPECT_EQ(read_timeout(lado, lido, 4, 5), -1);
    for (int s : {lado, aceito, alto, ouvinte}) close(s);
}
