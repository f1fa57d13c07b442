// The league's files into a folder or binkd's outbound, and out of the inbound.
#include "league/transport.h"

#include <sodium.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>

#include "league/packet.h"
#include "platform/file_lock.h"
#include "platform/plain_file.h"
#include "text/ascii.h"

namespace league {
namespace {

namespace fs = std::filesystem;

std::string HexDigits(unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*x", digits, value);
  return text;
}

// binkd's busy flag for the node of a flow file: made before the flow file is touched, so that
// the mailer does not send it half written; waited for while a session of the mailer holds it.
class BusyFlag {
 public:
  explicit BusyFlag(std::string path) : path_(std::move(path)) {
    for (int tries = 0;; ++tries) {
      std::FILE* flag = std::fopen(path_.c_str(), "wx");
      if (flag != nullptr) {
        std::fclose(flag);
        return;
      }
      if (errno != EEXIST || tries == 150) {
        throw LeagueError{"cannot take the mailer's busy flag " + path_ + ": " +
                          (errno == EEXIST ? "it stays taken" : std::strerror(errno))};
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  ~BusyFlag() { std::remove(path_.c_str()); }
  BusyFlag(const BusyFlag&) = delete;
  BusyFlag& operator=(const BusyFlag&) = delete;

 private:
  std::string path_;
};

void AppendLine(const std::string& path, const std::string& line) {
  std::FILE* flow = platform::OpenPlainFile(path, "ab");
  if (flow == nullptr) throw std::system_error(errno, std::generic_category(), path);
  bool written = std::fputs(line.c_str(), flow) >= 0 && std::fputc('\n', flow) != EOF;
  if (std::fclose(flow) != 0 || !written) {
    throw std::system_error(errno, std::generic_category(), path);
  }
}

}  // namespace

std::string TravelName(std::string_view bytes, std::string_view extension) {
  unsigned char hash[crypto_generichash_BYTES_MIN];
  crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(bytes.data()),
                     bytes.size(), nullptr, 0);
  unsigned value = (unsigned{hash[0]} << 24) | (unsigned{hash[1]} << 16) |
                   (unsigned{hash[2]} << 8) | unsigned{hash[3]};
  return text::UpperCase(HexDigits(value, 8)) + std::string(extension);
}

std::string FlowFileName(std::string_view address) {
  std::size_t colon = address.find(':'), slash = address.find('/'), dot = address.find('.');
  auto number = [](std::string_view text) {
    return static_cast<unsigned>(std::stoul(std::string(text)));
  };
  unsigned net = number(address.substr(colon + 1, slash - colon - 1));
  unsigned node = number(address.substr(
      slash + 1, dot == std::string_view::npos ? std::string_view::npos : dot - slash - 1));
  std::string name = HexDigits(net, 4) + HexDigits(node, 4);
  if (dot == std::string_view::npos) return name + ".flo";
  return name + ".pnt/" + HexDigits(number(address.substr(dot + 1)), 8) + ".flo";
}

std::string Send(const LeagueFile& file, const Peer& peer, std::string_view bytes,
                 std::string_view extension, bool flush) {
  const std::string name = TravelName(bytes, extension);
  auto write = flush ? platform::ReplaceFile : platform::ReplaceFileUnflushed;
  if (peer.route.starts_with("/")) {
    const std::string path = peer.route + "/" + name;
    write(path, bytes);
    return path;
  }
  if (file.outbound.empty()) {
    throw LeagueError{"the league file names no outbound for the mailer (league init --outbound)"};
  }
  // One folder a peer, so that the file keeps its 8.3 name on the way.
  fs::create_directories(LeaguePath("out/" + peer.tag));
  const std::string kept = fs::absolute(LeaguePath("out/" + peer.tag + "/" + name)).string();
  write(kept, bytes);
  const fs::path flow = fs::path(file.outbound) / FlowFileName(peer.route);
  fs::create_directories(flow.parent_path());
  fs::path busy = flow;
  busy.replace_extension(".bsy");
  BusyFlag taken(busy.string());
  // "^": the mailer deletes the file once it is sent.
  AppendLine(flow.string(), "^" + kept);
  return flow.string();
}

std::vector<std::string> InboundNames(const std::string& inbound, std::string_view extension) {
  std::vector<std::string> names;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(inbound, error)) {
    std::string name = entry.path().filename().string();
    std::size_t dot = name.find('.');
    if (dot == std::string::npos || dot == 0 || dot > 8 ||
        text::UpperCase(name.substr(dot)) != extension) {
      continue;
    }
    bool plain = true;
    for (std::size_t i = 0; i < dot; ++i) {
      const char c = name[i];
      plain = plain && ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
    }
    if (plain) names.push_back(name);
  }
  if (error) throw LeagueError{"cannot read the inbound " + inbound + ": " + error.message()};
  std::vector<std::pair<std::uint64_t, std::string>> ordered;
  for (std::string& name : names) {
    ordered.emplace_back(SaidSequence(ReadArrival(inbound + "/" + name).bytes), std::move(name));
  }
  std::sort(ordered.begin(), ordered.end());
  names.clear();
  for (auto& [sequence, name] : ordered) names.push_back(std::move(name));
  return names;
}

Arrival ReadArrival(const std::string& path) {
  platform::ForeignFile read = platform::ReadForeignFile(path, kMaxFileBytes);
  if (read.error == 0) return {std::move(read.bytes), ""};
  if (read.error == EFBIG) {
    return {"", "is " + std::to_string(read.size) + " bytes (at most " +
                    std::to_string(kMaxFileBytes) + ")"};
  }
  if (read.error == ELOOP) return {"", "is a symbolic link"};
  return {"", std::string("cannot be read: ") + std::strerror(read.error)};
}

std::string Quarantine(const std::string& path) {
  fs::create_directories(LeaguePath("quarantine"));
  const std::string name = fs::path(path).filename().string();
  std::string target = LeaguePath("quarantine/" + name);
  for (int n = 2; fs::exists(fs::symlink_status(target)); ++n) {
    target = LeaguePath("quarantine/" + name + "." + std::to_string(n));
  }
  std::error_code error;
  fs::rename(path, target, error);
  if (error) {
    // Another file system: a copy (of the link itself, for a symbolic link), then the original
    // goes.
    fs::copy(path, target, fs::copy_options::copy_symlinks);
    fs::remove(path);
  }
  return target;
}

}  // namespace league
