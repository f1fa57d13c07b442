#include "support/sysop_in_process.h"

#include <filesystem>
#include <sstream>

#include "sysop/commands.h"

namespace support {

SysopRun RunSysopIn(const PlayFolder& folder, std::vector<std::string> args,
                    const platform::Clock& clock) {
  args.insert(args.begin(), "--init");
  std::istringstream in;
  std::ostringstream out, err;
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(folder.path());
  const int code = sysop::RunCommand(args, {in, out, err, false}, clock);
  std::filesystem::current_path(previous);
  return {code, out.str(), err.str()};
}

}  // namespace support
