#pragma once
// Where the probe report goes: a process-wide setting. Standard output by default; the
// window program hands it to a stream that keeps nothing (its terminal, when it has one, is
// not the place for it); the command-line front end turns it off, since the markers would be
// mixed into its own output; tests point it at a file of their own.
#include <cstdio>

namespace s::video::report {

// The stream the writers print to, or null when the report is switched off.
std::FILE* reportOutput();
// Sets the stream (null switches the report off). The caller keeps the stream open while
// probes run.
void setReportOutput(std::FILE* stream);
// Flushes the report stream, when there is one.
void flushReportOutput();
// A stream that takes everything written to it and keeps nothing: the report is still
// written, and read by no one. The same stream for the life of the process; null only when
// the C library could not make one.
std::FILE* discardingOutput();

} // namespace s::video::report
