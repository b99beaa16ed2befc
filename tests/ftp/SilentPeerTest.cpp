// A peer that accepts the connection and then says nothing: the reader keeps
// calling OnIdle while it waits, and gives up with socket error 10060 after
// SilenceTimeout instead of waiting for ever.

#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/support/SilentPeer.h"
#include "update/ftp/IdException.h"
#include "update/ftp/IdTCPClient.h"

namespace {

using testsupport::SilentPeer;

TEST(SilentPeer, WaitCallsOnIdleThenFailsWithTimedOut) {
  SilentPeer peer;
  TIdTCPClient client;
  client.Host = "127.0.0.1";
  client.Port = peer.Port();
  client.IdleInterval = 20;
  client.SilenceTimeout = 200;
  int idles = 0;
  client.OnIdle = [&](TIdComponent* sender) {
    EXPECT_EQ(sender, &client);
    ++idles;
  };
  client.Connect();
  try {
    client.ReadLine();
    FAIL() << "a silent peer gave a line";
  } catch (const EIdSocketError& e) {
    EXPECT_EQ(e.LastError(), 10060);
  }
  // About one call per interval of the silence (the last interval ends in the error).
  EXPECT_GE(idles, 5);
  EXPECT_LE(idles, 10);
}

TEST(SilentPeer, ErrorRaisedByOnIdleEndsTheReadAndClosesTheConnection) {
  SilentPeer peer;
  TIdTCPClient client;
  client.Host = "127.0.0.1";
  client.Port = peer.Port();
  client.IdleInterval = 10;
  client.SilenceTimeout = 0;  // no time-out: only OnIdle can end the wait
  int idles = 0;
  client.OnIdle = [&](TIdComponent*) {
    if (++idles == 3) throw std::runtime_error("leaving");
  };
  client.Connect();
  EXPECT_THROW(client.ReadLine(), std::runtime_error);
  EXPECT_EQ(idles, 3);
  EXPECT_FALSE(client.IsConnected());
  EXPECT_THROW(client.ReadLine(), EIdException);  // nothing left to read from
}

}  // namespace
