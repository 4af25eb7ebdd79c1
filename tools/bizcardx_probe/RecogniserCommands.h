// The probe's commands on the Chinese recogniser and line recognition.
#pragma once

// Each returns the process exit code, or -1 when cmd is not one of them.
int RunRecogniserCommand(int argc, char** argv);
