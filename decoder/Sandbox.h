#pragma once
// The decoder process's confinement, applied once before it reads its first request.

namespace Sandbox {

// Parent death signal, descriptors past the channel closed, the address space capped at
// limitMb on top of what is mapped now (or at the inherited hard limit when that is lower), no
// new privileges and a seccomp allow-list of the calls a decode over given descriptors needs
// (anything else fails with EPERM; exec and ptrace kill; signals reach this process only).
// False when a step failed; the caller must not serve requests then.
bool enter(int channel, unsigned long limitMb);

} // namespace Sandbox
