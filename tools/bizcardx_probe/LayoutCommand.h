// The probe's layout command: blocks and lines of a card image.
#pragma once

// The process exit code, or -1 when the command is not "layout".
int RunLayoutCommand(int argc, char** argv);
