// The real line back-ends on real descriptors: the telnet line on a socket (what the kit reads
// and what the client gets back, the peer's hang-up), the stream line on a serial device,
// played by a pseudo-terminal (the port's settings while open and after, the carrier), and the
// stream line on a terminal a BBS handed over in cooked mode (the port refresh's bytes).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "platform/real/pty_master.h"
#include "platform/real/stream_line.h"
#include "platform/real/telnet_line.h"

namespace {

using platform::real::StreamLine;
using platform::real::TelnetLine;

// Both ends of a connected stream socket pair; the line gets `door`, the test plays `client`.
struct SocketPair {
  SocketPair() {
    int fds[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    door = fds[0];
    client = fds[1];
    // A write to a peer that is gone must fail with EPIPE here, as in the program.
    signal(SIGPIPE, SIG_IGN);
  }
  ~SocketPair() {
    if (door >= 0) close(door);
    CloseClient();
  }
  void CloseClient() {
    if (client >= 0) close(client);
    client = -1;
  }
  void ClientSends(const std::string& bytes) const {
    ASSERT_EQ(write(client, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // What has reached the client so far.
  std::string ClientReceives() const {
    std::string got;
    char buffer[8192];
    ssize_t n;
    while ((n = recv(client, buffer, sizeof buffer, MSG_DONTWAIT)) > 0) {
      got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
  }
  int door = -1;
  int client = -1;
};

std::string ReadAll(StreamLine& line) {
  std::string got;
  while (line.ByteWaiting()) got.push_back(static_cast<char>(line.ReadByte()));
  return got;
}

TEST(TelnetLine, TheKitSeesOnlyTheCallersBytesAndTheClientGetsRefusals) {
  SocketPair pair;
  TelnetLine line(pair.door);
  line.Open();
  pair.ClientSends(std::string("\xFF\xFB\x01\xFF\xFD\x03Y\r\0", 9));  // WILL ECHO, DO SGA, Y ENTER
  EXPECT_EQ(ReadAll(line), "Y\r");
  EXPECT_EQ(pair.ClientReceives(), "\xFF\xFE\x01\xFF\xFC\x03");  // DONT ECHO, WONT SGA

  line.Send("\x1b[2Jart \xFF!");
  EXPECT_EQ(pair.ClientReceives(), "\x1b[2Jart \xFF\xFF!");
  EXPECT_FALSE(line.CarrierLost());

  // The port refresh closes and reopens the line: the caller stays, the filter's state too.
  pair.ClientSends("N\r");
  line.Close();
  line.Open();
  pair.ClientSends("\n");
  EXPECT_EQ(ReadAll(line), "N\r");
  EXPECT_FALSE(line.CarrierLost());
}

TEST(TelnetLine, BytesBehindABurstOfNegotiationAreFoundAtOnce) {
  SocketPair pair;
  TelnetLine line(pair.door);
  line.Open();
  std::string burst;
  for (int i = 0; i < 6000; ++i) burst += "\xFF\xF1";  // NOPs, more than one read's worth
  pair.ClientSends(burst + "\x1b[24;80R");             // then the answer to the ANSI query
  EXPECT_TRUE(line.ByteWaiting());
  EXPECT_EQ(ReadAll(line), "\x1b[24;80R");
}

TEST(TelnetLine, ThePeersHangUpIsCarrierLoss) {
  {
    SocketPair pair;  // closed while the door reads
    TelnetLine line(pair.door);
    line.Open();
    pair.ClientSends("x");
    pair.CloseClient();
    EXPECT_EQ(ReadAll(line), "x");  // what came before the hang-up is still read
    EXPECT_TRUE(line.CarrierLost());
  }
  {
    SocketPair pair;  // closed while the door neither reads nor writes (a pause)
    TelnetLine line(pair.door);
    line.Open();
    pair.CloseClient();
    EXPECT_TRUE(line.CarrierLost());
  }
  {
    SocketPair pair;  // closed while the door writes
    TelnetLine line(pair.door);
    line.Open();
    pair.CloseClient();
    line.Send("Are you there?");
    line.Send("Are you there?");
    EXPECT_TRUE(line.CarrierLost());
  }
}

// A serial port played by a pseudo-terminal: the slave side is the door's device.
struct PtyPort {
  PtyPort() {
    platform::real::PtyMaster opened = platform::real::OpenPtyMaster();
    master = opened.master;
    device = open(opened.slave_name.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    EXPECT_GE(device, 0);
  }
  ~PtyPort() {
    if (device >= 0) close(device);
    if (master >= 0) close(master);
  }
  int master = -1;
  int device = -1;
};

TEST(SerialStreamLine, PortIsSetWhileOpenAndPutBackAsFound) {
  PtyPort port;
  termios found{};
  ASSERT_EQ(tcgetattr(port.device, &found), 0);
  // As another program may leave a port: 7 bits, even parity, no modem control.
  found.c_cflag = (found.c_cflag & ~static_cast<tcflag_t>(CSIZE | CRTSCTS)) | CS7 | PARENB | CLOCAL;
  cfsetispeed(&found, B9600);
  cfsetospeed(&found, B9600);
  ASSERT_EQ(tcsetattr(port.device, TCSANOW, &found), 0);
  ASSERT_EQ(tcgetattr(port.device, &found), 0);

  StreamLine line(port.device, port.device, {.serial_device = true});
  line.Open();
  termios open{};
  ASSERT_EQ(tcgetattr(port.device, &open), 0);
  EXPECT_EQ(open.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(open.c_cflag & (PARENB | CSTOPB | CLOCAL), 0u);
  EXPECT_NE(open.c_cflag & CRTSCTS, 0u);
  EXPECT_EQ(cfgetospeed(&open), static_cast<speed_t>(B9600));  // the speed stays as set
  EXPECT_EQ(open.c_lflag & (ICANON | ECHO | ISIG), 0u);

  line.Close();
  termios after{};
  ASSERT_EQ(tcgetattr(port.device, &after), 0);
  EXPECT_EQ(after.c_cflag, found.c_cflag);
  EXPECT_EQ(after.c_iflag, found.c_iflag);
  EXPECT_EQ(after.c_oflag, found.c_oflag);
  EXPECT_EQ(after.c_lflag, found.c_lflag);
}

TEST(SerialStreamLine, BytesPassAsTheyAreAndTheOtherSideClosingIsCarrierLoss) {
  PtyPort port;
  StreamLine line(port.device, port.device, {.serial_device = true});
  line.Open();
  ASSERT_EQ(write(port.master, "Y\r\xFF", 3), 3);
  // The pty delivers what the master wrote a moment later; wait for it in the kernel.
  fd_set ready;
  FD_ZERO(&ready);
  FD_SET(port.device, &ready);
  timeval limit{2, 0};
  ASSERT_EQ(select(port.device + 1, &ready, nullptr, nullptr, &limit), 1);
  EXPECT_EQ(ReadAll(line), "Y\r\xFF");
  line.Send("\xFF\r\n");
  char echo[8] = {};
  ASSERT_EQ(read(port.master, echo, sizeof echo), 3);
  EXPECT_EQ(std::string(echo, 3), "\xFF\r\n");  // no telnet, no output processing
  EXPECT_FALSE(line.CarrierLost());

  // The carrier is looked at once for each batch of bytes read; the waiter's poll() is a look.
  close(port.master);
  port.master = -1;
  pollfd look{line.poll_fd(), POLLIN | POLLRDHUP, 0};
  ASSERT_EQ(poll(&look, 1, 1000), 1);
  line.NoteLook(look.revents);
  EXPECT_TRUE(line.CarrierLost());
}

// The port refresh on a terminal the BBS handed over in cooked mode: while the line is closed
// for the refresh the terminal stays raw, so a key typed then is not echoed by the terminal
// (the door echoes it once itself), and the key waits for the line's reopening, read once.
TEST(TerminalStreamLine, AKeyTypedDuringThePortRefreshIsNotEchoedByTheTerminalAndIsKept) {
  PtyPort port;
  termios cooked{};
  ASSERT_EQ(tcgetattr(port.device, &cooked), 0);
  cooked.c_lflag |= ICANON | ECHO | ISIG;
  cooked.c_iflag |= ICRNL;
  ASSERT_EQ(tcsetattr(port.device, TCSANOW, &cooked), 0);
  ASSERT_EQ(tcgetattr(port.device, &cooked), 0);
  const auto arrived = [&](int fd, int milliseconds) {
    pollfd ready{fd, POLLIN, 0};
    return poll(&ready, 1, milliseconds) == 1 && (ready.revents & POLLIN) != 0;
  };

  StreamLine line(port.device, port.device);
  line.Open();
  line.CloseForRefresh();
  termios refreshing{};
  ASSERT_EQ(tcgetattr(port.device, &refreshing), 0);
  EXPECT_EQ(refreshing.c_lflag & (ICANON | ECHO | ISIG), 0u);
  ASSERT_EQ(write(port.master, "z", 1), 1);
  ASSERT_TRUE(arrived(port.device, 2000));  // the key is in the terminal, one way or another
  EXPECT_FALSE(line.ByteWaiting());         // nothing is read until the line is open again
  EXPECT_FALSE(arrived(port.master, 200)) << "the terminal echoed the key";

  line.Open();
  EXPECT_EQ(ReadAll(line), "z");
  EXPECT_EQ(ReadAll(line), "");
  EXPECT_FALSE(line.CarrierLost());

  line.Close();
  termios after{};
  ASSERT_EQ(tcgetattr(port.device, &after), 0);
  EXPECT_EQ(after.c_lflag, cooked.c_lflag);
  EXPECT_EQ(after.c_iflag, cooked.c_iflag);
}

}  // namespace
