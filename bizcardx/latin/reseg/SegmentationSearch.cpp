#include "latin/reseg/SegmentationSearch.h"

// Stand-in until the lattice search lands: finds nothing.
int Latin_SearchSegmentation(LatinChar*, LatinCell*) { return 0; }
