// Internal: what the class library sets up of the process: its standard
// streams, before anything else runs, and the number of files it may open.
// Not part of the class library's interface.
//
// Before any initializer runs, those of Qt's and GLib's libraries included,
// each of descriptors 0 to 2 that is closed (a program started with 2>&-)
// is opened on /dev/null: otherwise the first file opened would take its
// place, the X connection say, and the next warning written to standard
// error would go into it. SIGPIPE is ignored from then on, so that a warning
// written to a pipe whose reader has gone fails as a write, instead of
// ending the program.
#pragma once

// The number of descriptors the process may still open: its limit
// (RLIMIT_NOFILE), raised first toward the most allowed, less those open.
// Raised as far as FD_SETSIZE at most, past which a descriptor would break
// code that waits for it with select().
long FreeFileDescriptors();
