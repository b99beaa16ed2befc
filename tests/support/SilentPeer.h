#pragma once
// A peer that lets a client connect and then says nothing: it listens on a
// loopback port the system chose and never accepts, so the kernel completes
// the connection and nothing is ever sent on it.

#include <gtest/gtest.h>

#include <string>

#include "platform/Socket.h"

namespace testsupport {

class SilentPeer {
 public:
  SilentPeer() {
    EXPECT_EQ(socket_.Create(), 0);
    EXPECT_EQ(socket_.Bind("127.0.0.1", 0), 0);
    EXPECT_EQ(socket_.Listen(4), 0);
    std::string address;
    EXPECT_EQ(socket_.LocalAddress(address, port_), 0);
  }
  int Port() const { return port_; }

 private:
  net::Socket socket_;
  int port_ = 0;
};

}  // namespace testsupport
