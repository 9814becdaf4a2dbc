#pragma once
// Once the window has closed, nothing left running is worth waiting for: a decode, an upload or
// a pool task still busy would keep the process alive after the user asked it to go. main arms
// the deadline when the event loop returns; the process ends at it whatever is still running.
// Saves are not cut: the window closes only after the running saves have finished.
namespace ExitDeadline {

// Ends the process with code after msecs unless it has ended before; any thread.
void arm(int msecs, int code);

} // namespace ExitDeadline
