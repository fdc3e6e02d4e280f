#pragma once

// One run of the program from the banner to the farewell, or to the end of the
// input. Returns the exit code.
int RunKivo();
