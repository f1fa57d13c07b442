// Everything outside the program that the kit may touch, bundled for the kit to hold.
#pragma once

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/keyboard.h"
#include "platform/line.h"
#include "platform/waiter.h"

namespace platform {

struct Platform {
  Clock* clock = nullptr;
  Line* line = nullptr;
  Console* console = nullptr;
  Keyboard* keyboard = nullptr;
  Dos* dos = nullptr;
  Waiter* waiter = nullptr;
};

}  // namespace platform
