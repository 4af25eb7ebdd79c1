// bizcardx-probe latin-recut <folder/> <line image> [language]: each word the
// final word pass looks at, why it is or is not cut again, its cut paths,
// the lattice candidates and best path per threshold, and the reading kept.
#pragma once

int RunReCut(int argc, char** argv);
