// What the drop-file targets share: one reader run the way a call starts, on files the target
// wrote into the scratch folder, and when the file was read, its writer run the way the call
// ends. The readers' own failures (a run-time fault, a refused file, the silent end of a
// PCBOARD.SYS without a speed) are the door's answers to a bad file; anything else that
// escapes, a standard exception or a sanitizer's report, is a finding.
#pragma once

#include <string>

#include "door/getsys/readers.h"
#include "door/putsys/putsys.h"
#include "door/vantry/kit.h"
#include "door/vantry/state.h"
#include "fuzz_support.h"

namespace fuzz {

template <typename Read, typename Write>
void ReadThenWriteBack(const std::string& drop_file, Read read, Write write) {
  InScratchFolder here;
  door::state.drop_file_path = drop_file;
  try {
    read();
  } catch (const door::RuntimeFault&) {
    return;
  } catch (const door::DropFileRefused&) {
    return;
  } catch (const door::DropFileSilentEnd&) {
    return;
  }
  try {
    write();
  } catch (const door::RuntimeFault&) {
  }
}

// The input as one text drop file `name`, read by `read` and written back by `write`.
template <typename Read, typename Write>
void FuzzTextDropFile(std::string_view name, std::string_view input, Read read, Write write) {
  FreshDoor();
  WriteScratchFile(name, input);
  const std::string path(name);
  ReadThenWriteBack(path, read, [&] { write(path); });
}

}  // namespace fuzz
