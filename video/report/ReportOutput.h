#pragma once
// Where the probe report goes: a process-wide setting. The program writes the report to
// standard output (the default); the command-line front end turns it off, since the markers
// would be mixed into its own output; tests point it at a file of their own.
#include <cstdio>

namespace s::video::report {

// The stream the writers print to, or null when the report is switched off.
std::FILE* reportOutput();
// Sets the stream (null switches the report off). The caller keeps the stream open while
// probes run.
void setReportOutput(std::FILE* stream);
// Flushes the report stream, when there is one.
void flushReportOutput();

} // namespace s::video::report
