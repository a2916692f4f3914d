// TCP and UDP over plain socket handles, with per-call time-outs in whole seconds
// (a negative time-out blocks). -1 is no socket.
#pragma once

#include <sys/socket.h>

int read_timeout(int sock, char* buffer, int size, int seconds);
int write_timeout(int sock, const char* data, int length, int seconds);
int send_bytes(int sock, const char* data, int length, int seconds);
int read_bytes(int sock, char* buffer, int length, int seconds);
int readln_timeout(int sock, char* buffer, int size, int seconds);
int readLine(int sock, char* buffer, int size);
int connectTCP(int* sock, const char* host, const char* port);
int openTCP(const char* host, const char* port);
int accept_timeout(int sock, int seconds, struct sockaddr* address, socklen_t* length);
int openServerTCP(const char* port);
int openServerUDP(const char* port);
int vx_closesocket(int sock);
