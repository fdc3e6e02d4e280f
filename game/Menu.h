#pragma once

// One run of the program from the banner to the farewell, or to the end of the
// input. Returns the exit code.
int RunKivo();

// Puts the globals back as they stand before main, so that whole runs can follow
// one another in one process.
void ResetRun();
