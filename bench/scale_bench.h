// The in-process figures (Google Benchmark): roster lookup and enrolment at three sizes,
// UpdateTopTen and a whole call in virtual time. Google Benchmark's own report goes to stderr;
// the figures are added to the table.
#pragma once

#include "table.h"

namespace bench {

// `argc` and `argv` may carry Google Benchmark's own flags (--benchmark_filter=...).
void ScaleFigures(Table& table, int argc, char** argv);

}  // namespace bench
