// The door draws its local screen in the character set of its locale. The end-to-end tests read
// a local screen as UTF-8, so every door they start runs in the C.UTF-8 locale, whatever the
// locale of the shell that runs the tests; a test of another locale says so in the door's
// environment.
#include <stdlib.h>

namespace {

const bool kUtf8Locale = [] {
  setenv("LC_ALL", "C.UTF-8", 1);
  return true;
}();

}  // namespace
