// The caller's UTF-8 made the door's CP437, as the server does for a telnet or SSH player who
// chose UTF-8 and for every web page, whose keys are first made what a PC terminal sends. The
// first byte is the length of each read or message (0: all at once). Where the reads are cut
// never changes what the door gets; the door never gets more bytes than came; the page's keys
// keep their length; and what the door gets comes back unchanged through the way out and in.
#include <string>

#include "fuzz_support.h"
#include "server/charset.h"
#include "server/web_keys.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t piece = data[0] & 0x3F;
  const std::string_view bytes = fuzz::AsText(data + 1, size - 1);

  server::Utf8ToDoor whole_decoder;
  const std::string whole = whole_decoder.Take(bytes);
  fuzz::Require(whole.size() <= bytes.size(), "decoding never grows the bytes");

  server::Utf8ToDoor read_decoder;
  std::string in_reads;
  for (std::string_view rest = bytes; !rest.empty();) {
    const std::string_view read = rest.substr(0, piece == 0 ? rest.size() : piece);
    rest.remove_prefix(read.size());
    in_reads += read_decoder.Take(read);
  }
  fuzz::Require(in_reads == whole, "the reads' cuts change nothing");

  server::Utf8ToDoor back;
  fuzz::Require(back.Take(server::DoorToUtf8(whole)) == whole,
                "the door's bytes cross the way out and in unchanged");

  const std::string keys = server::PageKeysToPc(bytes);
  fuzz::Require(keys.size() == bytes.size(), "a page's keys keep their length");
  return 0;
}
