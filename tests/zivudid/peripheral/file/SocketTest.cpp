/*
 * Exercises the TCP and UDP sockets over the loopback interface, without any outside host. The TCP
 * test goes through create, listen, connect, accept, transfer and close, and checks the error code
 * of calls made in the wrong state. The UDP test checks that a socket drops datagrams from a
 * sender other than its peer.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "zivudid/peripheral/file/HSocket.h"

namespace {

TEST(Sockets, TcpOnLoopbackConnectsSendsAndSeesTheClose) {
  HServerSocket server;
  ASSERT_TRUE(server.Create(false, 0, 0));
  // A second Create still returns true; only the error code tells that the socket already existed.
  ASSERT_TRUE(server.Create(false, 0, 0));
  EXPECT_EQ(server.GetError(), SOCK_ALREADY_CREATED);
  ASSERT_TRUE(server.Listen(0));  // any free port, loopback only
  EXPECT_FALSE(server.Listen(0));
  EXPECT_EQ(server.GetError(), SOCK_WRONG_STATE);

  HClientSocket client;
  ASSERT_TRUE(client.Create(false, 0, 0));
  std::string target = "127.0.0.1:" + std::to_string(server.GetPort());
  ASSERT_TRUE(client.ConnectTo(target.c_str(), 5, 1));
  // The caller owns the accepted socket. It is already connected, so Connect on it is refused.
  std::unique_ptr<HClientSocket> peer(server.Accept());
  ASSERT_NE(peer, nullptr);
  EXPECT_EQ(peer->GetPeerAddress(), htonl(INADDR_LOOPBACK));
  EXPECT_FALSE(peer->Connect("127.0.0.1", 1, 0, 0));
  EXPECT_EQ(peer->GetError(), SOCK_BAD_ARGUMENT);

  uint32_t sent = 0, got = 0;
  ASSERT_TRUE(client.Send("hello", 5, sent, 0, 0, 0));
  EXPECT_EQ(sent, 5u);
  char buf[8] = {};
  ASSERT_TRUE(peer->ReceiveAll(buf, 5, got, 0, 0));
  EXPECT_STREQ(buf, "hello");
  EXPECT_FALSE(client.Send(nullptr, 1, sent, 0, 0, 0));
  EXPECT_EQ(client.GetError(), SOCK_BAD_ARGUMENT);
  client.Close();
  EXPECT_FALSE(peer->Receive(buf, sizeof buf, got, 0, 0));
  EXPECT_EQ(peer->GetError(), SOCK_PEER_CLOSED);
  EXPECT_FALSE(client.Send("x", 1, sent, 0, 0, 0));
  EXPECT_EQ(client.GetError(), SOCK_NO_SOCKET);

  HClientSocket bad;
  bad.Create(false, 0, 0);
  // A target without a port is refused as a bad argument.
  EXPECT_FALSE(bad.ConnectTo("127.0.0.1", 1, 0));
  EXPECT_EQ(bad.GetError(), SOCK_BAD_ARGUMENT);
}

TEST(Sockets, UdpSendReportsSuccessAndHearsOnlyItsPeer) {
  HUdpSocket a, b, stranger;
  ASSERT_TRUE(a.Create(true, 0, 0));
  ASSERT_TRUE(b.Create(true, 0, 0));
  ASSERT_TRUE(stranger.Create(true, 0, 0, "127.0.0.2"));
  sockaddr_in addr{};
  socklen_t len = sizeof addr;
  ASSERT_EQ(getsockname(b.GetHandle(), reinterpret_cast<sockaddr*>(&addr), &len), 0);
  uint16_t bPort = ntohs(addr.sin_port);
  a.SetPeer(htonl(INADDR_LOOPBACK), bPort);
  stranger.SetPeer(htonl(INADDR_LOOPBACK), bPort);
  // Port 9 is not the port a sends from, yet its datagram is accepted below, so the filter goes by
  // address alone.
  b.SetPeer(htonl(INADDR_LOOPBACK), 9);

  char data[100];
  std::memset(data, 7, sizeof data);
  uint32_t sent = 0, got = 0;
  EXPECT_TRUE(a.Send(data, 100, sent, 0, 0, 0));
  EXPECT_EQ(sent, 100u);
  EXPECT_TRUE(stranger.Send("zz", 2, sent, 0, 0, 0));
  char in[200];
  // The stranger's datagram (from 127.0.0.2) is dropped, a's arrives.
  size_t heard = 0;
  // A dropped datagram still makes Receive return true, with got at 0, so two calls cover both
  // arrivals in either order.
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(b.Receive(in, sizeof in, got, 1000, 1));
    if (got) heard = got;
  }
  EXPECT_EQ(heard, 100u);
}

}  // namespace
