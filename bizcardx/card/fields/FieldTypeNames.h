// Readable names of the 17 field types.
#pragma once

// "person name" ... "other"; "unknown" outside 0..16.
const char* Field_TypeName(int type);
