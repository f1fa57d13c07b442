// The program's entry: the command line, the platform back-ends for this call, the exit code.
#pragma once

namespace app {

int BrawltonMain(int argc, char** argv);

}  // namespace app
