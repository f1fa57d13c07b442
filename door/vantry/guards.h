// The trap table: which handler serves which sysop key and event.
#pragma once

namespace door {

// Attaches every handler to its key or event; nothing is switched on yet.
void AttachHandlers();
// Switches on F3, F4, F5, F7, F8, F9, F10, Alt-X and Alt-N.
void EnableSysopKeys();

}  // namespace door
