// The probe's commands on the Latin recogniser's models and word list.
#pragma once

// Each returns the process exit code, or -1 when argv[1] is not one of them.
int RunLatinCommand(int argc, char** argv);
