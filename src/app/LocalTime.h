#pragma once
// Local time conversions made cheap for the whole process.
//
// With TZ unset, the C library checks /etc/localtime again (a stat) at every
// conversion to local time, and a scan converts several file times per file.
// Pinning TZ to the same zone file at start-up makes it read once. A change of
// the system's time zone is then seen at the next start.

namespace quorvel {

// Sets TZ to ":/etc/localtime" when TZ is unset and that file exists. Call
// first thing in main(), before any thread starts.
void PinLocalTimeZone();

} // namespace quorvel
